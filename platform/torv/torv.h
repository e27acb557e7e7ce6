// TORV: the chassis board control. One control per occupied slot of a
// chassis front panel, 28 x 234 pixels: a plate with the board type in its
// top cap, the backplane-bus (HLM) strip or the channel icon below it, a
// column of port cells, and the slot number in its foot. Every operation
// but TORVCREATEBOARD and TORVEDITHLM takes the control first; a handle
// that is no board control (0, destroyed, another class) does nothing and
// answers 0. Ports are numbered by index from 0; one outside the board
// changes nothing.
//
// A click on a port pops the port menu, elsewhere on the board the board
// menu, both loaded by name from the creating library's instance; a click
// in the bus strip sends item 100 without a menu, one on a token ring
// board's ring speed item 231. The choice goes to the parent as
// TORVM_MENUCOMMAND (wParam the item, lParam MAKELONG(port index, slot)).
#pragma once

#include "windows.h"

#define TORVM_MENUCOMMAND 0x048D

// Items sent without a menu.
#define TORV_ITEM_BUS 100
#define TORV_ITEM_UPS 101
#define TORV_ITEM_RINGSPEED 231

// The caller kinds of TORVCREATEBOARD (they choose the menu family).
#define TORV_CALLER_BRX 1
#define TORV_CALLER_BRKSNMP 2
#define TORV_CALLER_BRK3 4
#define TORV_CALLER_ORLN 5

// Board kinds of TORVSETBOARDKIND.
#define TORV_KIND_NORMAL 0
#define TORV_KIND_TYPEONLY 2

// The words of the record TORVEDITHLM edits.
#define TORV_HLMRECORD_WORDS 24

extern "C" {

// A board at (x, y) of `parent`, with child id `id`, for slot 1-8; created
// hidden (callers show it). 0 when it cannot be made.
HWND TORVCREATEBOARD(HINSTANCE instance, HWND parent, WORD id, int x, int y, WORD slot,
                     WORD callerKind, WORD flag);

// 0 states, 1 load, 2 collisions, 3 errors, 4 port types, 5 statistic
// values, 7 "not applicable"; others as 0.
void TORVSETVIEWMODE(HWND board, WORD mode);

void TORVSETBOARDTYPE(HWND board, WORD type);
WORD TORVGETBOARDTYPE(HWND board);
// Kept to 32 characters.
void TORVSETBOARDTYPETEXT(HWND board, LPCSTR text);
void TORVSETBOARDKIND(HWND board, WORD kind);

// Up to 255 ports. An unchanged count keeps every port; a new count keeps
// the ports that remain, new ones start at state 0 and no values.
void TORVSETPORTCOUNT(HWND board, WORD count);
WORD TORVGETPORTCOUNT(HWND board);
// The ports shown, top to bottom (by index from 0); clamped to the board.
void TORVSETTOPPORT(HWND board, WORD port);
WORD TORVGETTOPPORT(HWND board);
void TORVSETBOTTOMPORT(HWND board, WORD port);
WORD TORVGETBOTTOMPORT(HWND board);

void TORVSETPORTSTATE(HWND board, WORD port, BYTE state);
void TORVSETPORTTYPE(HWND board, WORD port, WORD type);
// Values in hundredths of a percent.
void TORVSETPORTLOAD(HWND board, WORD port, WORD value);
void TORVSETPORTCOLLISIONS(HWND board, WORD port, WORD value);
void TORVSETPORTERRORS(HWND board, WORD port, WORD value);
void TORVSETPORTVALUE(HWND board, WORD port, WORD value);
// 1 flashes the port (every 500 ms) until switched off or until the next
// click on a board of the same window; 0 stops it.
void TORVFLASHPORT(HWND board, WORD port, WORD on);

void TORVSETRINGSPEED(HWND board, WORD megabits);
WORD TORVGETRINGSPEED(HWND board);
void TORVSETRINGPORTS(HWND board, WORD value);
BOOL TORVHASRINGPORTS(HWND board);

// 5 "CHANNEL_A", 6 "CHANNEL_B", 7 "CHANNEL_C", 8 "STAND_ALONE" (icons of
// `icons`), 0 none. Shares the bus-state word with TORVSETHLMSTATE.
void TORVSETBOARDCHANNEL(HWND board, WORD channel, HINSTANCE icons);

void TORVSETHLMSTATE(HWND board, WORD state);
WORD TORVGETHLMSTATE(HWND board);
void TORVSETHLMLEFT(HWND board, WORD value);
WORD TORVGETHLMLEFT(HWND board);
void TORVSETHLMRIGHT(HWND board, WORD value);
WORD TORVGETHLMRIGHT(HWND board);
void TORVSETHLMBYPASS(HWND board, WORD value);
WORD TORVGETHLMBYPASS(HWND board);
void TORVSETHLMLEFTARC(HWND board, WORD on);
WORD TORVGETHLMLEFTARC(HWND board);
void TORVSETHLMRIGHTARC(HWND board, WORD on);
WORD TORVGETHLMRIGHTARC(HWND board);
void TORVSETHLMBYPASSLINE(HWND board, WORD on);
WORD TORVGETHLMBYPASSLINE(HWND board);

// Runs the caller's dialog "EDITHLM" of `instance` over the 24-word record;
// OK writes the chosen board's left, right and bypass (words 4-6) and
// answers 1, Cancel leaves the record alone and answers 0 (as does a
// dialog that cannot be shown).
int TORVEDITHLM(HINSTANCE instance, HWND owner, WORD* record);

}  // extern "C"
