/*
 * Tests the library's services that depend on files and settings: help viewers, the debug trace,
 * type texts, and the data folder with its end node list. Each test writes what it needs into its
 * own windows directory, calls the library, and then looks at the resulting windows, files or
 * texts. Settings and lists are reloaded after a change, because the library works from what it
 * last read. Help viewers are kept by base name, regardless of case, and stay open while a live
 * window uses them.
 */
#include <cstring>
#include <fstream>
#include <sstream>

#include "fixture.h"

namespace {

using handytest::HandyTest;

std::string readAll(const std::string& path) {
    // A file that does not exist reads as an empty string, which the trace test relies on before
    // tracing is on.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each topic begins with ".topic", its number and its title; the lines up to the next such line
// are its text.
const char kOrlnHelp[] =
    ".topic 100 Status window\n"
    "The status window shows the chassis.\n"
    ".topic 217 History control\n"
    "Sets the sampling of a history.\n";

TEST_F(HandyTest, HelpShowsTheTopicOfAnInstalledFileAndItsContentsForZero) {
    writeFile("help/orln.txt", kOrlnHelp);
    HWND w = window();
    HANDYSHOWHELP(w, 217, "orln");
    HWND viewer = handylib::helpViewer("ORLN");
    ASSERT_NE(viewer, 0);
    EXPECT_TRUE(IsWindowVisible(viewer));
    EXPECT_EQ(wintest::text(viewer), "orln Help");
    // The title is set above the text with an empty line between them.
    EXPECT_EQ(handylib::helpViewerText("orln"), "History control\n\nSets the sampling of a history.\n");

    HANDYSHOWHELP(w, -1, "Orln");  // the same viewer, now at the contents
    EXPECT_EQ(handylib::helpViewer("orln"), viewer);
    EXPECT_EQ(handylib::helpViewerText("orln"),
              "Contents\n\n100  Status window\n217  History control\n");

    // What the viewer's field holds, line by line.
    EXPECT_EQ(wintest::childText(viewer, 1),
              "Contents\r\n\r\n100  Status window\r\n217  History control\r\n");

    HANDYSHOWHELP(w, 5, "orln");
    // A match at position 0 means the text starts with this message; what follows it is left open.
    EXPECT_EQ(handylib::helpViewerText("orln").rfind("No help text is installed for topic 5", 0), 0u);
}

TEST_F(HandyTest, HelpSaysPlainlyWhenNoTextIsInstalled) {
    HWND w = window();
    HANDYSHOWHELP(w, 202, "rmon");
    ASSERT_NE(handylib::helpViewer("rmon"), 0);
    EXPECT_EQ(handylib::helpViewerText("rmon"),
              "No help text is installed for \"rmon\" (topic 202).");
    // A base name is never a path out of the help folder.
    writeFile("secret.txt", ".topic 1 Secret\nkey\n");
    HANDYSHOWHELP(w, 1, "../secret");
    EXPECT_EQ(handylib::helpViewerText("../secret").find("key"), std::string::npos);
}

TEST_F(HandyTest, HelpClosesWhenNoLiveWindowUsesItAndIgnoresNamesNeverOpened) {
    HWND a = window(), b = window(), stranger = window();
    HANDYSHOWHELP(a, 1, "kestrin");
    HANDYSHOWHELP(b, 2, "kestrin");
    HWND viewer = handylib::helpViewer("kestrin");
    ASSERT_NE(viewer, 0);

    // A close request for a name without a viewer must leave the other viewers alone.
    HANDYCLOSEHELP(stranger, "Loopmon");  // never opened: nothing happens
    HANDYCLOSEHELP(a, "KESTRIN");
    EXPECT_TRUE(IsWindow(viewer)) << "b still uses it";
    DestroyWindow(b);  // gone without closing its help
    // This caller never used the help, but its request makes the library look over the users
    // again. a has closed and b is destroyed, so the viewer goes.
    HANDYCLOSEHELP(stranger, "kestrin");
    EXPECT_FALSE(IsWindow(viewer));
    EXPECT_EQ(handylib::helpViewer("kestrin"), 0);

    // A viewer closed by the user is opened again on the next request.
    HANDYSHOWHELP(a, 1, "fero");
    DestroyWindow(handylib::helpViewer("fero"));
    HANDYSHOWHELP(a, 1, "fero");
    EXPECT_NE(handylib::helpViewer("fero"), 0);
    handylib::shutdown();
    EXPECT_EQ(handylib::helpViewer("fero"), 0);
}

TEST_F(HandyTest, TraceIsOffByDefaultAndWritesLinesToItsFileWhenOn) {
    std::string file = dir() + "/trace.log";
    EXPECT_FALSE(HANDYTRACEON(0, 0));
    HANDYTRACE("silent");
    setting("TraceFile", file.c_str());
    HANDYTRACE("still silent");
    // Naming a file does not switch tracing on, so nothing has been written yet.
    EXPECT_EQ(readAll(file), "");
    setting("Trace", "1");
    EXPECT_TRUE(HANDYTRACEON(0, 0));
    HANDYTRACE("wParam = 3, lParam = 10", "WM_COMMSETERROR:", 499, "k4alarm");
    // With the other arguments left at their defaults the module and place are empty and the line
    // is 0, which gives "(0) : " in front of the message.
    HANDYTRACE("ConvertData Failed");
    HANDYDEBUGTEXT("wPortNumToPoll = %u\r\n", 7u);
    // Debug text gets no line end of its own, unlike a trace line, so the expected file stops
    // right after the word.
    HANDYDEBUGTEXT("formatted before");
    EXPECT_EQ(readAll(file),
              "k4alarm(499) WM_COMMSETERROR:: wParam = 3, lParam = 10\n"
              "(0) : ConvertData Failed\n"
              "wPortNumToPoll = 7\r\n"
              "formatted before");
}

TEST_F(HandyTest, TypeTextsComeFromTheSitesTablesWithTheirFallbacks) {
    setting("1", "Ethernet 10BASE-T", "HandyLib.BoardTypes");
    // 65537 is 0x00010001, so this entry matches the full code. 0x00020001 has no entry of its own
    // and falls back to its low word, 1.
    setting("65537", "Dual port", "HandyLib.BoardTypes");
    setting("32", "DUNR", "HandyLib.DeviceTypes");
    setting("2", "Twisted pair", "HandyLib.PortTypes");
    EXPECT_STREQ(HANDYBOARDTYPETEXT(0x00010001), "Dual port");
    EXPECT_STREQ(HANDYBOARDTYPETEXT(0x00020001), "Ethernet 10BASE-T");  // by its low word
    EXPECT_STREQ(HANDYBOARDTYPETEXT(1), "Ethernet 10BASE-T");
    EXPECT_STREQ(HANDYBOARDTYPETEXT(77), "?");
    EXPECT_STREQ(HANDYDEVICETYPETEXT(32), "DUNR");
    // An unknown device gives an empty text, while an unknown board gives "?" and an unknown port
    // its number.
    EXPECT_STREQ(HANDYDEVICETYPETEXT(33), "");
    char buffer[64];
    uint32_t twisted = 2, unknown = 9;
    EXPECT_STREQ(HANDYFORMATTYPE(&twisted, buffer), "Twisted pair");
    EXPECT_STREQ(HANDYFORMATTYPE(&unknown, buffer), "Type 9");
}

TEST_F(HandyTest, PathsAndEndNodesLiveInTheDataFolder) {
    char directory[256], path[256];
    HANDYGETDIRECTORY(directory);
    EXPECT_EQ(std::string(directory), dir());
    EXPECT_EQ(std::string(HANDYMAKEPATH(path, directory, "src_add", "doc")), dir() + "/src_add.doc");
    EXPECT_STREQ(HANDYMAKEPATH(path, "", "enetaddr", "def"), "enetaddr.def");
    char small[8];
    // Eight bytes hold seven characters and the null, so the path is cut after "/data/s".
    EXPECT_STREQ(HANDYMAKEPATH(small, "/data", "src_add", "doc", sizeof small), "/data/s");

    EXPECT_FALSE(HANDYISENDNODE("08-00-2B-11-22-33"));  // no list: lines stay bare
    // The list has lower-case "2b" and the query upper-case, so the match must ignore case. The
    // line without an address must do no harm to the entry before it.
    writeFile("endnodes.txt", "08-00-2b-11-22-33  print server, room 4\nnot an address\n");
    handylib::reloadSettings();
    EXPECT_TRUE(HANDYISENDNODE("08-00-2B-11-22-33"));
    EXPECT_FALSE(HANDYISENDNODE("08-00-2B-11-22-34"));
    EXPECT_FALSE(HANDYISENDNODE("garbage"));

    HWND w = window();
    // Counted beforehand so that the next check proves exactly one new top-level window.
    size_t before = wintest::topLevelWindows().size();
    HANDYOPENENDNODE(w, "08-00-2B-11-22-33");
    ASSERT_EQ(wintest::topLevelWindows().size(), before + 1);
    HWND view = wintest::findTopLevel("HandyTextView");
    ASSERT_NE(view, 0);
    EXPECT_EQ(wintest::text(view), "End Node 08-00-2B-11-22-33");
}

}  // namespace
