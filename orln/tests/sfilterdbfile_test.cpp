// The special filter database's table and files, for both libraries'
// record sizes (ORLN five port blocks, 205-byte records; XEWVQM 32, 421):
// a new table's content, files written and read back byte for byte, and
// damaged, truncated and foreign files refused with their boxes and
// nothing in the table changed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sfilterdb.h"
#include "tempdir.h"
#include "wintest.h"

namespace {

using namespace sdb;

// A stream buffer iterator takes the bytes raw, without skipping white space. A file that cannot
// be opened gives an empty vector, so a wrong path shows up as a size mismatch and not as an error
// here.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a test reads it. An existing file is cut to nothing first.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Each test runs once for each library variant. The parameter supplies only the number of port
// blocks, and the record, entry and table sizes all follow from it.
class SpecialDbFile : public ::testing::TestWithParam<const SpecialDbVariant*> {
protected:
    int blocks() const { return GetParam()->portBlocks; }
    std::vector<uint8_t> newTable() const {
        std::vector<uint8_t> t(TableBytes(blocks()), 0);
        // With true the receive ports get their default too. With false they are kept, as the end
        // of the next test checks.
        InitialiseTable(FilterTable(t.data(), blocks()), true);
        return t;
    }
    // The view works on the vector's own memory, so edits through it land in t. The vector must
    // outlive the view and must not be resized while one is in use.
    FilterTable view(std::vector<uint8_t>& t) const { return FilterTable(t.data(), blocks()); }
    // A table whose entries differ from a new one's in every field a file
    // holds.
    std::vector<uint8_t> editedTable() const {
        std::vector<uint8_t> t = newTable();
        for (int k = 0; k < kEntries; ++k) {
            Entry e = FilterTable(t.data(), blocks()).at(k);
            e.setState(k % 2 ? 1 : 2);
            // The largest offset is 19 * 70 = 1330, below the limit of 1437 that the reader
            // enforces, so the edited entries still make a readable file.
            e.setOffset(uint16_t(k * 70));
            // The receive port counts from 0, so the remainder stays in 0 to blocks() - 1, the
            // range the reader accepts.
            e.setReceivePort(uint16_t(k % blocks()));
            // Puts the X at a different digit in each entry, so entries mixed up on the way to or
            // from the file would not compare equal. X passes as a digit in filter data.
            e.data()[k] = 'X';
            for (int j = 0; j < blocks(); ++j) {
                // Reading a file leaves every skip at 0. Any other value here would make the
                // whole-entry comparison after the read fail.
                e.setSkip(j, 0);
                // Moves one bit along with the block number: block 0 has 0x80, block 1 has 0x40,
                // and block 8 starts again at 0x80. Byte 3 holds the entry number, so both swapped
                // blocks and swapped entries are noticed.
                e.mask(j)[0] = uint8_t(0x80 >> (j % 8));
                e.mask(j)[3] = uint8_t(k);
                e.setDeleteValue(j, uint16_t(j % 3));
            }
        }
        return t;
    }

    wintest::Session session;
    // The fixture is built anew for each test, and so is its folder. The tests that count the
    // files left behind depend on that.
    testkit::TempDir dir{"sdbfile"};
};

TEST_P(SpecialDbFile, ANewTableHoldsTheDefaultFilters) {
    std::vector<uint8_t> t = newTable();
    // Twenty entries of 210 or 426 bytes, each five bytes more than the record the file holds for
    // it.
    ASSERT_EQ(t.size(), size_t(blocks() == 5 ? 4200 : 8520));
    // The first entry, one from the middle and the last, which a full file does not include.
    for (int k : {0, 7, 19}) {
        Entry e = view(t).at(k);
        char dst[3];
        std::snprintf(dst, sizeof dst, "%02d", k);
        // The text starts with the entry's own number in two digits, so entry 7 begins "0755fd".
        // The parts add up to 12 + 12 + 4 + 8 * 16 = 156 characters, and the terminator makes the
        // 157 bytes that a record stores.
        const std::string expected = std::string(dst) + "55fd085500" + "00000c005123" + "DDDD" +
                                     "0FFFFFFFFFFFFFFF1FFFFFFFFFFFFFFF2FFFFFFFFFFFFFFF3FFFFFFFFFFFFFFF"
                                     "4FFFFFFFFFFFFFFF5FFFFFFFFFFFFFFF6FFFFFFFFFFFFFFF7FFFFFFFFFFFFFFF";
        EXPECT_EQ(std::string(e.data()), expected);
        EXPECT_EQ(e.bytes()[0] | e.bytes()[1], 0);
        EXPECT_EQ(e.bytes()[2], 0xE5);
        EXPECT_EQ(e.fileMark(), 1);
        EXPECT_EQ(e.state(), 2);
        EXPECT_EQ(e.offset(), 22);
        EXPECT_EQ(e.receivePort(), 1);
        EXPECT_EQ(e.deletesPending(), 0);
        for (int j = 0; j < blocks(); ++j)
            EXPECT_EQ(e.skip(j), 1);
    }
    // Again before a re-read: the receive ports stay as they were.
    view(t).at(3).setReceivePort(4);
    InitialiseTable(view(t), false);
    EXPECT_EQ(view(t).at(3).receivePort(), 4);
}

TEST_P(SpecialDbFile, AFileIsWrittenAndReadBackByteForByte) {
    std::vector<uint8_t> t = editedTable();
    const std::string path = dir.file("all.flt");
    ASSERT_TRUE(WriteSpecialDbFile(0, view(t), path, "all.flt"));
    std::vector<uint8_t> file = readBytes(path);
    // All 19 entries carry the file mark: 33 + 1 + 19 records.
    ASSERT_EQ(file.size(), 34 + 19 * RecordBytes(blocks()));
    // The sizes worked out by hand: 34 + 19 * 205 = 3929 and 34 + 19 * 421 = 8033. They would
    // catch a RecordBytes that is wrong in both the writer and the check above.
    EXPECT_EQ(blocks() == 5 ? 3929u : 8033u, file.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 31), "Velmora Special Filter Database");
    EXPECT_EQ(file[31], 0x1A);
    EXPECT_EQ(file[32], 0x04);
    EXPECT_EQ(file[33], 19);
    // Record 5: its index, state, text, offset, receive port and blocks.
    const uint8_t* r = &file[34 + 5 * RecordBytes(blocks())];
    Entry e5 = view(t).at(5);
    // Two-byte numbers are stored low byte first, whatever the field.
    EXPECT_EQ(r[0] | r[1] << 8, 5);
    EXPECT_EQ(r[2] | r[3] << 8, e5.state());
    EXPECT_EQ(std::memcmp(r + 4, e5.data(), 157), 0);
    EXPECT_EQ(r[161] | r[162] << 8, e5.offset());
    EXPECT_EQ(r[163] | r[164] << 8, e5.receivePort());
    const int last = blocks() - 1;
    // Blocks follow the 165 fixed bytes at 8 bytes each, with the mask at offset 2 and the delete
    // value at offset 6. Checking the last block also proves the stride: for five blocks its mask
    // is at 165 + 32 + 2 = 199.
    EXPECT_EQ(std::memcmp(r + 165 + 8 * last + 2, e5.mask(last), 4), 0);
    EXPECT_EQ(r[165 + 8 * last + 6], e5.deleteValue(last));

    // Read into a new table: entries 0 to 18 as they were written, entry 19
    // untouched; written again, the same bytes.
    std::vector<uint8_t> back = newTable();
    uint32_t loaded = 0;
    ASSERT_TRUE(ReadSpecialDbFile(0, view(back), path, "all.flt", &loaded));
    // One bit for each entry loaded: bits 0 to 18 set and bit 19 clear.
    EXPECT_EQ(loaded, 0x7FFFFu);
    const size_t entry = EntryBytes(blocks());
    for (int k = 0; k < kFileEntries; ++k)
        EXPECT_EQ(std::memcmp(&back[entry * k], &t[entry * k], entry), 0) << "entry " << k;
    const std::vector<uint8_t> fresh = newTable();
    EXPECT_EQ(std::memcmp(&back[entry * 19], &fresh[entry * 19], entry), 0);
    const std::string again = dir.file("again.flt");
    ASSERT_TRUE(WriteSpecialDbFile(0, view(back), again, "again.flt"));
    EXPECT_EQ(readBytes(again), file);
    EXPECT_TRUE(wintest::boxes().empty());
    // Nothing but the file itself is left in the folder.
    size_t files = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // The two are all.flt and again.flt. A leftover working file would raise the count.
    EXPECT_EQ(files, 2u);
}

TEST_P(SpecialDbFile, AFileOfFilterThreeChangesOnlyEntryThreeAndSendsAllItsBlocks) {
    std::vector<uint8_t> source = editedTable();
    // The mark decides which entries are written, so only one record goes out. Its index field,
    // not its place in the file, says which entry it is read into.
    for (int k = 0; k < kEntries; ++k)
        view(source).at(k).setFileMark(k == 3);
    for (int j = 0; j < blocks(); ++j)
        view(source).at(3).setSkip(j, 1);  // written as they stand, read as 0
    const std::string path = dir.file("three.flt");
    ASSERT_TRUE(WriteSpecialDbFile(0, view(source), path, "three.flt"));
    EXPECT_EQ(readBytes(path).size(), 34 + RecordBytes(blocks()));
    std::vector<uint8_t> t = newTable();
    const std::vector<uint8_t> before = t;
    uint32_t loaded = 0;
    ASSERT_TRUE(ReadSpecialDbFile(0, view(t), path, "three.flt", &loaded));
    EXPECT_EQ(loaded, 1u << 3);
    const size_t entry = EntryBytes(blocks());
    for (int k = 0; k < kEntries; ++k)
        if (k != 3)
            EXPECT_EQ(std::memcmp(&t[entry * k], &before[entry * k], entry), 0) << "entry " << k;
    Entry e = view(t).at(3);
    EXPECT_EQ(std::string(e.data()), std::string(view(source).at(3).data()));
    // The source had every skip at 1, so the zeros come from the read and not from the file's
    // content.
    for (int j = 0; j < blocks(); ++j)
        EXPECT_EQ(e.skip(j), 0);
}

// A damaged, truncated or foreign file: its boxes, and not a byte of the
// table changed.
TEST_P(SpecialDbFile, DamagedTruncatedAndForeignFilesChangeNothing) {
    std::vector<uint8_t> good;
    {
        std::vector<uint8_t> t = editedTable();
        ASSERT_TRUE(WriteSpecialDbFile(0, view(t), dir.file("good.flt"), "good.flt"));
        good = readBytes(dir.file("good.flt"));
    }
    const size_t rec = RecordBytes(blocks());
    // This box closes every refusal made before the first record is reached. It comes alone for a
    // count of 0 and after a more exact box in the other cases.
    const std::string header = "Failure File Header - No. of Records.";
    const std::string format = "Failure on read - Incorrect File Format.";
    // Counts records from 0, while the boxes count from 1, so recordAt(f, 2) is "Record 3". The
    // pointer holds only until f is resized, so each case uses it at once.
    auto recordAt = [&](std::vector<uint8_t>& f, size_t i) { return &f[34 + rec * i]; };
    // The other library's file of the same records.
    std::vector<uint8_t> foreign;
    {
        // A foreign file has a valid header and count, so only its length gives it away. The
        // five-block reader expects 3929 bytes and finds 8033, too long; the other expects 8033
        // and finds 3929, too short. Hence the different boxes in the case below.
        const int otherBlocks = blocks() == 5 ? 32 : 5;
        std::vector<uint8_t> t(TableBytes(otherBlocks));
        InitialiseTable(FilterTable(t.data(), otherBlocks), true);
        ASSERT_TRUE(WriteSpecialDbFile(0, FilterTable(t.data(), otherBlocks), dir.file("other.flt"), "other.flt"));
        foreign = readBytes(dir.file("other.flt"));
    }
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        // The expected boxes in the order they are shown; the comparison is exact, so an extra box
        // fails the case too.
        std::vector<std::string> boxes;
    };
    // Most values sit just past a limit: 20 records where 19 fit, 0x059E = 1438 for the offset,
    // and a receive port equal to the block count. A high index byte of 1 over a low byte of 0
    // gives 256, which shows that both bytes are checked. Text position 156 is the terminator, so
    // a digit there leaves the data unended.
    const std::vector<Case> cases = {
        {"empty", [](auto& f) { f.clear(); }, {format, header}},
        {"another header", [](auto& f) { f[3] = 'X'; }, {format, header}},
        {"no count", [](auto& f) { f.resize(33); }, {format, header}},
        {"20 records", [](auto& f) { f[33] = 20; }, {"Failure File Read - To Many Records.", header}},
        {"no records", [](auto& f) { f[33] = 0; }, {header}},
        {"truncated", [](auto& f) { f.resize(f.size() - 1); }, {"Failure File Read."}},
        {"one record short", [&](auto& f) { f.resize(f.size() - rec); }, {"Failure File Read."}},
        {"longer", [](auto& f) { f.push_back(0); }, {format}},
        {"the other library's", [&](auto& f) { f = foreign; },
         {blocks() == 5 ? format : std::string("Failure File Read.")}},
        {"filter index 20", [&](auto& f) { recordAt(f, 2)[0] = 20; },
         {"Failure File Read - Record 3: filter index 20 out of range."}},
        {"filter index 300", [&](auto& f) { recordAt(f, 0)[1] = 1; },
         {"Failure File Read - Record 1: filter index 256 out of range."}},
        {"state 3", [&](auto& f) { recordAt(f, 4)[2] = 3; }, {"Failure File Read - Record 5: state not 1 or 2."}},
        {"data not hexadecimal", [&](auto& f) { recordAt(f, 1)[4 + 100] = 'G'; },
         {"Failure File Read - Record 2: filter data not hexadecimal."}},
        {"data not ended", [&](auto& f) { recordAt(f, 1)[4 + 156] = 'F'; },
         {"Failure File Read - Record 2: filter data not ended."}},
        {"offset 1438", [&](auto& f) { recordAt(f, 18)[161] = 0x9E, recordAt(f, 18)[162] = 0x05; },
         {"Failure File Read - Record 19: data offset above 1437."}},
        {"receive port without a block", [&](auto& f) { recordAt(f, 0)[163] = uint8_t(blocks()); },
         {"Failure File Read - Record 1: receive port " + std::to_string(blocks()) + " out of range."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case damages its own copy, so no damage carries over to the next.
        std::vector<uint8_t> file = good;
        c.damage(file);
        const std::string path = dir.file("bad.flt");
        writeBytes(path, file);
        std::vector<uint8_t> t = newTable();
        const std::vector<uint8_t> before = t;
        // Boxes pile up over the whole test; without this, a case would be compared with those of
        // the cases before it.
        wintest::clearBoxes();
        uint32_t loaded = 0;
        EXPECT_FALSE(ReadSpecialDbFile(0, view(t), path, "bad.flt", &loaded));
        EXPECT_EQ(loaded, 0u);
        // Several cases have their bad record behind good ones, for instance record 19 for the
        // offset. An unchanged table therefore shows that nothing is stored until all records have
        // passed.
        EXPECT_EQ(t, before);
        EXPECT_EQ(wintest::boxTexts(), c.boxes);
        for (const hubwin::RecordedBox& b : wintest::boxes())
            EXPECT_EQ(b.caption, kCaption);
    }
    // A file that is not there.
    wintest::clearBoxes();
    std::vector<uint8_t> t = newTable();
    // The load mask is optional and is left out here. The box shows the short name passed in, not
    // the full path.
    EXPECT_FALSE(ReadSpecialDbFile(0, view(t), dir.file("none.flt"), "none.flt"));
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Unable to open file - none.flt"});
}

TEST_P(SpecialDbFile, AFailedWriteLeavesTheOldFileAsItWas) {
    const std::string path = dir.file("kept.flt");
    writeBytes(path, {1, 2, 3});
    std::vector<uint8_t> t = newTable();
    // No filter marked for the file: such a file could not be read back.
    for (int k = 0; k < kEntries; ++k)
        view(t).at(k).setFileMark(0);
    EXPECT_FALSE(WriteSpecialDbFile(0, view(t), path, "kept.flt"));
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Failure on Write - Number of Records."});
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    // A folder that cannot take the new file.
    wintest::clearBoxes();
    // One marked entry gets the write past the check for an empty file, so that it fails on
    // opening instead.
    view(t).at(0).setFileMark(1);
    EXPECT_FALSE(WriteSpecialDbFile(0, view(t), dir.file("missing/kept.flt"), "kept.flt"));
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Unable to open file - kept.flt"});
    size_t files = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // Only kept.flt is there: neither failed write left a partial file or made the missing folder.
    EXPECT_EQ(files, 1u);
}

// The block count also picks the name that each variant's tests are listed under.
INSTANTIATE_TEST_SUITE_P(BothLibraries, SpecialDbFile, ::testing::Values(&kOrlnVariant, &kXewvqmVariant),
                         [](const auto& info) { return info.param->portBlocks == 5 ? "Orln" : "Xewvqm"; });

TEST(SpecialDbDialogChecks, AddressTextsAndHexTexts) {
    struct Case {
        const char* text;
        bool address;
        const char* digits;
    };
    // Six pairs of digits, with at most one separator between pairs: a dash, colon, semicolon or
    // space, mixed freely or left out. A doubled or leading separator, an odd digit count and
    // letters beyond F other than X are refused. The digits keep the case they were typed in.
    const Case cases[] = {
        {"00-40-0B-X1-22-XX", true, "00400BX122XX"},
        {"00400BX122XX", true, "00400BX122XX"},
        {"00:40:0b:x1:22:xx", true, "00400bx122xx"},
        {"00 40;0B-X1 22:XX", true, "00400BX122XX"},
        {"0040-0B-X1-22XX", true, "00400BX122XX"},
        {"00400BX122X", false, ""},
        {"00--40-0B-X1-22-XX", false, ""},
        {"00-40-0B-X1-22-GG", false, ""},
        {"-00-40-0B-X1-22-X", false, ""},
        {"00400BX122XXZZZZZ", true, "00400BX122XX"},  // after the sixth pair nothing is looked at
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsMacAddressText(c.text, std::strlen(c.text)), c.address);
        // The digits are compared only for texts that passed the check; the empty strings in the
        // other rows are not used.
        if (c.address)
            EXPECT_EQ(AddressDigits(c.text), c.digits);
    }
    // The length must be exactly 16, or 4 for the short form, and X counts as a digit in either
    // case.
    EXPECT_TRUE(IsHexText16("0123456789abcdeX", 16));
    EXPECT_FALSE(IsHexText16("0123456789abcdeX0", 17));
    EXPECT_FALSE(IsHexText16("0123456789abcdeG", 16));
    EXPECT_TRUE(IsHexText4("DDxx", 4));
    EXPECT_FALSE(IsHexText4("DDD", 3));
}

} // namespace
