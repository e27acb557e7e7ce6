// Loading the source-address name file into a window's tree and looking
// names up: where the file is, what is read of it (any line, any length,
// any count), the memory it takes, and windows that load side by side.
#include <gtest/gtest.h>
#include <handylib.h>
#include <tempdir.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "srcnames.h"
#include "windows.h"
#include "wintest.h"

namespace {

using namespace kvar4;

// Byte offset in the window's extra bytes at which a load keeps the handle of its memory block. A
// zero word there means that the window has no names.
constexpr int kWord = 6;

// Spreads the low 24 bits of n over the last three bytes, so numbers below 2 to the 24th give
// different addresses: 3500 is 0DAC in hex and becomes 00-00-81-00-0D-AC.
std::string mac(uint32_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "00-00-81-%02X-%02X-%02X", (n >> 16) & 255, (n >> 8) & 255, n & 255);
    return text;
}
// The same address as mac gives for n, in bytes. The two must stay in step, since one writes the
// file and the other looks it up.
void macBytes(uint32_t n, BYTE (&out)[6]) {
    const BYTE bytes[6] = {0, 0, 0x81, BYTE(n >> 16), BYTE(n >> 8), BYTE(n)};
    std::memcpy(out, bytes, 6);
}

class SourceNames : public ::testing::Test {
protected:
    SourceNames() {
        // The variable is set before the settings are read again, and the destructor undoes both
        // in the same order, so one test's folder does not stay in force for the next.
        setenv("HUBDESK_WINDIR", dir.str().c_str(), 1);
        handylib::reloadSettings();
        WNDCLASS probe;
        // The fixture is built anew for each test while the class stays registered in the process,
        // so it is registered just the first time.
        if (!GetClassInfo(0, "SourceNamesTest", &probe)) {
            WNDCLASS wc{};
            wc.lpfnWndProc = DefWindowProc;
            // Room enough for the word at offset kWord.
            wc.cbWndExtra = 16;
            wc.lpszClassName = "SourceNamesTest";
            RegisterClass(&wc);
        }
    }
    ~SourceNames() override {
        // Also reaches windows whose load failed or whose names a test has freed already, so
        // freeing has to accept a zero word.
        for (HWND w : windows)
            FreeSourceAddressNames(w, kWord);
        unsetenv("HUBDESK_WINDIR");
        handylib::reloadSettings();
    }
    HWND window() {
        HWND w = CreateWindow("SourceNamesTest", "names", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        windows.push_back(w);
        return w;
    }
    // The name file, named by WIN.INI.
    std::string file(const std::string& text, const std::string& name = "names.txt") {
        const std::string path = dir.file(name);
        // Binary, so that line ends and NUL bytes reach the file as the test wrote them.
        std::ofstream(path, std::ios::binary) << text;
        WriteProfileString("Openview", "SrcAddrFileName", path.c_str());
        return path;
    }
    std::string nameOf(HWND w, const char* address) {
        BYTE bytes[6];
        if (HANDYPARSEMAC(address, bytes) == 0)
            return "(bad address)";
        LPCSTR n = FindSourceAddressName(w, bytes, kWord);
        // A null result means that the address is not in the tree. An entry without a name gives
        // an empty text instead, and the tests tell the two apart.
        return n ? n : "(none)";
    }

    testkit::TempDir dir{"k4names"};
    wintest::Session session;
    std::vector<HWND> windows;
};

TEST_F(SourceNames, TheFileOfWinIniGivesNamesAndEveryOtherAddressHasNone) {
    // Five of these lines count as entries: the two for the printer, the router, the hub and the
    // last one, which has neither a name nor a line end. The comment, the line that begins with a
    // blank and the empty line do not. Between address and name stand an equals sign with or
    // without blanks, or tabs.
    file("00-00-5E-00-01-02 = Printer 2\n"
         "08-00-2B-11-22-33\t\tEngineering Router\r\n"
         "# 00-00-81-00-00-01 a comment\n"
         " 00-00-81-00-00-02 begins with a blank\n"
         "\n"
         "00-00-5E-00-01-02 = Second name of the printer\n"
         "00-00-81-00-00-03=Hub\n"
         "00-00-81-00-00-04");
    HWND w = window();
    ASSERT_TRUE(LoadSourceAddressNames(w, kWord));
    EXPECT_NE(GetWindowWord(w, kWord), 0);
    // Both lines with the printer's address are counted, although a lookup reaches just the first.
    EXPECT_EQ(SourceAddressNameCount(w, kWord), 5u);
    EXPECT_EQ(nameOf(w, "00-00-5E-00-01-02"), "Printer 2") << "the first of equal addresses";
    EXPECT_EQ(nameOf(w, "08-00-2B-11-22-33"), "Engineering ") << "12 characters, without a DOS line end";
    EXPECT_EQ(nameOf(w, "00-00-81-00-00-03"), "Hub");
    EXPECT_EQ(nameOf(w, "00-00-81-00-00-04"), "") << "an address without a name at the end of the file";
    EXPECT_EQ(nameOf(w, "00-00-81-00-00-01"), "(none)");
    EXPECT_EQ(nameOf(w, "00-00-81-00-00-02"), "(none)");
    EXPECT_EQ(nameOf(w, "00-00-81-99-99-99"), "(none)");
}

TEST_F(SourceNames, WithoutTheKeyTheFileIsSrcAddDocInHandylibsDirectory) {
    char directory[256], path[256];
    HANDYGETDIRECTORY(directory, sizeof directory);
    HANDYMAKEPATH(path, directory, "src_add", "doc", sizeof path);
    HWND w = window();
    EXPECT_FALSE(LoadSourceAddressNames(w, kWord)) << "no file there yet";
    EXPECT_EQ(GetWindowWord(w, kWord), 0);
    std::ofstream(path) << "00-00-5E-00-01-02 Default file\n";
    // The same window loads after its failed attempt, so a failure leaves nothing behind in the
    // window that would stop a second try.
    ASSERT_TRUE(LoadSourceAddressNames(w, kWord));
    EXPECT_EQ(nameOf(w, "00-00-5E-00-01-02"), "Default file");
    // This file lies in HANDYLIB's folder and not under a path of the test's own, so it is removed
    // by hand.
    std::remove(path);
}

TEST_F(SourceNames, AnEmptyPathAMissingFileAndAnEmptyFile) {
    HWND w = window();
    WriteProfileString("Openview", "SrcAddrFileName", "");
    EXPECT_FALSE(LoadSourceAddressNames(w, kWord)) << "an empty path";
    WriteProfileString("Openview", "SrcAddrFileName", dir.file("missing.txt").c_str());
    EXPECT_FALSE(LoadSourceAddressNames(w, kWord));
    EXPECT_EQ(GetWindowWord(w, kWord), 0);
    EXPECT_EQ(nameOf(w, "00-00-5E-00-01-02"), "(none)") << "a window without names finds none";
    file("");
    ASSERT_TRUE(LoadSourceAddressNames(w, kWord)) << "an empty file loads";
    EXPECT_EQ(SourceAddressNameCount(w, kWord), 0u);
    EXPECT_EQ(nameOf(w, "00-00-00-00-00-00"), "(none)") << "the one node of an empty tree is no entry";
}

TEST_F(SourceNames, LongLinesAreReadToTheirLimitAndTheirRestIsNoLine) {
    // A 600-character line whose continuation past the limit begins with
    // an address, a line of NUL bytes, and a line after both.
    std::string longLine = "00-00-81-00-00-01 Long " + std::string(231, 'x');
    // Puts the address of the continuation exactly behind 254 characters, where a reader that took
    // the rest for a new line would find a valid entry.
    ASSERT_EQ(longLine.size(), 254u);
    longLine += "00-00-81-00-00-02 continuation" + std::string(300, 'y');
    // The length of 22 is given because the text holds a NUL, at which the plain constructor would
    // stop. The name ends there too, so the entry reads A.
    std::string text = longLine + "\n" + std::string("00-00-81-00-00-03 A\0B\n", 22) + "00-00-81-00-00-04 After\n";
    file(text);
    HWND w = window();
    ASSERT_TRUE(LoadSourceAddressNames(w, kWord));
    EXPECT_EQ(SourceAddressNameCount(w, kWord), 3u);
    EXPECT_EQ(nameOf(w, "00-00-81-00-00-01"), "Long xxxxxxx");
    EXPECT_EQ(nameOf(w, "00-00-81-00-00-02"), "(none)") << "the rest of a long line is not a line";
    EXPECT_EQ(nameOf(w, "00-00-81-00-00-03"), "A");
    EXPECT_EQ(nameOf(w, "00-00-81-00-00-04"), "After");
}

TEST_F(SourceNames, AFileLongerThanTheTreeLoadsWhatFitsAndShortOfMemoryTheTreeIsSmaller) {
    std::string text;
    // 500 lines more than the tree holds. Each name carries its number, which shows that the
    // entries kept are those from the start of the file.
    for (uint32_t n = 1; n <= 4000; ++n)
        text += mac(n) + " host " + std::to_string(n) + "\n";
    file(text);
    HWND w = window();
    ASSERT_TRUE(LoadSourceAddressNames(w, kWord));
    EXPECT_EQ(SourceAddressNameCount(w, kWord), kMostSourceNames);
    BYTE bytes[6];
    // The last address that fits, with the first one that does not looked up next.
    macBytes(kMostSourceNames, bytes);
    ASSERT_TRUE(FindSourceAddressName(w, bytes, kWord));
    EXPECT_STREQ(FindSourceAddressName(w, bytes, kWord), "host 3500");
    macBytes(kMostSourceNames + 1, bytes);
    EXPECT_EQ(FindSourceAddressName(w, bytes, kWord), nullptr);
    FreeSourceAddressNames(w, kWord);
    EXPECT_EQ(GetWindowWord(w, kWord), 0);

    // The first allocation fails: room for 500 fewer.
    wintest::failNthAllocation(1);
    ASSERT_TRUE(LoadSourceAddressNames(w, kWord));
    // One step smaller: 3500 less 500 leaves room for 3000 entries, and the load still succeeds.
    EXPECT_EQ(SourceAddressNameCount(w, kWord), kMostSourceNames - kSourceNamesStep);
    FreeSourceAddressNames(w, kWord);

    // No memory even for 500 nodes: no names, and no block.
    wintest::failNthAllocation(1, true);
    EXPECT_FALSE(LoadSourceAddressNames(w, kWord));
    // Ends the simulated shortage, so that later allocations succeed again.
    wintest::failNthAllocation(0);
    EXPECT_EQ(GetWindowWord(w, kWord), 0);
}

TEST_F(SourceNames, AShortFileKeepsOnlyTheRoomItNeeds) {
    file("00-00-5E-00-01-02 Printer\n00-00-5E-00-01-03 Scanner\n");
    HWND w = window();
    ASSERT_TRUE(LoadSourceAddressNames(w, kWord));
    // The window's word is the handle of the block, so its size can be asked for directly. Two
    // entries must leave it between 81 and 269 bytes.
    const DWORD size = GlobalSize(static_cast<HGLOBAL>(GetWindowWord(w, kWord)));
    EXPECT_LT(size, 27u * 10) << "the block shrinks to the entries read";
    EXPECT_GE(size, 27u * 3);
}

TEST_F(SourceNames, EachWindowsTreeKeepsItsOwnCount) {
    file("00-00-5E-00-01-02 Printer\n00-00-5E-00-01-03 Scanner\n", "first.txt");
    HWND first = window();
    ASSERT_TRUE(LoadSourceAddressNames(first, kWord));
    // WIN.INI now names the second file, while the first window's tree is already in memory.
    file("", "second.txt");
    HWND second = window();
    ASSERT_TRUE(LoadSourceAddressNames(second, kWord));
    EXPECT_EQ(nameOf(first, "00-00-5E-00-01-03"), "Scanner") << "a later empty load leaves the first tree alone";
    EXPECT_EQ(nameOf(second, "00-00-5E-00-01-03"), "(none)");
    // Freed while the second window is still loaded; the lookup after it must work on the second
    // window's own block.
    FreeSourceAddressNames(first, kWord);
    EXPECT_EQ(nameOf(second, "00-00-5E-00-01-02"), "(none)");
}

} // namespace
