// The special filter database's table and its files: a new table's
// content, and the filter file written whole into a temporary file that
// replaces the old one, read only once the whole file has been checked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sfilterdb.h"

namespace sdb {

// The 31 characters of text and two closing bytes have no NUL after them, so the array is written
// and compared by kHeaderBytes and not as a string. The record count follows in the file as a
// single byte at offset 33.
const uint8_t kFileHeader[kHeaderBytes] = {'V', 'e', 'l', 'm', 'o', 'r', 'a', ' ', 'S', 'p', 'e',
                                           'c', 'i', 'a', 'l', ' ', 'F', 'i', 'l', 't', 'e', 'r',
                                           ' ', 'D', 'a', 't', 'a', 'b', 'a', 's', 'e', 0x1A, 0x04};

namespace {

// The boxes of the file routines.
void fileBox(HWND owner, const std::string& text) {
    // A null owner, or one whose window is gone, is replaced by none.
    MessageBox(owner && IsWindow(owner) ? owner : 0, text.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
}
void openBox(const std::string& name) {
    const std::string text = "Unable to open file - " + name;
    MessageBox(0, text.c_str(), kCaption, MB_OK);
}

// Words go low byte first, whatever the machine's own order: 1437 (0x059D) becomes 9D 05. Working
// by bytes also allows the odd offsets 161 and 163 of a record.
void putWord(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
uint16_t getWord(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }

// A write may take only part of the bytes, so the loop goes on from where the last one stopped. A
// result of 0 or less counts as failure.
bool writeAll(int fd, const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (size) {
        ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Why a record is no filter of this table; empty when it is one.
std::string recordFault(const uint8_t* r, int blocks) {
    // A record holds its entry index at 0, state at 2, 156 characters of data at 4 with their NUL
    // at 160, data offset at 161, receive port at 163 and port blocks from 165. Index 19 is
    // accepted here, although the writer stops at 18.
    if (getWord(r) >= kEntries)
        return "filter index " + std::to_string(getWord(r)) + " out of range";
    if (getWord(r + 2) != 1 && getWord(r + 2) != 2)
        return "state not 1 or 2";
    for (int i = 0; i < kDataChars; ++i)
        if (!IsFilterDigit(char(r[4 + i])))
            return "filter data not hexadecimal";
    if (r[4 + kDataChars] != 0)
        return "filter data not ended";
    if (getWord(r + 161) > kMostOffset)
        return "data offset above " + std::to_string(kMostOffset);
    // Ports count from 0, so with five port blocks 4 is the highest allowed. The word is unsigned,
    // which makes a lower bound needless.
    if (getWord(r + 163) >= blocks)
        return "receive port " + std::to_string(getWord(r + 163)) + " out of range";
    return {};
}

} // namespace

// The edit dialog and the file reader share this test, so data the dialog accepts is also accepted
// when it is read back from a file.
bool IsFilterDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == 'X' || c == 'x';
}

void InitialiseTable(FilterTable table, bool receivePortsToo) {
    for (int k = 0; k < kEntries; ++k) {
        Entry e = table.at(k);
        e.setReserved();
        e.setDeletesPending(0);
        e.setFileMark(1);
        e.setState(2);
        e.setOffset(kDefaultOffset);
        for (int j = 0; j < e.blocks(); ++j) {
            e.setSkip(j, 1);
            std::memset(e.mask(j), 0, 4);
            e.setDeleteValue(j, 0);
        }
        char text[kDataChars + 1];
        // Two digits of k and the fixed text make 28 characters: for k = 7 the destination is
        // "0755fd085500", then come source and type. The NUL written at index 28 is overwritten by
        // the first mask row.
        std::snprintf(text, sizeof text, "%02d55fd08550000000c005123DDDD", k);
        for (int r = 0; r < 8; ++r) {
            // Row r starts at 28 + 16 r, so row 3 is '3' and fifteen 'F' from index 76, and row 7
            // ends at 155, just before the closing NUL.
            char* row = text + 28 + 16 * r;
            row[0] = char('0' + r);
            std::memset(row + 1, 'F', 15);
        }
        text[kDataChars] = 0;
        std::memcpy(e.data(), text, kDataChars + 1);
        // Otherwise the receive port keeps whatever the block held before, so a caller passing
        // false must have put a valid value there.
        if (receivePortsToo)
            e.setReceivePort(1);
    }
}

bool WriteSpecialDbFile(HWND owner, FilterTable table, const std::string& path, const std::string& shownName) {
    const int blocks = table.blocks();
    const size_t recordBytes = RecordBytes(blocks);
    std::vector<uint8_t> records;
    uint8_t count = 0;
    for (int k = 0; k < kFileEntries; ++k) {
        Entry e = table.at(k);
        // Unmarked entries leave a gap, which is why each record carries its own index: the reader
        // puts it back into the same entry.
        if (e.fileMark() != 1)
            continue;
        // A record drops the entry's reserved bytes, deletes pending and file mark (7 bytes) and
        // gains the 2-byte index, hence 165 fixed bytes against 170.
        std::vector<uint8_t> r(recordBytes, 0);
        putWord(&r[0], uint16_t(k));
        putWord(&r[2], e.state());
        std::memcpy(&r[4], e.data(), kDataChars);
        r[4 + kDataChars] = 0;
        putWord(&r[161], e.offset());
        putWord(&r[163], e.receivePort());
        for (int j = 0; j < blocks; ++j) {
            uint8_t* b = &r[kFixedRecordBytes + size_t(kPortBlockBytes) * size_t(j)];
            putWord(b, e.skip(j));
            std::memcpy(b + 2, e.mask(j), 4);
            putWord(b + 6, e.deleteValue(j));
        }
        records.insert(records.end(), r.begin(), r.end());
        ++count;
    }
    // The new file is made beside the old one and renamed over it whole.
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the X's in the string itself, so `temporary` names the real file from here
    // on. Being in the same directory keeps the later rename within one file system.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        openBox(shownName);
        return false;
    }
    // mkstemp creates the file for its owner only. Taking over the old file's mode, or 0644 when
    // there is none, keeps a save from changing who can read the filters.
    struct stat old;
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // For failures while the descriptor is still open: it closes and removes the temporary file
    // before showing the box. The last step below has already called close and cleans up by
    // itself.
    auto fail = [&](const char* text) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fileBox(owner, text);
        return false;
    };
    if (count == 0)
        return fail("Failure on Write - Number of Records.");
    if (!writeAll(fd, kFileHeader, kHeaderBytes))
        return fail("Failure on Write - File Format.");
    if (!writeAll(fd, &count, 1))
        return fail("Failure on Write - Number of Records.");
    // fsync comes before the rename so that the content is on disk before the file takes over the
    // old name; otherwise a crash could leave an incomplete file there.
    if (!writeAll(fd, records.data(), records.size()) || ::fsync(fd) != 0)
        return fail("Failure File Write.");
    // The rename runs only if close succeeded, since close can still report a write error. Until
    // the rename the old file is untouched.
    if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        fileBox(owner, "Failure File Write.");
        return false;
    }
    return true;
}

bool ReadSpecialDbFile(HWND owner, FilterTable table, const std::string& path, const std::string& shownName,
                       uint32_t* loaded) {
    const int blocks = table.blocks();
    const size_t recordBytes = RecordBytes(blocks);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        openBox(shownName);
        return false;
    }
    // At most the largest file this table has, and one byte more to tell
    // a longer (another library's, or damaged) file.
    const size_t most = kHeaderBytes + 1 + recordBytes * kFileEntries + 1;
    // With five port blocks a record has 205 bytes, so the largest file is 34 + 19 * 205 = 3929
    // bytes and the buffer 3930.
    std::vector<uint8_t> file(most);
    const size_t size = std::fread(file.data(), 1, most, f);
    std::fclose(f);
    // Shows the specific box, if there is one, and then the general one about the header. A count
    // of zero gets the general box alone.
    auto header = [&](const char* first) {
        if (first)
            fileBox(owner, first);
        fileBox(owner, "Failure File Header - No. of Records.");
        return false;
    };
    // The size is tested first, so that both the header and the count byte after it were really
    // read.
    if (size < kHeaderBytes + 1 || std::memcmp(file.data(), kFileHeader, kHeaderBytes) != 0)
        return header("Failure on read - Incorrect File Format.");
    const size_t count = file[kHeaderBytes];
    if (count > kFileEntries)
        return header("Failure File Read - To Many Records.");
    if (count == 0)
        return header(nullptr);
    // The record size depends on the port blocks, so this also catches the other library's files:
    // one record takes 34 + 205 = 239 bytes with five blocks but 34 + 421 = 455 with 32.
    const size_t expected = kHeaderBytes + 1 + recordBytes * count;
    if (size < expected) {
        fileBox(owner, "Failure File Read.");
        return false;
    }
    if (size > expected) {
        fileBox(owner, "Failure on read - Incorrect File Format.");
        return false;
    }
    // All records are checked before the first is stored; in a single pass a fault in record 3
    // would leave records 1 and 2 in the table.
    for (size_t i = 0; i < count; ++i) {
        const std::string fault = recordFault(&file[kHeaderBytes + 1 + recordBytes * i], blocks);
        if (!fault.empty()) {
            fileBox(owner, "Failure File Read - Record " + std::to_string(i + 1) + ": " + fault + ".");
            return false;
        }
    }
    // Entries the file does not name keep their content. If two records have the same index, the
    // later one wins.
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = &file[kHeaderBytes + 1 + recordBytes * i];
        const int k = getWord(r);
        Entry e = table.at(k);
        std::memcpy(e.data(), r + 4, kDataChars);
        e.data()[kDataChars] = 0;
        e.setState(getWord(r + 2));
        e.setOffset(getWord(r + 161));
        e.setReceivePort(getWord(r + 163));
        e.setFileMark(1);
        e.setDeletesPending(0);
        e.setReserved();
        for (int j = 0; j < blocks; ++j) {
            const uint8_t* b = r + kFixedRecordBytes + size_t(kPortBlockBytes) * size_t(j);
            // The skip word in the file is not used: a loaded entry has all its port blocks in
            // effect, unlike a new table's, which start with skip 1.
            e.setSkip(j, 0);
            std::memcpy(e.mask(j), b + 2, 4);
            e.setDeleteValue(j, getWord(b + 6));
        }
        // Bits are only added, so the caller must clear `*loaded` beforehand. The index is at most
        // 19 and fits the 32 bits.
        if (loaded)
            *loaded |= 1u << k;
    }
    return true;
}

} // namespace sdb
