// The two breakdown windows the performance graph opens with its Detail
// and Protocol buttons, for the graph's network, board or port: each
// chains its QVALINK reference to the graph, takes the agent's address
// from the graph's banner (the word `bannerWord` of the graph window),
// polls one request of its level with the network's community and shows
// its counts in pies. Each answers the new window, shown, or 0 once it
// has said why not.
#pragma once

#include <pollreq.h>
#include <windows.h>

namespace kvar4 {

HWND CreateDetailWindow(HWND graph, HINSTANCE instance, int board, int port, int level, WORD communityIndex,
                        LPCSTR prefix, int bannerWord);
HWND CreateProtocolWindow(HWND graph, HINSTANCE instance, int board, int port, int level, WORD communityIndex,
                          LPCSTR prefix, int bannerWord);

// What the two windows share. Their words: 0 the outage flag, byte 2 the
// board, byte 3 the port, long 4 the comm class, 16 the CommunityIndex,
// 22 the graph's banner; the rest hold each window's own blocks.
namespace breakdown {

constexpr int kOutage = 0; // word: the failure of this outage was shown
constexpr int kBoard = 2;  // byte
constexpr int kPort = 3;   // byte
constexpr int kClass = 4;  // long
constexpr int kIndex = 16; // word
constexpr int kBanner = 22; // word

constexpr UINT kComplete = 2026, kValue = 2029;

struct Kind {
    const char* className;
    const char* firstCaption;  // as created
    const char* captionFormat; // with a prefix ("%s Detail Breakdown")
    const char* bareCaption;   // without one
    const char* failure;
    int width, height;
    const devwin::PollRequestDef* requests; // by level
    UINT endMessage;
    int helpId, cancelId;
    LONG helpTopic;
    int lastChild; // shown on WM_SHOWWINDOW from 1
    int traceLine;
    const char* module;
    bool (*createChildren)(HWND);   // labels and buttons
    bool (*allocBlocks)(HWND);      // the window's own blocks
    bool (*createPies)(HWND);
    void (*freeBlocks)(HWND);
    void (*onValue)(HWND, WPARAM, LPARAM);
    void (*onComplete)(HWND);
};

HWND Create(const Kind& kind, HWND graph, HINSTANCE instance, int board, int port, int level, WORD communityIndex,
            LPCSTR prefix, int bannerWord);
LRESULT Procedure(const Kind& kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A block of `size` zero-filled bytes in the word; false when none.
bool AllocBlock(HWND hwnd, int word, size_t size);
void FreeBlock(HWND hwnd, int word);
// The outage word holds a bit for each request of the window that has
// failed since it last came through (a window of one request uses 1).
// A poll of the request `bit` came through: its next failure is news.
void PollCameThrough(HWND hwnd, int outageWord, WORD bit = 1);
// A failed poll of the request `bit`: "Reception Failure." only when no
// request of the window is failing yet, so that one request that keeps
// failing while another answers is told once.
void ReportOutageOnce(HWND hwnd, int outageWord, WORD bit = 1);

} // namespace breakdown
} // namespace kvar4
