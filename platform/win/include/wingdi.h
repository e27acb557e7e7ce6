// Drawing: device contexts, pens, brushes, fonts, text, shapes, colours,
// the rectangle helpers, painting of windows (BeginPaint and the update
// area) and icons. Everything is in MM_TEXT pixels; the screen draws into
// image surfaces that can be saved as PNG, a printer into PDF pages.
#pragma once

#include "wintypes.h"

// ---- Colours -----------------------------------------------------------
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
// The top byte 2 marks a palette colour and leaves the three components readable. PALETTERGB(255,
// 0, 0) is 0x020000FF and RGB(255, 0, 0) is 0x000000FF, so the two never compare equal.
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
// Red is the lowest byte, the reverse of the usual web order: 0x00804020 gives red 0x20, green
// 0x40 and blue 0x80.
#define GetRValue(c) ((BYTE)((c) & 0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))
// Cannot collide with a colour made by RGB, whose top byte is 0.
#define CLR_INVALID 0xFFFFFFFF

// System colour indexes (GetSysColor; index + 1 serves as a brush).
#define COLOR_SCROLLBAR 0
// The added 1 of the brush form keeps index 0 from turning into a null handle: COLOR_SCROLLBAR
// becomes 1 and COLOR_WINDOW becomes 6.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
// The last valid index, not a count: a table of all the colours needs COLOR_ENDCOLORS + 1 = 21
// entries.
#define COLOR_ENDCOLORS COLOR_BTNHIGHLIGHT

// ---- Stock objects -----------------------------------------------------
#define WHITE_BRUSH 0
// One numbering serves all kinds of stock object: brushes are 0 to 5, pens 6 to 8, and fonts and
// the palette start at 10. The number 9 has no name here.
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// ---- Pens and brushes --------------------------------------------------
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

typedef struct tagLOGPEN {
    UINT lopnStyle;
    // Only x holds the pen's width; y is not used.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning follows lbStyle: for BS_HATCHED it is one of the HS_ patterns, and for BS_SOLID
    // it is ignored.
    int lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

// ---- Fonts -------------------------------------------------------------
#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2

// The pitch takes the low bits and the FF_ family the high four, so both fit in the one byte
// lfPitchAndFamily: FIXED_PITCH | FF_MODERN is 0x31.
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

typedef struct tagLOGFONT {
    // The sign matters: a positive height is that of the whole character cell, a negative one that
    // of the characters without the internal leading, and 0 asks for a default size.
    int lfHeight;
    int lfWidth;
    int lfEscapement;
    int lfOrientation;
    int lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The closing NUL counts, so a face name has at most 31 characters.
    char lfFaceName[LF_FACESIZE];
} LOGFONT, *LPLOGFONT;

typedef struct tagTEXTMETRIC {
    int tmHeight;
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth;
    int tmMaxCharWidth;
    int tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int tmOverhang;
    int tmDigitizedAspectX;
    int tmDigitizedAspectY;
} TEXTMETRIC, *LPTEXTMETRIC;

// ---- Device contexts ---------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
// The alignments are not independent bits: TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE
// (24) contains TA_BOTTOM (8). Mask first and then compare, as in (align & TA_CENTER) == TA_RIGHT.
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DT_TOP and DT_LEFT are 0, so they cannot be tested for; they hold when no other flag of their
// direction is set.
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

#define ALTERNATE 1
#define WINDING 2

#define R2_BLACK 1
// Inverts what is already there, whatever the pen's colour, so drawing the same line a second time
// takes it away again.
#define R2_NOT 6
#define R2_COPYPEN 13
#define R2_WHITE 16

// Raster operations of PatBlt and BitBlt.
#define SRCCOPY 0x00CC0020
// The PAT operations combine the selected brush with the destination and need no source, which is
// why PatBlt can use them; SRCCOPY needs the source DC that only BitBlt takes.
#define PATCOPY 0x00F00021
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

#define MM_TEXT 1

// GetDeviceCaps indexes.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
// Turns point sizes into pixels, a point being 1/72 inch: 10 points at 96 pixels an inch is 10 *
// 96 / 72, about 13 pixels.
#define LOGPIXELSY 90

// Answers for TECHNOLOGY, unrelated to the DrawText flags that share the prefix: DT_RASDISPLAY has
// the value of DT_CENTER, and DT_RASPRINTER that of DT_RIGHT.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

#define RC_BITBLT 0x0001

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// ---- Rectangle helpers -------------------------------------------------
void SetRect(LPRECT rect, int left, int top, int right, int bottom);
void SetRectEmpty(LPRECT rect);
void CopyRect(LPRECT dst, LPCRECT src);
BOOL IsRectEmpty(LPCRECT rect);
BOOL EqualRect(LPCRECT a, LPCRECT b);
// Moves all four sides, so the width grows by twice dx: (10, 10, 20, 20) inflated by 2 and 3
// becomes (8, 7, 22, 23). Negative amounts shrink it.
void InflateRect(LPRECT rect, int dx, int dy);
void OffsetRect(LPRECT rect, int dx, int dy);
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
// The right and bottom edges lie outside: a rectangle from 0 to 10 holds a point at 9 but not one
// at 10.
BOOL PtInRect(LPCRECT rect, POINT point);

// ---- Objects -----------------------------------------------------------
HGDIOBJ GetStockObject(int index);
// Answers the object that was selected before. Keep it and select it back before deleting your
// own, since an object must not be deleted while a DC still uses it.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, void* buffer);
BOOL UnrealizeObject(HGDIOBJ object);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// The arguments follow the fields of LOGFONT in the same order, so the two ways of making a font
// can be checked against each other.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* font);

COLORREF GetSysColor(int index);
void SetSysColors(int count, const int* indexes, const COLORREF* colors);

// ---- Device contexts ---------------------------------------------------
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// Pairs with GetDC and GetWindowDC; a DC from CreateDC, CreateIC or CreateCompatibleDC ends with
// DeleteDC instead.
int ReleaseDC(HWND hwnd, HDC hdc);
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const void* initData);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR port, const void* initData);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);
int GetDeviceCaps(HDC hdc, int index);
HWND WindowFromDC(HDC hdc);

// Like the other attribute setters below, answers the previous value, so that a caller can put it
// back when done.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetROP2(HDC hdc, int mode);
int SetPolyFillMode(HDC hdc, int mode);
int SetMapMode(HDC hdc, int mode);
// The previous origin comes packed, x in the low word and y in the high word: (10, 20) is
// 0x0014000A. Negative coordinates need each word read as signed 16 bits.
DWORD SetViewportOrg(HDC hdc, int x, int y);
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD GetViewportOrg(HDC hdc);
// Can only narrow the clipping area; to widen it again, call SaveDC before and RestoreDC after.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT rect);

// ---- Lines and shapes --------------------------------------------------
DWORD MoveTo(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
DWORD GetCurrentPosition(HDC hdc);
// Draws up to the end point without that pixel, then makes it the current position, so joined
// lines do not draw their corners twice.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth,
               int ellipseHeight);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// The start and end points need not lie on the curve: they give the directions from the centre at
// which the arc begins and ends.
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
           int yEnd);
int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush);
int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush);
void InvertRect(HDC hdc, LPCRECT rect);
void DrawFocusRect(HDC hdc, LPCRECT rect);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
            DWORD rop);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

// ---- Text --------------------------------------------------------------
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                const int* dx);
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount,
                   const int* tabStops, int tabOrigin);
// The rectangle is not const because DT_CALCRECT writes the size the text needs into it instead of
// drawing.
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
// Width in the low word and height in the high word: 100 by 16 pixels is 0x00100064.
// GetTextExtentPoint gives the two apart in a SIZE.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size);
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const int* tabStops);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC metrics);
int GetTextFace(HDC hdc, int size, LPSTR face);

// ---- Painting of windows -----------------------------------------------
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400

// Takes the window's update area into the paint structure and marks it valid. A WM_PAINT handler
// that skips this leaves the area invalid, and the message keeps coming; each call needs its
// EndPaint.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
void EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
void ValidateRect(HWND hwnd, LPCRECT rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Paints at once by a direct call of the window procedure rather than through the queue, so the
// caller's state must be ready for WM_PAINT before this call.
void UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags);

// ---- Icons -------------------------------------------------------------
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);
// An icon from 32x32 pixels of 0x00BBGGRR colours, with a mask in which a
// set bit (row by row, 4 bytes a row, most significant bit first) marks a
// transparent pixel; null mask = opaque.
HICON CreateIconFromPixels(int width, int height, const COLORREF* pixels, const BYTE* mask);
