/*
 * Checks the resource functions and the script compiler. The lookup tests find strings, menus,
 * dialogs, accelerators and raw data by name or number and compare their bytes with expectations
 * built from small little-endian helpers; their fixture holds a wintest session. The compiler
 * tests write scripts into a temporary directory, run hubrc::compile on them and check either the
 * error text or the finished blob.
 */
#include <gtest/gtest.h>
#include <tempdir.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "rc.h"
#include "wintest.h"

namespace {

// Returns a copy, because the locked pointer must not be used after FreeResource. A resource that
// is not found gives an empty vector.
std::vector<uint8_t> bytesOf(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    HRSRC r = FindResource(instance, name, type);
    if (!r) return {};
    HGLOBAL h = LoadResource(instance, r);
    auto* p = static_cast<const uint8_t*>(LockResource(h));
    std::vector<uint8_t> out(p, p + SizeofResource(instance, r));
    UnlockResource(h);
    FreeResource(h);
    return out;
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
std::vector<uint8_t> sz(const char* s) { return std::vector<uint8_t>(s, s + strlen(s) + 1); }
// Low byte first: 301 is 0x012D and gives 2D 01. Bits above the sixteenth are dropped.
std::vector<uint8_t> w(unsigned v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
// Low word first, so 0x50020001 gives 01 00 02 50.
std::vector<uint8_t> l(unsigned long v) { return concat({w(v & 0xFFFF), w(v >> 16)}); }

class ResourceTest : public ::testing::Test {
protected:
    wintest::Session session;
};

TEST_F(ResourceTest, StringsLoadByNumberCutToTheBufferAndMissingOnesAreEmpty) {
    char buf[64] = "junk";
    EXPECT_EQ(LoadString(0, 1001, buf, sizeof buf), 20);
    EXPECT_STREQ(buf, "Can't create window.");
    EXPECT_EQ(LoadString(GetModuleHandle(nullptr), 1021, buf, sizeof buf), 14);
    EXPECT_STREQ(buf, "Out of memory.");
    EXPECT_EQ(LoadString(0, 1022, buf, sizeof buf), 17);
    EXPECT_STREQ(buf, "Tab\there \"quoted\"");
    EXPECT_EQ(LoadString(0, 1022, buf, 4), 3);
    EXPECT_STREQ(buf, "Tab");
    // Strings are stored in blocks of 16 numbers. 1001 and 1002 share the block from 992 to 1007,
    // so the block is found and the entry is empty.
    EXPECT_EQ(LoadString(0, 1002, buf, sizeof buf), 0);  // in a block, but absent
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadString(0, 0xF000, buf, sizeof buf), 0);  // no such block
    EXPECT_EQ(LoadString(0x1234, 1001, buf, sizeof buf), 0);
}

TEST_F(ResourceTest, NamesCompareWithoutCaseAndTheFirstOfTwoWins) {
    // Two header words, then the items: flags, number, text. A popup (0x10) has no number. The
    // 0x80 bit marks the last item of its menu, so 0x81 closes "&Mode" with a greyed "&Load" and
    // 0x80 closes the bar. Zero words with an empty text are the separator.
    std::vector<uint8_t> menu = concat({w(0), w(0), w(0x10), sz("&Mode"), w(0), w(301), sz("&Status"),
                                        w(0), w(0), {0}, w(0x81), w(302), sz("&Load"), w(0x80),
                                        w(303), sz("E&xit")});
    EXPECT_EQ(bytesOf(0, "olstatusmenu", RT_MENU), menu);
    EXPECT_EQ(bytesOf(0, "OLSTATUSMENU", RT_MENU), menu);
    EXPECT_EQ(FindResource(0, "OlStatusMenu", RT_MENU), FindResource(0, "olSTATUSmenu", RT_MENU));
    EXPECT_EQ(bytesOf(0, "Bridge_Status", RT_MENU),
              concat({w(0), w(0), w(0x80), w(1), sz("first")}));
    EXPECT_EQ(FindResource(0, "OlStatusMenu", RT_DIALOG), 0);  // wrong type
    EXPECT_EQ(FindResource(0, "NoSuchMenu", RT_MENU), 0);
}

TEST_F(ResourceTest, RcdataAndCustomTypesKeepTheirBytesExactly) {
    // The fields are packed without padding: 2 + 4 + 8 + 1 bytes put the second long at the odd
    // offset 15.
    std::vector<uint8_t> layout = concat({w(300), l(200), std::vector<uint8_t>(sz("Caption")), {3},
                                          l(0x50000000), w(0xFFFF)});
    EXPECT_EQ(bytesOf(0, MAKEINTRESOURCE(1408), RT_RCDATA), layout);
    EXPECT_EQ(bytesOf(0, "#1408", RT_RCDATA), layout);
    EXPECT_EQ(bytesOf(0, "dbmib", MAKEINTRESOURCE(1000)),
              (std::vector<uint8_t>{0, 1, 2, 0xFE, 0xFF, 0x0A, 0x0D}));
    std::vector<uint8_t> icon = bytesOf(0, "LOCK", RT_GROUP_ICON);
    ASSERT_GE(icon.size(), 8u);
    EXPECT_EQ(memcmp(icon.data(), "\x89PNG", 4), 0);
}

TEST_F(ResourceTest, DialogsAndAcceleratorsHaveTheirTemplateLayout) {
    // Style, control count, place and size, then empty menu, class and caption. The style lacks
    // the font bit 0x40, so no point size or face name follows before the one control.
    std::vector<uint8_t> waiting = concat({l(0x80400000), {1}, w(92), w(72), w(112), w(30), {0}, {0},
                                           {0}, w(0), w(10), w(112), w(8), w(1), l(0x50020001),
                                           {0x82}, sz("Enabling/Disabling Ports..."), {0}});
    EXPECT_EQ(bytesOf(0, "waiting", RT_DIALOG), waiting);
    std::vector<uint8_t> hist = bytesOf(0, "RMHISTCR", RT_DIALOG);
    ASSERT_GT(hist.size(), 20u);
    // Joined low byte first. The cast keeps the top byte, 0x80, from being shifted into the sign
    // bit of an int.
    EXPECT_EQ(hist[0] | hist[1] << 8 | hist[2] << 16 | static_cast<uint32_t>(hist[3]) << 24,
              0x80C800C0u);  // caption and font flags added
    EXPECT_EQ(hist[4], 4);
    std::string rest(hist.begin(), hist.end());
    // The length is given because the text holds NULs: 8 bytes of caption, 2 of point size and 6
    // of font name.
    EXPECT_NE(rest.find(std::string("History\0\x08\0Arial\0", 16)), std::string::npos);
    EXPECT_NE(rest.find(std::string("helvtext\0", 9)), std::string::npos);
    // The edit's style: child, visible, border, autoscroll, without the tab stop.
    EXPECT_NE(rest.find(std::string("\x65\x00\x80\x00\x80\x50\x81", 7)), std::string::npos);
    // An entry is a flag byte, a key word and a command word. 0x11 is Alt with a virtual key; 0x80
    // marks the last entry, whose key 3 is the character Ctrl+C gives.
    EXPECT_EQ(bytesOf(0, "accmibrec", RT_ACCELERATOR),
              concat({{0x11}, w('X'), w(303), {0x80}, w(3), w(304)}));
}

TEST_F(ResourceTest, LoadsShareOneBlockUntilTheLastFreeAndSurviveAllocationFailure) {
    HRSRC r = FindResource(0, MAKEINTRESOURCE(1408), RT_RCDATA);
    ASSERT_NE(r, 0);
    size_t before = hubwin::liveGlobalBlocks();
    HGLOBAL a = LoadResource(0, r);
    HGLOBAL b = LoadResource(0, r);
    EXPECT_EQ(a, b);
    EXPECT_EQ(hubwin::liveGlobalBlocks(), before + 1);
    // FALSE means success here: the load count drops from 2 to 1 and the block stays.
    EXPECT_FALSE(FreeResource(a));
    EXPECT_NE(GlobalSize(a), 0u);  // still loaded once
    EXPECT_FALSE(FreeResource(b));
    EXPECT_EQ(hubwin::liveGlobalBlocks(), before);
    EXPECT_TRUE(FreeResource(a));  // nothing left to free
    wintest::failNthAllocation(1);
    EXPECT_EQ(LoadResource(0, r), 0);
    HGLOBAL c = LoadResource(0, r);
    EXPECT_NE(c, 0);
    FreeResource(c);
}

TEST_F(ResourceTest, ResourcesAreFoundThroughAnotherModulesInstance) {
    HINSTANCE lib = LoadLibrary("HUBWINTESTMOD.DLL");
    ASSERT_GE(lib, 32);
    char buf[32];
    EXPECT_EQ(LoadString(lib, 1, buf, sizeof buf), 15);
    EXPECT_STREQ(buf, "from the module");
    EXPECT_EQ(LoadString(0, 1, buf, sizeof buf), 0);  // not the program's
    EXPECT_NE(FindResource(lib, "libmenu", RT_MENU), 0);
    EXPECT_EQ(FindResource(0, "libmenu", RT_MENU), 0);
    FreeLibrary(lib);
    EXPECT_EQ(LoadString(lib, 1, buf, sizeof buf), 0);  // a dead instance finds nothing
}

// ---- The compiler's refusals -------------------------------------------------

struct BadScript {
    const char* name;
    const char* text;
    const char* error;
};

void PrintTo(const BadScript& b, std::ostream* os) { *os << b.name; }

class CompilerRefuses : public ::testing::TestWithParam<BadScript> {};

TEST_P(CompilerRefuses, ABadScriptGetsAClearErrorWithItsLine) {
    const testkit::TempDir dir("hubrc-test");
    std::string path = dir.file("bad.rc");
    std::ofstream(path) << "// first line\n" << GetParam().text;
    hubrc::Result result;
    EXPECT_FALSE(hubrc::compile(path, {}, result));
    EXPECT_NE(result.error.find(GetParam().error), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("bad.rc:2:"), std::string::npos) << result.error;
}

// "not_png" names the script itself, a file that exists but is no PNG. 70000 is over 65535, the
// most a word holds.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CompilerRefuses,
    ::testing::Values(
        BadScript{"unknown_name", "x RCDATA BEGIN NOSUCH END", "unknown name NOSUCH"},
        BadScript{"open_string", "STRINGTABLE BEGIN 1, \"no end\nEND", "closing quote"},
        BadScript{"missing_file", "Lock ICON \"missing.png\"", "cannot open \"missing.png\""},
        BadScript{"not_png", "Lock ICON \"bad.rc\"", "is not a PNG file"},
        BadScript{"word_overflow", "x RCDATA BEGIN 70000 END", "does not fit a word"},
        BadScript{"twice", "STRINGTABLE BEGIN 5, \"a\" 5, \"b\" END", "defined twice"},
        BadScript{"stray_endif", "#endif\n", "#endif without #if"},
        BadScript{"unknown_control", "d DIALOG 0,0,1,1 BEGIN SLIDER 1, 0,0,1,1 END", "unknown control"},
        BadScript{"no_end", "m MENU BEGIN MENUITEM \"a\", 1", "expected END"},
        BadScript{"bad_number", "0 RCDATA BEGIN 1 END", "1 to 65535"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Compiler, DefinesConditionsAndIncludesSteerTheScript) {
    const testkit::TempDir dir("hubrc-test");
    const std::string d = dir.str();
    // The struct must be passed over while the defines before it are kept. NEXT becomes 16 + 1 =
    // 17.
    std::ofstream(d + "/ids.h") << "#define BASE 0x10\n#define NEXT (BASE + 1)\nstruct x { int y; };\n";
    // WIDE ends in L and takes four bytes, NEXT a word of two, and BYTE NEXT | 0x80 the single
    // byte 0x91: 7 in all. The false #if hides text that would not compile.
    std::ofstream(d + "/ok.rc") << "#include \"ids.h\"\n#ifdef BASE\n#define WIDE 1L\n#else\n"
                                   "#error no base\n#endif\n#if 0\ngarbage here\n#endif\n"
                                   "NEXT RCDATA BEGIN NEXT, WIDE, BYTE NEXT | 0x80 END\n";
    hubrc::Result result;
    ASSERT_TRUE(hubrc::compile(d + "/ok.rc", {}, result)) << result.error;
    // One entry: type 10, name 17, flags, size 7, then the bytes.
    std::vector<uint8_t> expect = concat({std::vector<uint8_t>{'H', 'R', 'S', '1'}, l(1), w(10), w(17),
                                          w(0x30), l(7), w(17), l(1), {0x91}});
    EXPECT_EQ(result.blob, expect);
    EXPECT_EQ(result.dependencies.size(), 2u);
    (void)!system(("rm -rf '" + d + "'").c_str());
}

}  // namespace
