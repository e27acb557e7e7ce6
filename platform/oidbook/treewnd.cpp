// The MIB utility's tree window: the tree control with "Expand" and
// "Collapse" below it. It never keeps the database open between messages:
// the utility opens it exclusively for a compile or a cut before it says
// so with OIDBOOK_RUNBEGINS, and until OIDBOOK_RUNENDS the window takes no
// input and reads only when the program asks it to (a reload or a node to
// show), through the program's own open task.
#include "oidtree.h"

#include <cstring>

namespace {

const char kClassName[] = "OidbookTreeWindow";
constexpr int kTreeId = 1;
constexpr int kExpandId = 2;
constexpr int kCollapseId = 3;

struct TreeWindow {
    HWND tree = 0;
    HWND expand = 0;
    HWND collapse = 0;
    int buttonHeight = 0;
    std::string root;
    bool running = false;
    vista::Callback callback = nullptr;
};

TreeWindow* stateOf(HWND hwnd) { return static_cast<TreeWindow*>(GetWindowPtr(hwnd, 0)); }

void layout(HWND hwnd, TreeWindow* w) {
    RECT r;
    GetClientRect(hwnd, &r);
    int treeHeight = r.bottom - w->buttonHeight - 4;
    MoveWindow(w->tree, 0, 0, r.right, treeHeight > 0 ? treeHeight : 0, TRUE);
    int half = r.right / 2;
    MoveWindow(w->expand, 0, r.bottom - w->buttonHeight, half - 2, w->buttonHeight, TRUE);
    MoveWindow(w->collapse, half + 2, r.bottom - w->buttonHeight, r.right - half - 2, w->buttonHeight, TRUE);
}

// Tells the parent everything about the node now selected.
void reportSelection(HWND hwnd, TreeWindow* w) {
    oidbook::Node node;
    if (!SendMessage(w->tree, OTC_GETSELECTED, 0, reinterpret_cast<LPARAM>(&node)))
        return;
    HWND parent = GetParent(hwnd);
    int32_t oid[oidbook::kOidLongs] = {};
    oid[0] = static_cast<int32_t>(node.oid.size());
    for (size_t i = 0; i < node.oid.size() && i < static_cast<size_t>(oidbook::kMaxArcs); ++i)
        oid[i + 1] = static_cast<int32_t>(node.oid[i]);
    oidbook::Node full;
    std::string description;
    if (oidbook::findByOid(node.oid, full))
        description = full.description;
    SendMessage(parent, OIDBOOK_NAME, 0, reinterpret_cast<LPARAM>(node.name.c_str()));
    SendMessage(parent, OIDBOOK_IDENTIFIER, node.type, reinterpret_cast<LPARAM>(oid));
    SendMessage(parent, OIDBOOK_DESCRIPTION, 0, reinterpret_cast<LPARAM>(description.c_str()));
    SendMessage(parent, OIDBOOK_SYNTAX, node.type, 0);
    SendMessage(parent, OIDBOOK_FLAGS, 0, static_cast<LPARAM>(static_cast<LONG>(node.flags)));
}

void setRunning(TreeWindow* w, bool running) {
    w->running = running;
    EnableWindow(w->tree, !running);
    EnableWindow(w->expand, !running);
    EnableWindow(w->collapse, !running);
}

LRESULT CALLBACK TreeWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TreeWindow* w = stateOf(hwnd);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto* state = static_cast<TreeWindow*>(cs->lpCreateParams);
        HINSTANCE instance = cs->hInstance;
        state->tree = oidbook::createTreeControl(hwnd, kTreeId, 0, 0, cs->cx, cs->cy, instance);
        state->expand = CreateWindow("button", "Expand", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10, hwnd,
                                     static_cast<HMENU>(kExpandId), instance, nullptr);
        state->collapse = CreateWindow("button", "Collapse", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10,
                                       hwnd, static_cast<HMENU>(kCollapseId), instance, nullptr);
        if (!state->tree || !state->expand || !state->collapse)
            return -1;
        SetWindowPtr(hwnd, 0, state);
        layout(hwnd, state);
        return 0;
    }
    case WM_SIZE:
        if (w)
            layout(hwnd, w);
        return 0;
    case WM_COMMAND:
        // While a run goes on the children are disabled, so what comes is
        // the program's own selection (OIDBOOK_SHOWNAME).
        if (!w)
            return 0;
        if (wParam == kTreeId && HIWORD(lParam) == OTCN_SELCHANGE)
            reportSelection(hwnd, w);
        else if (wParam == kExpandId || wParam == kCollapseId)
            SendMessage(w->tree, OTC_EXPAND, wParam == kExpandId ? 1 : 0, 0);
        return 0;
    case OIDBOOK_SHOWNAME:
        if (!w || !lParam)
            return 0;
        return SendMessage(w->tree, OTC_SELECTNAME, 0, lParam);
    case OIDBOOK_RUNBEGINS:
        if (w)
            setRunning(w, true);
        return 0;
    case OIDBOOK_RUNENDS:
        if (w)
            setRunning(w, false);
        return 0;
    case OIDBOOK_SETPATH:
        if (lParam)
            oidbook::setDatabasePath(reinterpret_cast<const char*>(lParam));
        return w ? SendMessage(w->tree, OTC_SETROOT, 0, reinterpret_cast<LPARAM>(w->root.c_str())) : 0;
    case OIDBOOK_RELOAD:
        return w ? SendMessage(w->tree, OTC_SETROOT, 0, reinterpret_cast<LPARAM>(w->root.c_str())) : 0;
    case OIDBOOK_SETCALLBACK:
        if (w)
            w->callback = reinterpret_cast<vista::Callback>(lParam);
        return 0;
    case WM_DESTROY:
        SetWindowPtr(hwnd, 0, nullptr);
        delete w;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

HWND OIDBOOKNEWTREEWINDOW(HWND parent, HINSTANCE instance, int id, int x, int y, int width, int height,
                          const char* root, int buttonHeight) {
    if (!oidbook::registerTreeClass(instance, kClassName, TreeWindowProc))
        return 0;
    auto* state = new TreeWindow;
    state->root = root && *root ? root : "internet";
    state->buttonHeight = buttonHeight > 0 ? buttonHeight : 20;
    HWND hwnd = CreateWindow(kClassName, "", WS_CHILD | WS_CLIPCHILDREN, x, y, width, height, parent,
                             static_cast<HMENU>(id), instance, state);
    if (!hwnd)
        delete state; // a failed WM_CREATE never stored it
    return hwnd;
}
