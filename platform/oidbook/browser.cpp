// The MIB browser: the tree control filling a child window, rooted at the
// node its parent names. It reads the database through the same rule as
// the conversions (the task open in this process, else the chosen path,
// else the default database), opening and closing it for each read, so a
// missing database leaves it empty instead of failing its dialog.
#include "browser.h"

namespace {

const char kClassName[] = "OidbookBrowser";
constexpr int kTreeId = 1;

HWND treeOf(HWND hwnd) { return GetDlgItem(hwnd, kTreeId); }

void reportSelection(HWND hwnd) {
    oidbook::Node node;
    if (!SendMessage(treeOf(hwnd), OTC_GETSELECTED, 0, reinterpret_cast<LPARAM>(&node)))
        return;
    // The record layout gives the 48 longs the receivers copy from:
    // the count, then at most 47 arcs.
    oidbook::MibInfo info;
    info.setOid(node.oid);
    HWND parent = GetParent(hwnd);
    SendMessage(parent, OIDBOOK_NAME, 0, reinterpret_cast<LPARAM>(node.name.c_str()));
    SendMessage(parent, OIDBOOK_IDENTIFIER, node.type, reinterpret_cast<LPARAM>(info.oid));
    SendMessage(parent, OIDBOOK_SYNTAX, node.type, 0);
    SendMessage(parent, OIDBOOK_FLAGS, 0, static_cast<LPARAM>(static_cast<LONG>(node.flags)));
}

LRESULT CALLBACK BrowserProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        return oidbook::createTreeControl(hwnd, kTreeId, 0, 0, cs->cx, cs->cy, cs->hInstance) ? 0 : -1;
    }
    case WM_SIZE:
        MoveWindow(treeOf(hwnd), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocus(treeOf(hwnd));
        return 0;
    case WM_COMMAND:
        if (wParam == kTreeId && HIWORD(lParam) == OTCN_SELCHANGE)
            reportSelection(hwnd);
        return 0;
    case OIDBOOK_SHOWNAME: {
        // A new root starts from a tree with only the root open: the
        // control keeps open what was open when it is rooted again, so it
        // is emptied first. No name, or one that is not there, leaves it
        // empty.
        HWND tree = treeOf(hwnd);
        SendMessage(tree, OTC_SETROOT, 0, reinterpret_cast<LPARAM>(""));
        if (!lParam)
            return 0;
        return SendMessage(tree, OTC_SETROOT, 0, lParam);
    }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

HWND OIDBOOKNEWBROWSER(HWND dialog, HINSTANCE instance, int id, int x, int y, int width, int height,
                       const char* root) {
    if (!dialog || !oidbook::registerTreeClass(instance, kClassName, BrowserProc))
        return 0;
    HWND hwnd = CreateWindow(kClassName, "", WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP, x, y, width, height, dialog,
                             static_cast<HMENU>(id), instance, nullptr);
    if (hwnd && root && *root)
        SendMessage(hwnd, OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>(root));
    return hwnd;
}
