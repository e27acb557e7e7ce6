// Window ties, placement and the per-window flag bytes.
#include <algorithm>
#include <map>

#include "handylib.h"

namespace {

// child -> opener; entries whose windows are gone are dropped on access.
std::map<HWND, HWND>& ties() {
    // Allocated once and not deleted, so the map is still there for code that runs during program
    // exit.
    static auto* t = new std::map<HWND, HWND>;
    return *t;
}

void dropDeadTies() {
    auto& t = ties();
    for (auto it = t.begin(); it != t.end();) {
        // An opener of 0 means the window has none and does not make the tie dead.
        bool dead = !IsWindow(it->first) || (it->second && !IsWindow(it->second));
        // erase gives the next valid iterator; stepping on from an erased entry would be
        // undefined.
        it = dead ? t.erase(it) : std::next(it);
    }
}

struct Cascade {
    POINT next{kStart, kStart};
    static constexpr int kStart = 20;
    static constexpr int kStep = 20;
    static constexpr int kWindowSize = 300;  // the window the cascade keeps on screen
};

Cascade& cascade() {
    static auto* c = new Cascade;
    return *c;
}

int extraBytes(HWND window) { return static_cast<int>(GetClassWord(window, GCW_CBWNDEXTRA)); }

}  // namespace

void HANDYNEWCHILDWINDOW(HWND opener, HWND window) {
    if (!window || !IsWindow(window)) return;
    dropDeadTies();
    // A second call for the same window replaces its opener. An opener that is no longer a window
    // is stored as 0.
    ties()[window] = IsWindow(opener) ? opener : 0;
}

void HANDYNEWWINDOW(HWND window) { HANDYNEWCHILDWINDOW(0, window); }

POINT HANDYNEXTWINDOWPOS() {
    Cascade& c = cascade();
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // The cascade starts over once a 300-pixel window would cross the right or bottom edge. On a
    // 640 by 480 screen the positions run 20, 40 and so on to 180, then return to 20, because 200
    // + 300 exceeds 480.
    if (c.next.x + Cascade::kWindowSize > width || c.next.y + Cascade::kWindowSize > height)
        c.next = POINT{Cascade::kStart, Cascade::kStart};
    POINT point = c.next;
    c.next.x += Cascade::kStep;
    c.next.y += Cascade::kStep;
    return point;
}

void HANDYPLACECONTROLS(HWND window, int firstId, int lastId, int margin) {
    if (!IsWindow(window) || lastId < firstId) return;
    RECT client;
    GetClientRect(window, &client);
    int right = client.right - margin;
    // Works from the last id leftwards, so that control ends at the right margin. With a client
    // width of 300, a margin of 10 and 60-pixel controls, the left edges are 230, then 160. Ids
    // without a control leave no gap.
    for (int id = lastId; id >= firstId; --id) {
        HWND control = GetDlgItem(window, id);
        if (!control) continue;
        RECT r;
        GetWindowRect(control, &r);
        // GetWindowRect gives screen coordinates, so just the size is taken from it; MoveWindow
        // wants positions in the parent's client area.
        int width = r.right - r.left, height = r.bottom - r.top;
        MoveWindow(control, right - width, client.bottom - margin - height, width, height, TRUE);
        right -= width + margin;
    }
}

void HANDYMAPRECT(HWND from, HWND to, RECT* rect) {
    if (!rect) return;
    // A RECT is laid out as two POINTs, left-top and right-bottom, hence the cast and the count of
    // 2.
    MapWindowPoints(from, to, reinterpret_cast<POINT*>(rect), 2);
}

void HANDYCOPYRECT(RECT* destination, const RECT* source) {
    if (destination && source) *destination = *source;
}

BYTE HANDYGETWINDOWBYTE(HWND window, int offset) {
    int size = extraBytes(window);
    if (offset < 0 || offset >= size) return 0;
    // The bytes live in the same little-endian area as the window words.
    if (offset + 1 < size) return LOBYTE(GetWindowWord(window, offset));
    // A word read at the last byte would run past the area, so that byte is taken as the high half
    // of the word before it: with 16 bytes, offset 15 comes from the word at 14.
    if (offset >= 1) return HIBYTE(GetWindowWord(window, offset - 1));
    return 0;
}

BYTE HANDYSETWINDOWBYTE(HWND window, int offset, BYTE value) {
    int size = extraBytes(window);
    if (offset < 0 || offset >= size) return 0;
    if (offset + 1 < size) {
        WORD word = GetWindowWord(window, offset);
        // Windows stores whole words here, so the neighbouring byte is read first and written back
        // unchanged. The byte's former value is returned.
        SetWindowWord(window, offset, MAKEWORD(value, HIBYTE(word)));
        return LOBYTE(word);
    }
    if (offset >= 1) {
        WORD word = GetWindowWord(window, offset - 1);
        SetWindowWord(window, offset - 1, MAKEWORD(LOBYTE(word), value));
        return HIBYTE(word);
    }
    return 0;
}

namespace handylib {

HWND openerOf(HWND window) {
    dropDeadTies();
    auto it = ties().find(window);
    // 0 stands both for a window that was never tied and for one tied without an opener.
    return it == ties().end() ? 0 : it->second;
}

}  // namespace handylib
