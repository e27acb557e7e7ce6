// WIDGLIB: custom controls. Every control is a child window that tells its
// parent of a click with WM_COMMAND (wParam its id, lParam its handle in
// the low word and notification 0 in the high word). The classes
// "helvtext", "shadow", "poptext", "popdate", "poptime", "widgtextbox",
// "widgicon", "widgbar", "widgpie" and "widggraph" are registered as
// global classes when the library is loaded.
#pragma once

#include "windows.h"

// ---- Creation (controls are made visible; 0 on failure) -------------------
HWND WIDGCREATEPOPBUTTON(HINSTANCE instance, HWND parent, LPCSTR className, WORD id, int x, int y,
                         int width, int height);
// A standard push button of 56 x 21; the style is the caller's.
HWND WIDGCREATEBUTTON(HWND parent, LPCSTR text, int x, int y, WORD id, DWORD style);
HWND WIDGCREATEBUTTONSIZED(HWND parent, LPCSTR text, int x, int y, int width, int height, WORD id,
                           DWORD style);
HWND WIDGCREATETEXTBOX(HINSTANCE instance, HWND parent, LPCSTR text, WORD id, int x, int y,
                       int width, int height);
// The cell shows the icon resource of `instance` named by its window text;
// window word 4 holds a port label.
HWND WIDGCREATEICONCTRL(HINSTANCE instance, HWND parent, LPCSTR iconName, WORD id, int x, int y,
                        int width, int height);
HWND WIDGCREATEBAR(HINSTANCE instance, HWND parent, WORD id, int x, int y, int width, int height,
                   DWORD style, COLORREF colour);
HWND WIDGCREATEPIE(HINSTANCE instance, HWND parent, WORD id, int x, int y, int width, int height,
                   WORD style, WORD slices);
// A scrolling graph of xRange / 100 points with values 0 to yRange; size
// holds the width in its low word and the height in its high word.
HWND WIDGCREATEGRAPH(HINSTANCE instance, HWND parent, LONG xStart, LONG xRange, LONG yStart,
                     LONG yRange, LONG yStep, int x, int y, DWORD size, WORD id, WORD grid,
                     WORD margin);
LPCSTR WIDGLABELCLASS();
LPCSTR WIDGLABELCLASS2();

// ---- Colours and fonts -----------------------------------------------------
void WIDGSETTEXTCOLOR(HWND control, COLORREF colour);
void WIDGSETBKCOLOR(HWND control, COLORREF colour);
void WIDGSETSHADOWCOLOR(HWND control, COLORREF colour);
// The shared font (never delete it) and a fixed-pitch one the caller owns.
HFONT WIDGGETFONT();
HFONT WIDGCREATEFONT();

// ---- Bars ------------------------------------------------------------------
void WIDGBARSETRANGE(HWND bar, DWORD low, DWORD high);
void WIDGBARSETVALUE(HWND bar, DWORD value);
DWORD WIDGBARGETVALUE(HWND bar);
// Brings the rate, average and peak bars of a row to one range (0, S), S
// the smallest 1, 2 or 5 x 10^k at least their largest value.
void WIDGBARTRIOSCALE(HWND parent, WORD rateId, WORD averageId, WORD peakId);

// ---- Pies ------------------------------------------------------------------
void WIDGPIESETCOLOR(HWND pie, WORD slice, COLORREF colour);
// Each slice shows its value's share of the sum of all slices.
void WIDGPIESETVALUE(HWND pie, WORD slice, DWORD value);

// ---- Graph -----------------------------------------------------------------
// A: x units between vertical grid lines; B: y units between horizontal
// ones; C: points kept per series.
void WIDGGRAPHSETPARAMA(HWND graph, LONG value);
void WIDGGRAPHSETPARAMB(HWND graph, LONG value);
void WIDGGRAPHSETPARAMC(HWND graph, LONG value);
// Appends a point at "NOW"; series 2 blue, 4 red, 6 green, 8 orange.
void WIDGGRAPHADDPOINT(HWND graph, WORD series, LONG value, WORD seconds, WORD last, LONG number);
void WIDGGRAPHCLEARSERIES(HWND graph, WORD series);
// Labels at a point position (x) or a value (y).
void WIDGGRAPHXLABEL(HWND graph, LONG position, LPCSTR text);
void WIDGGRAPHYLABEL(HWND graph, LONG position, LPCSTR text);

// ---- Prompts (modal; the buffer changes only on OK) ----------------------
// The most characters the owner's next WIDGPROMPTTEXT takes; nonzero.
BOOL WIDGSETPROMPTLIMIT(HWND owner, WORD limit);
// 1 confirmed, 0 cancelled, -1 not shown. `capacity`, when given, is the
// buffer's size, which the entry never exceeds.
int WIDGPROMPTTEXT(HWND owner, LPCSTR caption, LPCSTR prompt, LPSTR buffer, size_t capacity = 0);
// "mm/dd/yy" and "hh:mm:ss" into 9-byte buffers; OK only for that form.
int WIDGPROMPTDATE(HINSTANCE instance, HWND owner, LPSTR buffer, LPCSTR prompt);
int WIDGPROMPTTIME(HINSTANCE instance, HWND owner, LPSTR buffer, LPCSTR prompt);
// The validator sees the entry on OK; its 0 keeps the box up.
BOOL WIDGPROMPTVALIDATED(HINSTANCE instance, LPCSTR name, HWND owner, LPSTR buffer, WORD size,
                         BOOL (*validator)(LPCSTR text));
// 4 or 16 (megabits per second) as chosen, preset from `current`; 0 when
// cancelled.
DWORD WIDGPROMPTRINGSPEED(HINSTANCE instance, HWND owner, DWORD current);

// ---- Arithmetic and housekeeping -------------------------------------------
// a x b / c and a x c / b with a 64-bit product; 0 for a zero divisor.
DWORD WIDGMULDIV(DWORD a, DWORD b, DWORD c);
DWORD WIDGDIVMUL(DWORD a, DWORD b, DWORD c);
// Forgets the prompt limit kept for the window.
void WIDGWINDOWDONE(HWND window);

// ---- Device title control -----------------------------------------------
// One device's name and type, with the addressing data of its platform
// device reference. The second form is centred and has no frame. A double
// click on the name offers a rename; on OK the control sends its holder
// WIDGNAMECHANGED (wParam its id, lParam its handle).
#define WIDGNAMECHANGED 0x0498
HWND WIDGCREATEDEVICETITLE(HINSTANCE instance, HWND parent, WORD id, WORD reference, int x, int y);
HWND WIDGCREATEDEVICETITLEALT(HINSTANCE instance, HWND parent, WORD id, WORD reference, int x,
                              int y);
int WIDGTITLEWIDTH();
// Texts are kept to 32 characters and copied NUL-ended within size.
void WIDGTITLESETNAME(HWND control, LPCSTR text);
void WIDGTITLEGETNAME(HWND control, LPSTR buffer, int size);
void WIDGTITLESETTYPE(HWND control, LPCSTR text);
BOOL WIDGTITLEGETTYPE(HWND control, LPSTR buffer, int size);
void WIDGTITLESETSHORTTEXT(HWND control, LPCSTR text);
void WIDGTITLESETFLAG(HWND control, WORD flag);
void WIDGTITLESETMAC(HWND control, const BYTE* mac);
void WIDGTITLEGETMAC(HWND control, BYTE* mac);
// The reference's IPv4 address, first octet in the most significant byte.
DWORD WIDGTITLEGETIPADDR(HWND control);
WORD WIDGTITLEGETDEVICE(HWND control);
// The reference's device community in a 32-byte buffer, possibly empty.
void WIDGGETCOMMUNITY(WORD reference, LPSTR buffer);
