// What the host table and the matrix windows share: reading a table of the
// collector page by page from a key made of MAC addresses, and showing an
// address with its vendor's name or literally.
#pragma once

#include <pollkit.h>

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

// Enables or disables a set of child controls.
void EnableChildren(HWND hwnd, const int* ids, size_t count, bool enable);
template <size_t N>
void EnableChildren(HWND hwnd, const int (&ids)[N], bool enable) {
    EnableChildren(hwnd, ids, N, enable);
}

// Checks `radio` when it is not yet checked; false when it already was.
bool CheckIfNot(HWND hwnd, int radio);

// "Reception Failure." once until the word at flagAt is cleared again, so
// that the reads of one round that fail together show one box.
void ReceptionFailureOnce(HWND hwnd, int flagAt);

// The control index at the start of a list's selected line; false when no
// line is selected or it names none.
bool SelectedLineIndex(HWND hwnd, int listId, uint32_t& index);

} // namespace rmon
