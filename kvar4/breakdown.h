// The two breakdown windows the performance graph opens with its Detail
// and Protocol buttons, for the graph's network, board or port: each
// chains its QVALINK reference to the graph and takes the agent's address
// from the graph's banner (the word `bannerWord` of the graph window).
// Each answers the new window, shown, or 0 once it has said why not.
#pragma once

#include <windows.h>

namespace kvar4 {

HWND CreateDetailWindow(HWND graph, HINSTANCE instance, int board, int port, int level, WORD communityIndex,
                        LPCSTR prefix, int bannerWord);
HWND CreateProtocolWindow(HWND graph, HINSTANCE instance, int board, int port, int level, WORD communityIndex,
                          LPCSTR prefix, int bannerWord);

} // namespace kvar4
