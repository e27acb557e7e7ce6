// HANDYLIB: the utilities of the window libraries. The operations keep the
// names and argument orders their callers were written against; where an
// operation writes into a caller's buffer without being told its size, a
// trailing size argument (default 256, or the form's own width) is added,
// and nothing is ever written past it.
//
// Settings (WIN.INI, section "HandyLib"):
//   PollInterval   seconds between polling ticks (default 5, at least 1)
//   Trace          1 turns the debug trace on (default 0)
//   TraceFile      where the trace goes (default: standard error)
//   DataDirectory  the data folder (default: the windows directory)
//   HelpDirectory  the help texts (default: "help" in the data folder)
// and the sections "HandyLib.BoardTypes", "HandyLib.DeviceTypes" and
// "HandyLib.PortTypes", which map a decimal type code to its text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "windows.h"

// ---- Help ----------------------------------------------------------------
// Opens (or brings up) the help viewer of `baseName` at `topic` for
// `window`; topics 0 and -1 show the contents page.
void HANDYSHOWHELP(HWND window, LONG topic, LPCSTR baseName);
// Ends `window`'s use of the viewer of `baseName`; the viewer closes when
// no live window uses it any more. Harmless for a name never opened.
void HANDYCLOSEHELP(HWND window, LPCSTR baseName);

// ---- Timers (one per window) ---------------------------------------------
// 0 when the timer runs, nonzero when it could not be started. Starting
// again replaces the window's timer and starts its countdown over.
WORD HANDYSTARTPOLLTIMER(HWND window);
WORD HANDYSTARTTIMER(HWND window, DWORD seconds);
// Harmless when the window has no timer.
void HANDYSTOPTIMER(HWND window);

// ---- Layout templates ----------------------------------------------------
// Builds a hidden window of `className` from the layout template
// `templateId` of the module `instance` (else the loaded module
// `fileName`) with all its controls; 0 on failure, leaving nothing behind.
HWND HANDYCREATEFROMTEMPLATE(HWND parent, HINSTANCE instance, int x, int y, WORD templateId,
                             DWORD style, LPCSTR className, LPCSTR fileName);

// ---- Option codes of the template engine ---------------------------------
WORD HANDYMAPCODE(WORD code);

// ---- Values and numbers ----------------------------------------------------
// Kinds of HANDYVALUETOTEXT: 1 octet string to text, 2 number to unsigned
// decimal, 4 the octets copied as they are. Answers the length written.
int HANDYVALUETOTEXT(int kind, const void* attributeValue, LPSTR buffer, size_t size = 256);
// At least `digits` decimal digits, zero-filled ("0014").
LPSTR HANDYINTTOTEXT(LONG value, LPSTR buffer, int digits, size_t size = 16);
// Two upper-case hexadecimal digits and a NUL (3 bytes).
LPSTR HANDYBYTETOHEX(BYTE value, LPSTR buffer);
DWORD HANDYHEXTOLONG(LPCSTR text);
// Leading blanks, a sign, decimal digits up to the first other character;
// no digits gives 0. The 16-bit form wraps to 16 bits.
SHORT HANDYTEXTTOINT(LPCSTR text);
LONG HANDYTEXTTOLONG(LPCSTR text);

// ---- Dialog items ------------------------------------------------------
// flag 0 writes the value unsigned, nonzero signed. A missing item is
// left alone.
void HANDYSETITEMLONG(HWND window, int item, LONG value, WORD flag);
// As HANDYSETITEMLONG, and the edit field ends unmodified.
void HANDYSETEDITLONG(HWND window, int item, LONG value, WORD flag);
// *isNumber is 1 when the item holds only blanks and decimal digits that
// fit 32 bits (a leading '-' too when allowSigned), else 0 with value 0.
LONG HANDYGETITEMLONG(HWND window, int item, WORD* isNumber, WORD allowSigned);
void HANDYSETITEMTEXT(HWND window, int item, LPCSTR text);

// ---- Load arithmetic (hundredths of a per cent) --------------------------
// Of 10 Mbit/s: bytes x 200 / (ms x 25), 0 for no time, at most 65535.
WORD HANDYLOADPERCENT(DWORD bytes, DWORD milliseconds);
// part x 10000 / whole, 0 for no whole, at most 10000.
WORD HANDYPORTRATIO(DWORD whole, DWORD part);

// ---- Addresses -----------------------------------------------------------
// "00-00-1D-12-34-56": 17 characters and a NUL (18 bytes).
LPSTR HANDYFORMATMAC(const BYTE* mac, LPSTR buffer);
// 17 when the text begins with six dash-joined hexadecimal pairs (the
// destination then holds them), else 0 with the destination untouched.
int HANDYPARSEMAC(LPCSTR text, BYTE* mac);
typedef BOOL (*HANDYCHECKPROC)(LPCSTR text);
// A check routine: nonzero for an address followed by nothing but blanks.
BOOL HANDYMACVALIDATOR(LPCSTR text);
BOOL HANDYISEMPTYADDRESS(const BYTE* mac);
// The IEEE 802.1D reserved group addresses 01-80-C2-00-00-00 to -0F.
BOOL HANDYISRESERVEDADDRESS(const BYTE* mac);
// Dotted text, most significant byte first (16 bytes).
LPSTR HANDYFORMATIPADDRESS(DWORD address, LPSTR buffer);
// Nonzero for four dotted decimal fields of 0 to 255 (blanks around
// allowed); otherwise *address = 0 and 0.
BOOL HANDYPARSEIPADDRESS(LPCSTR text, DWORD* address);
BOOL HANDYISIPADDRESS(LPCSTR text);
DWORD HANDYSWAPLONG(DWORD value);

// ---- Date and time -----------------------------------------------------
struct TimeFields {
    WORD month;   // 1..12
    WORD day;     // 1..31
    WORD year;    // four digits
    WORD hour;
    WORD minute;
    WORD second;
};
static_assert(sizeof(TimeFields) == 12, "TimeFields is a 12-byte record");

// Seconds since 1970-01-01 00:00 UTC on the station's clock.
DWORD HANDYGETTIME();
// Local calendar time of the station, and back.
void HANDYSPLITTIME(DWORD seconds, TimeFields* fields);
DWORD HANDYJOINTIME(const TimeFields* fields);
// From the device's 6-digit "mmddyy" date and "hhmmss" time texts; a year
// below 70 is 20yy. Nonzero when both held six digits of a real date.
BOOL HANDYMAKETIMERECORD(LPCSTR dateText, LPCSTR timeText, TimeFields* fields);
// "hh:mm:ss", hours not wrapped at 24; 100 hours or more give "99:59:59".
LPSTR HANDYSECONDSTOTEXT(DWORD seconds, LPSTR buffer, size_t size = 9);
// "h:m:s", "m:s" or "s" (blanks around allowed); anything else gives 0.
DWORD HANDYTEXTTOSECONDS(LPCSTR text);
// "mm/dd/yy" and "hh:mm:ss" of now (9 bytes each).
LPSTR HANDYDATENOW(LPSTR buffer);
LPSTR HANDYTIMENOW(LPSTR buffer);
// The device's 6-digit time and date texts for display ("hh:mm:ss",
// "mm/dd/yy"); a text of fewer digits is copied, cut to 8 characters.
// Source and destination may be one buffer (9 bytes).
LPSTR HANDYTIMETOTEXT(LPCSTR source, LPSTR destination);
LPSTR HANDYDATETOTEXT(LPCSTR source, LPSTR destination);
LPSTR HANDYTIMETOTEXT(LPSTR inPlace);
LPSTR HANDYDATETOTEXT(LPSTR inPlace);
// Back to the device's form: the first six decimal digits (9 bytes).
LPSTR HANDYTEXTTOTIME(LPCSTR source, LPSTR destination);
LPSTR HANDYTEXTTODATE(LPCSTR source, LPSTR destination);

// ---- Type texts --------------------------------------------------------
// "?" for a board type not known (by its full code, then its low word).
LPCSTR HANDYBOARDTYPETEXT(DWORD boardType);
// "" for a device type not known.
LPCSTR HANDYDEVICETYPETEXT(DWORD deviceType);
// The port type's name, else "Type N".
LPSTR HANDYFORMATTYPE(const void* attributeValue, LPSTR buffer, size_t size = 64);
// String `code` of the module `fileName`, cut to size - 1; its length, or
// 0 (and an empty buffer) when the module or the string is missing. String
// numbers are 16 bits: a code is read by its low word (as a board type).
int HANDYLOADMODULESTRING(LPCSTR fileName, UINT code, LPSTR buffer, int size);

// ---- Window ties and placement -----------------------------------------
void HANDYNEWCHILDWINDOW(HWND opener, HWND window);
void HANDYNEWWINDOW(HWND window);
// The next point of a cascade over the process, in screen pixels.
POINT HANDYNEXTWINDOWPOS();
// Controls firstId..lastId in one row at the bottom right of the client
// area, lastId rightmost, `margin` pixels from the edges and apart.
void HANDYPLACECONTROLS(HWND window, int firstId, int lastId, int margin);
void HANDYMAPRECT(HWND from, HWND to, RECT* rect);
void HANDYCOPYRECT(RECT* destination, const RECT* source);

// ---- Per-window flag bytes ------------------------------------------------
// Answers the byte's previous value; outside the extra bytes does nothing.
BYTE HANDYSETWINDOWBYTE(HWND window, int offset, BYTE value);
BYTE HANDYGETWINDOWBYTE(HWND window, int offset);

// ---- Menus ---------------------------------------------------------------
// 0 when the menu (the first pop-up of the named menu resource) was shown
// under the control, nonzero when the menu or the control is missing. The
// chosen item reaches `owner` as WM_COMMAND with lParam 0 after the call
// has returned.
WORD HANDYTRACKMENU(HINSTANCE instance, HWND control, HWND owner, LPCSTR menuName);
WORD HANDYTRACKMENURECT(HINSTANCE instance, const RECT* screenRect, HWND owner, LPCSTR menuName);
// The first pop-up of the menu, detached: the caller destroys it.
HMENU HANDYLOADPOPUPMENU(HINSTANCE instance, LPCSTR menuName);

// ---- Input box -------------------------------------------------------------
// A modal box with `prompt` and an edit field of at most maxLength - 1
// characters holding the buffer's text. On OK a changed text is copied to
// the buffer (maxLength bytes) and given to `check`, whose 0 keeps the box
// up. Nonzero when confirmed; OK without a change leaves the buffer.
BOOL HANDYINPUTBOX(HWND owner, LPSTR buffer, LPCSTR prompt, int maxLength, HANDYCHECKPROC check);

// ---- Files and end nodes -------------------------------------------------
LPSTR HANDYGETDIRECTORY(LPSTR buffer, size_t size = 256);
LPSTR HANDYMAKEPATH(LPSTR destination, LPCSTR directory, LPCSTR base, LPCSTR extension,
                    size_t size = 256);
// Nonzero for an address in the end-node list ("endnodes.txt" in the data
// folder: one address per line, what follows it describes the node).
BOOL HANDYISENDNODE(LPCSTR macText);
void HANDYOPENENDNODE(HWND owner, LPCSTR macText);

// ---- Strings and memory ----------------------------------------------------
int HANDYSTRCMP(LPCSTR a, LPCSTR b);
int HANDYSTRNCMP(LPCSTR a, LPCSTR b, size_t n);
size_t HANDYSTRLEN(LPCSTR text);
// n is the destination's size: at most n - 1 characters, always ended.
LPSTR HANDYSTRNCPY(LPSTR destination, LPCSTR source, size_t n);
// limit is the destination's size: the result keeps at most limit - 1.
LPSTR HANDYSTRNCAT(LPSTR destination, LPCSTR source, size_t limit);
int HANDYMEMCMP(const void* a, const void* b, size_t count);
void* HANDYMEMCPY(void* destination, const void* source, size_t count);
void* HANDYMEMSET(void* destination, BYTE value, size_t count);
// Unlocks and frees a movable global block; 0 does nothing.
void HANDYFREEBLOCK(HGLOBAL block);

// ---- Debug trace -----------------------------------------------------------
void HANDYTRACE(LPCSTR message, LPCSTR place = "", int line = 0, LPCSTR module = "");
BOOL HANDYTRACEON(WORD = 0, WORD = 0);
void HANDYDEBUGTEXT(LPCSTR format, ...);

// ---- What the library offers beyond the classic calls ---------------------
namespace handylib {
// Reads the settings again (they are read once, on first use).
void reloadSettings();
// The viewer window of a help base name (0 when closed) and what it shows.
HWND helpViewer(LPCSTR baseName);
std::string helpViewerText(LPCSTR baseName);
// Closes every help viewer and flushes the trace (the end of a program).
void shutdown();
// The opener a window was tied to (0 when none).
HWND openerOf(HWND window);

// A dialog template in memory, in the window layer's compiled form, for
// boxes that need no resource of the calling module (units: dialog units).
class DialogTemplate {
public:
    static constexpr uint8_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82;
    DialogTemplate(DWORD style, int cx, int cy, const std::string& caption);
    // A visible child; kind is one of the above.
    void item(uint8_t kind, int x, int y, int cx, int cy, WORD id, DWORD style,
              const std::string& text);
    const void* data() const { return bytes_.data(); }

private:
    void u16(uint16_t v);
    void i16(int v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v);
    void str(const std::string& s);
    std::vector<uint8_t> bytes_;
};

// The one-line entry box behind the input box and the prompts.
struct PromptRequest {
    HWND owner = 0;
    std::string caption;
    std::string prompt;
    std::string text;  // shown first; the entry once confirmed
    int limit = 255;   // characters the field takes
    // The entry's form: OK stays disabled while it answers false.
    std::function<bool(const std::string&)> wellFormed;
    // Called on OK; false keeps the box up (it has said why itself).
    std::function<bool(const std::string&)> accept;
};
// 1 confirmed, 0 cancelled, -1 when the box could not be shown.
int runPrompt(PromptRequest& request);
}  // namespace handylib
