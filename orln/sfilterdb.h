// The special filter database: the bridge's frame filters in a table of
// 20 entries, read from and written to the device, edited one at a time,
// and kept in filter files. One source for two libraries: ORLN's window
// (class "Commonfiltdb1", five port blocks an entry) and XEWVQM's (class
// "XewCommonfiltdb1", 32 port blocks), each library giving its own
// `SpecialDbVariant` and its own window and dialog resources
// ("DLG_SDB_EDITFILTER", "sdbfiltermenu", the three port icons).
//
// A library builds sfilterdb.cpp, sfilterdbfile.cpp and sfilterdbdlg.cpp
// into itself, registers its variant's class with a procedure that calls
// SpecialDbWindowProc(its variant, ...), and keeps in its resources the
// dialog, the menu, the variant's icons and the strings the variant names
// (ORLN's are orln/sfilterdb.rc). The window loads "picklib.dll" for Open
// and Save As.
#pragma once

#include <pollkit.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "windows.h"

namespace sdb {

// ---- What differs between the two libraries --------------------------------
struct SpecialDbVariant {
    const char* className;
    int extraBytes;
    int portBlocks;            // 5 or 32: receive ports 0 .. portBlocks - 1
    // Window words: the creator's flag (-1: none), the port naming and the
    // first visible filter. Long 0, words 4, 6 and 8 are the same in both.
    int wordFlag, wordPortNaming, wordFirstVisible;
    const char* iconPlain;
    const char* iconForward;
    const char* iconBlock;
    const char* helpFile;
    // Help topics of the window's and the dialog's Help; 0: the box "Help
    // for Special Filter Database not implemented.".
    LONG helpTopicWindow, helpTopicDialog;
    bool truncationMessages;   // the edit dialog says when it cuts an address
    bool wholeMask;            // all 32 bits of a mask name ports (else the first byte)
    bool stateLast;            // a filter's state is sent after its data, not first
    bool requestCommunity;     // the requests get the class community set on them
    uint16_t reqPoll, reqPort, reqFilter;
    const char* namePoll;
    const char* namePort;
    const char* nameFilter;
    UINT msgComplete, msgValue, msgOther, msgEnd, msgSetDone, msgSetFailed;
    WORD strOutOfMemory, strNotResponding, strSetFailed;
    WORD strRequestFailed;  // a request that cannot be made (0: traced only)
};

extern const SpecialDbVariant kOrlnVariant;
extern const SpecialDbVariant kXewvqmVariant;

// ---- Records -----------------------------------------------------------------
constexpr int kEntries = 20;            // filters 1 to 20
constexpr int kFileEntries = 19;        // entries 0 to 18 go to a file
constexpr int kDataChars = 156;
constexpr int kFixedEntryBytes = 170;   // an entry before its port blocks
constexpr int kFixedRecordBytes = 165;  // a file record before its port blocks
constexpr int kPortBlockBytes = 8;
constexpr int kHeaderBytes = 33;
constexpr uint16_t kDefaultOffset = 22;
constexpr int kMostOffset = 1437;
constexpr size_t kStateBytes = 38;
constexpr char kDefaultFileName[] = "Untitled.flt";
constexpr char kCaption[] = "Special Filter Database";

inline size_t EntryBytes(int blocks) { return kFixedEntryBytes + size_t(kPortBlockBytes) * size_t(blocks); }
inline size_t RecordBytes(int blocks) { return kFixedRecordBytes + size_t(kPortBlockBytes) * size_t(blocks); }
inline size_t TableBytes(int blocks) { return EntryBytes(blocks) * kEntries; }

// The 33 bytes every filter file starts with.
extern const uint8_t kFileHeader[kHeaderBytes];

// One `SpecialFilterEntry` in its block, little-endian and unpadded:
// reserved word 0 and byte 1, deletes pending 3, file mark 5, state 7,
// filter data 9 (156 characters and a NUL), data offset 166, receive port
// 168, then the port blocks at 170 + 8 j (skip flag, allowed-to-go-to
// mask of four bytes, delete value).
class Entry {
public:
    Entry(uint8_t* bytes, int blocks) : p_(bytes), blocks_(blocks) {}
    uint16_t deletesPending() const { return word(3); }
    void setDeletesPending(uint16_t v) { setWord(3, v); }
    uint16_t fileMark() const { return word(5); }
    void setFileMark(uint16_t v) { setWord(5, v); }
    uint16_t state() const { return word(7); }
    void setState(uint16_t v) { setWord(7, v); }
    char* data() { return reinterpret_cast<char*>(p_ + 9); }
    const char* data() const { return reinterpret_cast<const char*>(p_ + 9); }
    uint16_t offset() const { return word(166); }
    void setOffset(uint16_t v) { setWord(166, v); }
    uint16_t receivePort() const { return word(168); }
    void setReceivePort(uint16_t v) { setWord(168, v); }
    int blocks() const { return blocks_; }
    uint16_t skip(int j) const { return word(block(j)); }
    void setSkip(int j, uint16_t v) { setWord(block(j), v); }
    uint8_t* mask(int j) { return p_ + block(j) + 2; }
    const uint8_t* mask(int j) const { return p_ + block(j) + 2; }
    uint16_t deleteValue(int j) const { return word(block(j) + 6); }
    void setDeleteValue(int j, uint16_t v) { setWord(block(j) + 6, v); }
    void setReserved() {
        setWord(0, 0);
        p_[2] = 0xE5;
    }
    uint8_t* bytes() { return p_; }

private:
    size_t block(int j) const { return kFixedEntryBytes + size_t(kPortBlockBytes) * size_t(j); }
    uint16_t word(size_t at) const { return uint16_t(p_[at] | (p_[at + 1] << 8)); }
    void setWord(size_t at, uint16_t v) {
        p_[at] = uint8_t(v);
        p_[at + 1] = uint8_t(v >> 8);
    }
    uint8_t* p_;
    int blocks_;
};

// The table of 20 entries in its block.
class FilterTable {
public:
    FilterTable(void* bytes, int blocks) : p_(static_cast<uint8_t*>(bytes)), blocks_(blocks) {}
    Entry at(int k) const { return Entry(p_ + EntryBytes(blocks_) * size_t(k), blocks_); }
    int blocks() const { return blocks_; }
    bool valid() const { return p_ != nullptr; }

private:
    uint8_t* p_;
    int blocks_;
};

// The window's `SpecialDbState` (38 bytes, the rest zero).
#pragma pack(push, 1)
struct SpecialDbState {
    uint16_t firstVisible;
    uint16_t rowsShown;
    uint16_t ports;
    uint16_t totalFilters;
    uint16_t noMatch;
    uint16_t currentFilter;
    uint16_t currentPortFilter;
    uint16_t currentReceivePort;
    uint16_t portRequestDefined;
    uint16_t changesMade;
    uint16_t fileNamed;
    int16_t selectedRow;
    uint16_t cursor;
    uint16_t pendingReads;  // bit 0 the port walk, bit 2 the filter walk
    uint8_t rest[10];
};
#pragma pack(pop)
static_assert(sizeof(SpecialDbState) == kStateBytes, "SpecialDbState is 38 bytes");
constexpr uint16_t kPortWalk = 1, kFilterWalk = 4;

// ---- The table and the file --------------------------------------------------
// A new table: every entry k gets reserved 0 and 0xE5, deletes pending 0,
// file mark 1, state 2, offset 22, its port blocks skip 1, mask 0, delete
// 0, and the filter data of entry k (destination "kk55fd085500", source
// "00000c005123", type "DDDD", mask row r "r" and fifteen 'F'); the
// receive ports become 1 only when `receivePortsToo`.
void InitialiseTable(FilterTable table, bool receivePortsToo);

// A character of a filter: a hexadecimal digit or 'X'/'x' (anything).
bool IsFilterDigit(char c);

// Writes entries 0 to 18 that carry the file mark to `path` as a filter
// file of the table's record size: into a temporary file beside it,
// renamed over the old one once complete, so that a failure leaves the
// old file as it was. The boxes (captioned kCaption, owned by `owner`):
// "Unable to open file - NAME" (no owner), "Failure on Write - File
// Format.", "Failure on Write - Number of Records." (also when no entry
// carries the file mark: such a file could not be read back) and
// "Failure File Write.". True when the file was written.
bool WriteSpecialDbFile(HWND owner, FilterTable table, const std::string& path, const std::string& shownName);

// Reads a filter file of the table's record size into the table. The file
// is checked whole before anything is taken: a file that cannot be opened,
// has another header or size, a count outside 1 to 19, or a record that
// is no filter of this table (its index above 19, its state not 1 or 2,
// data other than 156 filter digits, an offset above 1437, a receive port
// without a port block) changes nothing and shows its box(es). Loaded
// entries get the file mark, skip 0 in every port block, deletes pending
// 0 and the reserved bytes; `loaded` (when given) gets bit k for each
// entry k taken. True when the file was taken.
bool ReadSpecialDbFile(HWND owner, FilterTable table, const std::string& path, const std::string& shownName,
                       uint32_t* loaded = nullptr);

// ---- The window --------------------------------------------------------------
// Control ids of the window.
enum : int {
    kIdBanner = 21,
    kIdHeadFirst = 50,
    kIdFilterBar = 59,
    kIdPortBar = 60,
    kIdMaskBar = 61,
    kIdEdit = 62,
    kIdClearPorts = 63,
    kIdHelp = 64,
    kIdCancel = 65,
    kIdOk = 66,
    kIdFilters = 67,
    kIdSelectedLabel = 68,
    kIdSelected = 69,
    kIdFileMark = 80,
    kIdState = 85,
    kIdSource = 90,
    kIdDestination = 95,
    kIdType = 100,
    kIdOffset = 105,
    kIdMaskRow = 110,
    kIdReceivePort = 115,
    kIdPortFirst = 120,
    kIdPortSecond = 125,
};
constexpr int kRows = 5;
constexpr WORD kMenuOpen = 204, kMenuSave = 205, kMenuSaveAs = 206;
constexpr UINT kMsgRedrawRows = 1145;
constexpr WORD kStrOutOfMemoryOrln = 1355;

// Creates the window of `variant` in `instance` (whose resources it
// uses) for the agent whose IPv4 address (network order) `ip` points at,
// owned by `owner`: its banner reads sysName with `bannerCommunity`, its
// requests and sets go with `community` (the class's when `community` is
// null: the banner's). `opener` (when not 0) gets a QVALINK reference
// for the window, released when it goes. Hidden; 0 once it has shown why
// it could not be made.
HWND CreateSpecialDbWindow(const SpecialDbVariant& variant, HINSTANCE instance, HWND owner, HWND opener,
                           const void* ip, const char* community, const char* bannerCommunity, WORD flag,
                           WORD portNaming);
// XEWVQM's create function (the Ethernet/WAN module's bridge): owned by
// `parent`, the banner and the requests with `community`, the opener's
// (null or empty: the default community, "tovask", which is all the Part
// gives them although the module need not accept it), no QVALINK
// reference; `agent` the record its caller read from its own banner.
HWND XewSpecialDbCreate(HINSTANCE instance, HWND parent, WORD portNaming, const AgentAddress* agent,
                        const char* community = nullptr);

// The window procedure both libraries' classes call with their variant.
LRESULT SpecialDbWindowProc(const SpecialDbVariant& variant, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The edit-filter dialog on the selected filter (modal).
void RunSpecialDbEditDialog(HWND window);

// ---- The edit dialog's checks --------------------------------------------------
// Six pairs of filter digits, each of the first five pairs followed by at
// most one of ' ', '-', ':', ';'; 12 to 17 characters.
bool IsMacAddressText(const char* text, size_t length);
bool IsHexText16(const char* text, size_t length);
bool IsHexText4(const char* text, size_t length);
// The six pairs of an address text without its separators (12 characters).
std::string AddressDigits(const char* text);

// Between the window and its edit dialog: the variant and instance of a
// window (null and 0 for none), the entry of its selected row (-1 for
// none), and an entry changed by the dialog (listed, changes made).
const SpecialDbVariant* VariantOf(HWND window);
HINSTANCE InstanceOf(HWND window);
int SelectedEntry(HWND window);
void MarkEdited(HWND window, int entry);

// What tests read of the window: the entry a row shows (-1 for none) and
// the full path of the current file.
int EntryOfRow(HWND window, int row);
std::string CurrentFilePath(HWND window);

} // namespace sdb
