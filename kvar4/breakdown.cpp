// What the detail and protocol breakdowns share (see breakdown.h).
#include "breakdown.h"

#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <qvalink.h>
#include <title.h>

#include <cstdio>

#include "kvar4.h"

namespace kvar4::breakdown {

// On failure the word is set to 0 as well, so a later FreeBlock finds nothing to free. The word's
// old content is overwritten, not released: call this only while the word holds no block. The
// block is moveable, so the word keeps a handle that must be locked before use.
bool AllocBlock(HWND hwnd, int word, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size));
    SetWindowWord(hwnd, word, WORD(block));
    return block != 0;
}

void FreeBlock(HWND hwnd, int word) {
    if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, word))) {
        // The word is cleared before the memory goes, so a later lookup finds 0 and not a freed
        // handle. It also makes a second call harmless.
        SetWindowWord(hwnd, word, 0);
        GlobalFree(block);
    }
}

void PollCameThrough(HWND hwnd, int outageWord, WORD bit) {
    // Only this request's bit goes: with 3 in the word, bit 1 leaves 2, and request 2 still counts
    // as failing.
    SetWindowWord(hwnd, outageWord, WORD(GetWindowWord(hwnd, outageWord) & ~bit));
}

void ReportOutageOnce(HWND hwnd, int outageWord, WORD bit) {
    // A repeating request fails at every poll while the device is away:
    // one box for the outage, again only after the failing requests came
    // through.
    const WORD failing = GetWindowWord(hwnd, outageWord);
    // The bit is stored before the box is shown, so a failure dispatched while the box is open
    // already finds it. From 0, a failure of bit 1 stores 1 and is told; one of bit 2 then stores
    // 3 silently.
    SetWindowWord(hwnd, outageWord, WORD(failing | bit));
    if (!failing)
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

HWND Create(const Kind& kind, HWND graph, HINSTANCE instance, int board, int port, int level, WORD communityIndex,
            LPCSTR prefix, int bannerWord) {
    char caption[128];
    std::snprintf(caption, sizeof caption, "%s", kind.firstCaption);
    // Checked before anything else, because level later goes into the window style and indexes
    // kind.requests.
    if (level < kDeviceLevel || level > kPortLevel)
        return FailCreate(0, kind.failure, caption, QVL_OK);
    HWND hwnd = CreateWindow(kind.className, caption, WS_BORDER | WS_SYSMENU | DWORD(level), 20, 20, kind.width,
                             kind.height, GetParent(graph), 0, instance, nullptr);
    if (!hwnd)
        return FailCreate(0, kind.failure, caption, QVL_OK);
    // Board, port and index are in the window's words before the reference is chained and before
    // children, pies and values can ask for them.
    HANDYSETWINDOWBYTE(hwnd, kBoard, BYTE(board));
    HANDYSETWINDOWBYTE(hwnd, kPort, BYTE(port));
    SetWindowWord(hwnd, kIndex, communityIndex);
    Communities c;
    if (!ChainReference(hwnd, graph, communityIndex, false, c))
        return FailCreate(hwnd, kind.failure, caption, c.error);
    HWND banner = static_cast<HWND>(GetWindowWord(graph, bannerWord));
    SetWindowWord(hwnd, kBanner, WORD(banner));
    // The graph gives no prefix: the caption is then the bare title.
    if (prefix && *prefix)
        std::snprintf(caption, sizeof caption, kind.captionFormat, prefix);
    else
        std::snprintf(caption, sizeof caption, "%s", kind.bareCaption);
    SetWindowText(hwnd, caption);
    // Children, blocks, comm class and pies come in this order, and polling starts last: its
    // messages write into the items, the block and the pies.
    if (!kind.createChildren(hwnd) || !kind.allocBlocks(hwnd))
        return FailCreate(hwnd, kind.failure, caption, QVL_OK);
    AgentAddress address = {};
    TITLEGETADDRESS(banner, &address);
    const CommClass cls = NEWCOMMCLSSTRUCT(g_instance, c.network, &address);
    SetWindowLong(hwnd, kClass, LONG(cls));
    if (!cls || !kind.createPies(hwnd))
        return FailCreate(hwnd, kind.failure, caption, QVL_OK);
    uint32_t arcs[2] = {};
    // LevelInstance fills arcs and tells how many are used; with none, the request gets a null
    // pointer.
    const uint16_t count = LevelInstance(level, board, port, arcs);
    SETCOMMUNITYNAME(cls, c.network);
    devwin::StartPollRequest(cls, hwnd, kind.requests[level], count, count ? arcs : nullptr, 0, c.network);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

LRESULT Procedure(const Kind& kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kValue) {
        kind.onValue(hwnd, wParam, lParam);
        return 0;
    }
    if (msg == kComplete) {
        PollCameThrough(hwnd, kOutage);
        kind.onComplete(hwnd);
        return 0;
    }
    // Tested outside the switch because endMessage differs by kind and a case label must be a
    // constant.
    if (msg == kind.endMessage) {
        ReportOutageOnce(hwnd, kOutage);
        return 0;
    }
    switch (msg) {
    case WM_COMMAND:
        if (int(wParam) == kind.helpId)
            HANDYSHOWHELP(hwnd, kind.helpTopic, "kvar");
        else if (int(wParam) == kind.cancelId)
            DestroyWindow(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, kind.lastChild);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        DropReference(hwnd, "WM_DESTROY:", kind.traceLine, kind.module);
        HANDYCLOSEHELP(hwnd, "kvar");
        // A window destroyed halfway through Create also comes here; FreeBlock passes over a word
        // that is still 0.
        kind.freeBlocks(hwnd);
        devwin::CloseClass(hwnd, kClass);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace kvar4::breakdown
