// What the host table and the matrix windows share: reading a table of the
// collector page by page from a key made of MAC addresses, and showing an
// address with its vendor's name or literally.
#pragma once

#include <devwin.h>
#include <pollkit.h>
#include <pollreq.h>

#include <cstddef>
#include <cstdint>

#include "windows.h"

namespace rmon {

constexpr size_t kMacBytes = 6;
constexpr size_t kMacText = 18; // "00-00-00-00-00-00" and its NUL
constexpr uint32_t kMaxFetch = 500;
extern const char kZeroMacText[];
extern const char kEndOfTableLine[];

// The six bytes of an address value; false for a value of any other
// length, which names no host and cannot key a page.
bool TakeMac(LPARAM value, uint8_t* mac);

// The address as "00-00-00-00-00-00" and as shown with its vendor: the
// vendor's name followed by the text from the dash before the fourth
// octet, or the plain text when no vendor prefix matches.
void MakeAddressTexts(const uint8_t* mac, char* literal, char* shown);

// The instance from which a get-next walk of a table indexed by
// {control index, 6, address[, 6, address]} delivers first the row at the
// key (keyBytes 6 or 12) or the one after it. An all-zero key starts at
// the first row of the control index. Answers the count of subidentifiers
// written into `out` (room for 15).
uint16_t PageInstance(uint32_t controlIndex, const uint8_t* key, size_t keyBytes, uint32_t* out);

// What a row of a page walk does to the page.
enum class PageRow {
    List,     // belongs to the table and the page has room: listed
    Skip,     // belongs to the table but its addresses are unusable: passed over
    Full,     // the page is full: the row's key starts the next page
    TableEnd, // the row belongs to another control row: the table ended
};
PageRow ClassifyPageRow(uint32_t rowIndex, uint32_t controlIndex, bool usable, uint32_t fetch, uint32_t listed);

// The fetch count of an edit field, read as an unsigned number (0 when it
// holds none); a count above the most a page may hold is set back in the
// field.
uint32_t ReadFetchCount(HWND hwnd, int id);

// The address typed into an edit field; false after a box that names the
// form and with the focus left in the field.
bool ReadStartAddress(HWND hwnd, int id, uint8_t* mac);

// Checks `radio` when it is not yet checked; false when it already was.
bool CheckIfNot(HWND hwnd, int radio);

// "Reception Failure." once until the word at flagAt is cleared again, so
// that the reads of one round that fail together show one box.
void ReceptionFailureOnce(HWND hwnd, int flagAt);

// The control index at the start of a list's selected line; false when no
// line is selected or it names none.
bool SelectedLineIndex(HWND hwnd, int listId, uint32_t& index);

struct DeviceRecord;

// How the host table and the matrix window are made and read: their
// class, size and children, the controls disabled while a page is read,
// and what the end of the table does to the start fields. Both keep the
// comm class in long 0, the row block's handle in word 6, the control
// index in word 8 and the device record in long 10.
struct PageWindowLook {
    const char* cls;
    const char* caption;
    int width, height;
    const devwin::ChildControl* children;
    size_t childCount;
    const int* headings; // coloured as column headings
    size_t headingCount;
    const int* tabs;
    int tabCount;
    int list, ifText, fetch;
    int lastChild; // shown when the window is
    WORD helpTopic;
    size_t rowSize;
    const int* pageControls;
    size_t pageControlCount;
    int outageAt; // the word that says this round's failure was shown
    const devwin::PollRequestDef* controlRead;
    // The walk ran past the table: the start of the next Refresh back to
    // the first row, and the end line.
    void (*tableEnded)(HWND hwnd);
};
constexpr int kPageClass = 0, kPageRow = 6, kPageControl = 8, kPageRecord = 10;
// The end of the page window's control read has a message of its own, so
// that it is never taken for the end of the page walk beside it.
constexpr UINT kPageControlEnd = 2124;

// Creates the window with its banner, children, interface text, a fetch
// count of 200, its comm class to the collector and its row block; 0 when
// any of them fails (the box of a failure that has one is shown).
HWND CreatePageWindow(const PageWindowLook& look, HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y,
                      DeviceRecord* record);
// What the page windows handle alike: the end of the page walk (the end
// line, or the failure once per round) and of the control read, the
// children shown, Help and Cancel, and the end. False for any other
// message.
bool PageWindowMessage(HWND hwnd, const PageWindowLook& look, UINT msg, WPARAM wParam, LPARAM lParam);
// Reads the control row's size and owner once more.
void StartControlRead(HWND hwnd, const PageWindowLook& look);
// After a row: the page walk's next step, or (next false, or a step that
// cannot start) the end of the page.
void ContinuePage(HWND hwnd, const PageWindowLook& look, const devwin::PollRequestDef& walk, bool next);
// A page has ended: its first line selected, the controls that were
// disabled while it was read enabled again.
void EndPage(HWND hwnd, const PageWindowLook& look);

} // namespace rmon
