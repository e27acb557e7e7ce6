// OIDBOOK's agent control: two labelled fields in a child window. The
// control keeps the texts last committed, so that a commit of an unchanged
// address tells the parent nothing new.
#include "agentctl.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kClass[] = "OIDBOOKAgentControl";
constexpr int kWidth = 460, kHeight = 24;
// Characters without the NUL. A limit given to fieldText must stay below the size of its 80-byte
// buffer.
constexpr int kAddressLimit = 15, kCommunityLimit = 63;

struct State {
    std::string address; // as last committed
};

// One state per control, kept in a table of our own so that the window
// extra bytes stay free of pointers.
struct Entry {
    HWND hwnd;
    State state;
};
Entry g_entries[64];

State* stateOf(HWND hwnd) {
    for (Entry& e : g_entries)
        if (e.hwnd == hwnd)
            return &e.state;
    return nullptr;
}

std::string fieldText(HWND control, int id, int limit) {
    char buf[80] = {};
    // The count passed to GetDlgItemText includes the NUL: 16 for the address field yields at most
    // 15 characters.
    GetDlgItemText(control, id, buf, limit + 1);
    return buf;
}

// SendMessage returns only after the parent has handled the message, so a pointer in lParam need
// live no longer than this call. The parent's handler may change or destroy the control meanwhile.
void notify(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND parent = GetParent(control);
    if (parent)
        SendMessage(parent, msg, wParam, lParam);
}

void commitAddress(HWND control) {
    State* s = stateOf(control);
    if (!s)
        return;
    std::string text = fieldText(control, OIDBOOK_ADDRESSFIELD, kAddressLimit);
    if (text == s->address)
        return;
    // Stored before the parent is told: if its handler causes another commit of the same text, the
    // comparison above ends it there instead of notifying again.
    s->address = text;
    // The local copy is passed, not s->address, because a handler that commits another address or
    // destroys the control changes the stored string. For the same reason s is not used after this
    // call.
    notify(control, OIDBOOK_NEWADDRESS, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (IsWindow(control))
        notify(control, OIDBOOK_COMMUNITY, 1, 0);
}

LRESULT CALLBACK agentControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: {
        // The message is read in its 16-bit layout: wParam is the child id alone, and the
        // notification code is the high word of lParam.
        WORD notification = HIWORD(lParam);
        if (wParam == OIDBOOK_ADDRESSFIELD && notification == EN_KILLFOCUS)
            commitAddress(hwnd);
        else if (wParam == OIDBOOK_COMMUNITYFIELD && notification == EN_CHANGE)
            notify(hwnd, OIDBOOK_COMMUNITY, 0, 0);
        else if (wParam == OIDBOOK_COMMUNITYFIELD && notification == EN_KILLFOCUS)
            notify(hwnd, OIDBOOK_COMMUNITY, 1, 0);
        return 0;
    }
    case WM_DESTROY:
        // Resetting the entry frees its slot for a later control and makes stateOf stop finding
        // this window.
        for (Entry& e : g_entries)
            if (e.hwnd == hwnd)
                e = Entry{};
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool registerClass() {
    // The class is registered once; later calls find it here, as registering the same name again
    // would fail.
    WNDCLASS probe = {};
    if (GetClassInfo(0, kClass, &probe))
        return true;
    WNDCLASS wc = {};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = agentControlProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    return RegisterClass(&wc) != 0;
}

} // namespace

HWND OIDBOOKNEWAGENTCONTROL(HWND parent, WORD id, int x, int y, LPCSTR address, LPCSTR community) {
    if (!parent || !registerClass())
        return 0;
    Entry* free = nullptr;
    // An entry whose window no longer exists counts as free too. The slot is found before a window
    // is made, so a full table fails with nothing to undo.
    for (Entry& e : g_entries)
        if (!e.hwnd || !IsWindow(e.hwnd)) {
            free = &e;
            break;
        }
    if (!free)
        return 0;
    HWND control = CreateWindow(kClass, "", WS_CHILD | WS_VISIBLE, x, y, kWidth, kHeight, parent,
                                static_cast<HMENU>(id), 0, nullptr);
    if (!control)
        return 0;
    *free = Entry{control, State{}};
    // Null becomes an empty text, and longer texts are cut to 15 and 63 characters before the
    // fields are created.
    char addressText[kAddressLimit + 1] = {};
    char communityText[kCommunityLimit + 1] = {};
    std::snprintf(addressText, sizeof addressText, "%s", address ? address : "");
    std::snprintf(communityText, sizeof communityText, "%s", community ? community : "");
    // The initial address counts as already committed, so leaving the field untouched does not
    // report it as new.
    free->state.address = addressText;
    bool made = CreateWindow("static", "Agent:", WS_CHILD | WS_VISIBLE, 0, 4, 50, 16, control,
                             static_cast<HMENU>(103), 0, nullptr) &&
                CreateWindow("edit", addressText, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                             52, 2, 130, 20, control,
                             static_cast<HMENU>(OIDBOOK_ADDRESSFIELD), 0, nullptr) &&
                CreateWindow("static", "Community:", WS_CHILD | WS_VISIBLE, 200, 4, 80, 16, control,
                             static_cast<HMENU>(104), 0, nullptr) &&
                CreateWindow("edit", communityText,
                             WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 282, 2,
                             170, 20, control,
                             static_cast<HMENU>(OIDBOOK_COMMUNITYFIELD), 0, nullptr);
    // The chain stops at the first child that fails. Destroying the control takes the children
    // already made with it, and its WM_DESTROY clears the table entry.
    if (!made) {
        DestroyWindow(control);
        return 0;
    }
    // EM_LIMITTEXT restrains typing, not text set by the program; an overlong text from
    // OIDBOOKSETADDRESS is cut when fieldText reads it for the commit.
    SendDlgItemMessage(control, OIDBOOK_ADDRESSFIELD, EM_LIMITTEXT, kAddressLimit, 0);
    SendDlgItemMessage(control, OIDBOOK_COMMUNITYFIELD, EM_LIMITTEXT, kCommunityLimit, 0);
    // Posted, so that it comes after the parent has finished its creation.
    PostMessage(parent, OIDBOOK_COMMUNITY, 1, 0);
    return control;
}

void OIDBOOKGETCOMMUNITY(HWND control, LPSTR buffer) {
    if (!buffer)
        return;
    // Emptied first, so a window that is not in the table yields an empty string. The buffer needs
    // room for 64 bytes.
    buffer[0] = 0;
    if (!stateOf(control))
        return;
    GetDlgItemText(control, OIDBOOK_COMMUNITYFIELD, buffer, kCommunityLimit + 1);
}

// Shares the commit path with the user's edits: the parent is notified before this returns, and an
// unchanged address sends nothing.
void OIDBOOKSETADDRESS(HWND control, LPCSTR address) {
    if (!stateOf(control))
        return;
    SetDlgItemText(control, OIDBOOK_ADDRESSFIELD, address ? address : "");
    commitAddress(control);
}
