// What every device window does alike, whichever program or library it
// lives in: its comm class in a window long, its child controls made from
// a table, its labels and lists in WIDGLIB's font, the memory blocks it
// keeps in its window words, showing a window another one created, and
// reading the values the engines post. Compiled into each user; every
// helper that creates something takes the user's own instance.
#pragma once

#include <pollkit.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "windows.h"

namespace devwin {

// ---- The comm class --------------------------------------------------------
// A comm class for `community` and the address the banner (a title
// control) shows, in the window's long at classOffset; a box with
// `failure` and false when none can be made.
bool OpenCommClass(HWND hwnd, HINSTANCE instance, HWND banner, const char* community, int classOffset,
                   const char* failure);
// Deletes the comm class in the window's long, once.
void CloseClass(HWND hwnd, int classOffset);

// ---- Child controls ------------------------------------------------------
// One child control of a window's table; a null class is WIDGLIB's label.
struct ChildControl {
    int id;
    const char* cls;
    const char* text;
    int x, y, w, h;
    DWORD style;
};
// How the labels of a table are coloured: kKeepColour leaves a colour as
// WIDGLIB gives it; headId (when not -1) names the heading, which gets
// headText.
constexpr COLORREF kKeepColour = 0xFFFFFFFF;
struct ChildLook {
    COLORREF labelText = kKeepColour;
    COLORREF labelBack = kKeepColour;
    int headId = -1;
    COLORREF headText = kKeepColour;
};
// Creates a window's child controls from its table, in `instance`. False
// at the first that cannot be made.
bool CreateChildControls(HWND hwnd, HINSTANCE instance, const ChildControl* table, size_t count,
                         const ChildLook& look = {});
template <size_t N>
bool CreateChildControls(HWND hwnd, HINSTANCE instance, const ChildControl (&table)[N], const ChildLook& look = {}) {
    return CreateChildControls(hwnd, instance, table, N, look);
}
// One WIDGLIB label 16 pixels high, with its background unless kKeepColour.
HWND CreateLabel(HWND hwnd, HINSTANCE instance, int id, const char* text, int x, int y, int w, DWORD style,
                 COLORREF back = kKeepColour);
// Shows children first to last without activating them (those that exist).
void ShowChildren(HWND hwnd, int first, int last);
// Enables or disables a set of child controls.
void EnableChildren(HWND hwnd, const int* ids, size_t count, bool enable);
template <size_t N>
void EnableChildren(HWND hwnd, const int (&ids)[N], bool enable) {
    EnableChildren(hwnd, ids, N, enable);
}

// ---- Lists -----------------------------------------------------------------
// A list box's tab stops (dialog units), horizontal extent (0: none set)
// and WIDGLIB's font.
void SetUpList(HWND hwnd, int id, const int* tabs, int tabCount, int extent);
// The same with the tab stops measured in WIDGLIB's font, the one the list
// shows its lines in, so that the columns line up under headings placed for
// that font. (SetUpList measures them in the system font, which the older
// windows' stops were set for.)
void SetUpListInItsFont(HWND hwnd, int id, const int* tabs, int tabCount, int extent);

// ---- Blocks in window words ----------------------------------------------
// A zero-filled movable block of the given size, kept locked for the
// window's life: its handle in the word at handleAt, its address in the
// pointer slot at pointerAt. False when memory is short.
bool KeepLockedBlock(HWND hwnd, int handleAt, int pointerAt, size_t size);
// Unlocks and frees such a block and clears both words; harmless when
// there is none.
void FreeLockedBlock(HWND hwnd, int handleAt, int pointerAt);
// Frees the unlocked block whose handle is in the word at handleAt, once.
void FreeRowBlock(HWND hwnd, int handleAt);

// A row block whose handle a window keeps in a word, locked only while
// one message handles it; `row` is null when the window has no block.
template <typename Row>
class LockedRow {
public:
    LockedRow(HWND hwnd, int handleAt)
        : handle_(static_cast<HGLOBAL>(GetWindowWord(hwnd, handleAt))), row(static_cast<Row*>(GlobalLock(handle_))) {}
    ~LockedRow() {
        if (row)
            GlobalUnlock(handle_);
    }
    LockedRow(const LockedRow&) = delete;
    LockedRow& operator=(const LockedRow&) = delete;

private:
    HGLOBAL handle_;

public:
    Row* const row;
};

// ---- A window another one created ----------------------------------------
// Shows the window (SW_SHOW) when the handle is a window; false, and
// nothing done, otherwise.
bool ShowWindowIfValid(HWND window);
// Shows the window a create function returned, or reports string 1001
// ("Can't create window.") of `instance`'s table through FAULTSHOWID,
// owned by `owner`, when the handle is no window.
constexpr WORD kStrCantCreateWindow = 1001;
void ShowOrReportWindow(HWND owner, HWND window, HINSTANCE instance);

// ---- Values the engines post ---------------------------------------------
// A copy of a value message's text, cut to the field and NUL-ended.
void CopyStringValue(LPARAM value, char* out, size_t size);
// The 32-bit number of a value message.
uint32_t NumberValue(LPARAM value);
// The double of a composite's value message.
double CompositeValue(LPARAM value);
// A percentage from a composite: 0 to 100, 0 for anything that is not a
// number.
uint32_t PercentOf(double value);
// A count from a composite: 0 for a negative value or one that is not a
// number, at most 4294967295.
uint32_t CountOf(double value);
// A physical address of `count` bytes as "00-00-..", at most six bytes
// (17 characters): an empty text for count 0.
void FormatPhysAddress(const uint8_t* bytes, size_t count, char* out, size_t size);

// What a request's end status or a set's failure status means, as a
// window's status line tells it ("no answer from the agent").
std::string RequestFailureText(LONG status);

} // namespace devwin
