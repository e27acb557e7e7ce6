// The special filter database against the simulated module: opened
// through the library's create function as the status window opens it
// (its parent, ports as numbers, the record read from its own banner, its
// community), the rows against what the hub serves, XEWVQM's port icons
// and help, an apply checked in the hub's PDU log, and filter files of
// 421-byte records saved and opened back (ORLN's are refused).
#include <commdlg.h>
#include <handylib.h>
#include <hubwin.h>
#include <title.h>
#include <winmenu.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tempdir.h"
#include "handylib/tests/dialog_steps.h"
#include "internal.h"
#include "status.h"
#include "xewvqmtest.h"

namespace xewtest {
namespace {

// The window's control ids and the "Filters" pop-up's commands.
constexpr int kIdEdit = 62, kIdHelp = 64, kIdOk = 66, kIdFilters = 67, kIdState = 85, kIdDestination = 95,
              kIdReceivePort = 115, kIdPortFirst = 120, kIdPortSecond = 125;
constexpr UINT kMenuOpen = 204, kMenuSaveAs = 206;

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The library's create function, internal to it (reached by its symbol):
// parent, port naming, the agent record, community.
using SpecialDbCreate = HWND (*)(HWND, WORD, const AgentAddress*, const char*);

class XewFilterDb : public XewTest {
protected:
    void TearDown() override {
        hubwin::clearRecordedOpenFileNames();
        hubwin::clearRecordedMenus();
        XewTest::TearDown();
    }
    SpecialDbCreate createFunction() {
        return internalFunction<SpecialDbCreate>(library, "_ZN6xewvqm21CreateSpecialDbWindowEttPK12AgentAddressPKc");
    }
    // As the status window opens it: owned by the status window's parent,
    // ports as numbers, the record its own banner holds; shown, and the
    // reads let run through.
    HWND open() {
        SpecialDbCreate create = createFunction();
        if (!create)
            return 0;
        const DWORD ip = kDeviceId;
        HWND banner = TITLECREATEDEVICE(library, host(), 0, 0, 0, 1, &ip, 0, kCommunity, "sysName");
        AgentAddress agent{};
        TITLEGETADDRESS(banner, &agent);
        HWND w = create(host(), 0, &agent, kCommunity);
        if (w)
            ShowWindow(w, SW_SHOW);
        settle(4, 500);
        return w;
    }
    std::string cell(HWND w, int id, int row) const { return wintest::childText(w, id + row); }
    void filtersMenu(HWND w, UINT choice) {
        hubwin::scriptMenuChoice(choice);
        wintest::command(w, kIdFilters);
        wintest::pumpUntilIdle();
    }
    testkit::TempDir dir{"xewfdb"};
};

TEST_F(XewFilterDb, OpensWithTheModulesCommunityItsIconsAndPortsAsNumbers) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    EXPECT_EQ(wintest::className(w), "XewCommonfiltdb1");
    EXPECT_EQ(wintest::text(w), "Special Filter Database - Untitled.flt");
    EXPECT_EQ(GetParent(w), host());
    EXPECT_EQ(GetWindowWord(w, 14), 0) << "ports as numbers";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // Filters 1, 2 and 5 in the first three rows, as the hub serves them.
    EXPECT_EQ(cell(w, kIdDestination, 0), "FF-FF-FF-FF-FF-FF");
    EXPECT_EQ(cell(w, kIdDestination, 1), "01-00-0C-CC-CC-CC");
    EXPECT_EQ(cell(w, kIdDestination, 2), "00-00-81-30-XX-XX");
    EXPECT_EQ(IsDlgButtonChecked(w, kIdState + 0), UINT(servedNumber("vlBridgeSdbEnetState", ".1") == 1));
    EXPECT_EQ(IsDlgButtonChecked(w, kIdState + 1), UINT(servedNumber("vlBridgeSdbEnetState", ".2") == 1));
    // Filter 1 at receive port 1 (shown as its number) goes to ports 2 to
    // 6 (7C): port 1 blocked, port 2 forwarded, in XEWVQM's own icons.
    EXPECT_EQ(GetWindowWord(GetDlgItem(w, kIdReceivePort), 4), MAKEWORD(1, 0));
    EXPECT_EQ(cell(w, kIdPortFirst, 0), "fdbblock");
    EXPECT_EQ(cell(w, kIdPortSecond, 0), "fdbforward");
    for (const char* icon : {"fdbplain", "fdbforward", "fdbblock"})
        EXPECT_TRUE(LoadIcon(library, icon)) << icon;
    // Read with the status window's community, never the default one.
    EXPECT_GE(countRequests(oidOf("vlBridgeSdbEnetFtrNo"), "GetNextRequest", kCommunity), 1u);
    EXPECT_GE(countRequests(oidOf("vlBridgeSdbEnetIOFtrNo"), "GetNextRequest", kCommunity), 1u);
    EXPECT_EQ(countRequests("", "", "tovask"), 0u);
    // Help at its topic of "xewvqm", closed with the window.
    wintest::command(w, kIdHelp);
    EXPECT_TRUE(handylib::helpViewer("xewvqm"));
    EXPECT_NE(handylib::helpViewerText("xewvqm").find("186"), std::string::npos);
    picture(w, "xewvqm-filterdb.png");
    DestroyWindow(w);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(handylib::helpViewer("xewvqm"));
}

// An apply goes to the device with the module's community: port 2 taken
// from filter 1's receive port 1 clears bit 6 of mask byte 0, the other
// bytes kept, the filter's state after its data.
TEST_F(XewFilterDb, AnApplyWritesTheChangedMaskWithTheModulesCommunity) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    wintest::command(w, kIdPortSecond + 0);
    EXPECT_EQ(cell(w, kIdPortSecond, 0), "fdbblock");
    wintest::command(w, kIdOk);
    settle(4, 500);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    EXPECT_NE(served("vlBridgeSdbEnetIOAllowedToGoTo", ".1.1").find("3C 00 00 00"), std::string::npos)
        << served("vlBridgeSdbEnetIOAllowedToGoTo", ".1.1");
    std::vector<std::string> filter1;
    for (const Pdu& p : requests()) {
        if (p.type != "SetRequest")
            continue;
        EXPECT_EQ(p.community, kCommunity);
        filter1.insert(filter1.end(), p.oids.begin(), p.oids.end());
    }
    const std::vector<std::string> first = {
        oidOf("vlBridgeSdbEnetFtrData", ".1"), oidOf("vlBridgeSdbEnetDataOffset", ".1"),
        oidOf("vlBridgeSdbEnetIOAllowedToGoTo", ".1.1"), oidOf("vlBridgeSdbEnetIOAllowedToGoTo", ".1.2"),
        oidOf("vlBridgeSdbEnetState", ".1")};
    ASSERT_GE(filter1.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(filter1.begin(), filter1.begin() + 5), first);
}

// Save As writes the header, the count and 19 records of 421 bytes (32
// port blocks each); Open takes the file back by its full path; ORLN's
// file of 205-byte records is no file of this window.
TEST_F(XewFilterDb, FilesHoldRecordsOf421BytesAndAnOrlnFileIsRefused) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    const std::string path = dir.file("module.flt");
    hubwin::scriptOpenFileName(path);
    filtersMenu(w, kMenuSaveAs);
    EXPECT_EQ(wintest::text(w), "Special Filter Database - module.flt");
    const std::vector<uint8_t> saved = readBytes(path);
    ASSERT_EQ(saved.size(), 33u + 1u + 19u * 421u);
    EXPECT_EQ(saved[33], 19);
    // Filter 1's record: its data, then receive port 1's block (skip 0,
    // mask 7C 00 00 00) among the 32.
    const std::string data1(saved.begin() + 34 + 4, saved.begin() + 34 + 160);
    EXPECT_EQ(data1.substr(0, 12), "FFFFFFFFFFFF");
    const size_t block1 = 34 + 165 + 8 * 1;
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + long(block1) + 2, saved.begin() + long(block1) + 6),
              (std::vector<uint8_t>{0x7C, 0, 0, 0}));

    // A changed state is undone by opening the file again.
    wintest::command(w, kIdState + 0);
    const bool changed = IsDlgButtonChecked(w, kIdState + 0);
    hubwin::scriptOpenFileName(path);
    filtersMenu(w, kMenuOpen);
    EXPECT_NE(bool(IsDlgButtonChecked(w, kIdState + 0)), changed);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();

    // ORLN's form of the same filters: the same header and count, records
    // of 205 bytes. Refused, and the window stays as it was.
    std::vector<uint8_t> orln(saved.begin(), saved.begin() + 34);
    for (int r = 0; r < 19; ++r) {
        const auto record = saved.begin() + 34 + 421 * r;
        orln.insert(orln.end(), record, record + 205);
    }
    const std::string orlnPath = dir.file("orln.flt");
    std::ofstream(orlnPath, std::ios::binary).write(reinterpret_cast<const char*>(orln.data()), long(orln.size()));
    wintest::command(w, kIdState + 0);
    const bool now = IsDlgButtonChecked(w, kIdState + 0);
    hubwin::scriptOpenFileName(orlnPath);
    filtersMenu(w, kMenuOpen);
    EXPECT_FALSE(wintest::boxes().empty());
    EXPECT_EQ(bool(IsDlgButtonChecked(w, kIdState + 0)), now);
    EXPECT_EQ(wintest::text(w), "Special Filter Database - module.flt");
    EXPECT_EQ(countRequests("", "SetRequest"), 0u) << "nothing went to the device";
}

// "Special Database..." of the status window opens the window owned by
// the status window's parent, for the module its banner names, read with
// its community.
TEST_F(XewFilterDb, TheStatusWindowsMenuOpensIt) {
    HWND status = openStatus();
    ASSERT_TRUE(status && IsWindow(status));
    settle(4);
    wintest::menuCommand(status, xewvqm::kStCmdSpecialDb);
    settle(4, 500);
    HWND w = wintest::findTopLevel("XewCommonfiltdb1");
    ASSERT_TRUE(w);
    EXPECT_EQ(GetParent(w), GetParent(status));
    EXPECT_TRUE(wintest::visible(w));
    EXPECT_EQ(GetWindowWord(w, 14), 0) << "ports as numbers";
    EXPECT_EQ(cell(w, kIdDestination, 0), "FF-FF-FF-FF-FF-FF");
    EXPECT_GE(countRequests(oidOf("vlBridgeSdbEnetFtrNo"), "GetNextRequest", kCommunity), 1u);
    EXPECT_EQ(countRequests("", "", "tovask"), 0u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// The edit dialog's Help opens its topic of "xewvqm"; Cancel closes it.
TEST_F(XewFilterDb, TheEditDialogsHelpIsTheModules) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    std::string shown;
    bool open = false;
    dialogsteps::whenIdle({dialogsteps::press(1025),
                           [&](HWND) {
                               open = handylib::helpViewer("xewvqm") != 0;
                               shown = handylib::helpViewerText("xewvqm");
                           },
                           dialogsteps::press(1027)});
    wintest::command(w, kIdEdit);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(open);
    EXPECT_NE(shown.find("200"), std::string::npos) << shown;
    EXPECT_FALSE(handylib::helpViewer("xewvqm")) << "Cancel closes the help";
    EXPECT_TRUE(wintest::exists(w));
}

// Short of memory for its state or its table, the window is not made and
// says so once with the library's own string; the next one opens.
TEST_F(XewFilterDb, AWindowWithoutItsBlocksIsNotMade) {
    SpecialDbCreate create = createFunction();
    ASSERT_TRUE(create);
    const DWORD ip = kDeviceId;
    HWND banner = TITLECREATEDEVICE(library, host(), 0, 0, 0, 1, &ip, 0, kCommunity, "sysName");
    AgentAddress agent{};
    TITLEGETADDRESS(banner, &agent);
    int refused = 0;
    for (int nth = 1; nth <= 4; ++nth) {
        SCOPED_TRACE(nth);
        wintest::clearBoxes();
        wintest::failNthAllocation(nth);
        HWND w = create(host(), 0, &agent, kCommunity);
        wintest::failNthAllocation(0);
        wintest::pumpUntilIdle();
        if (w) {
            DestroyWindow(w);
            continue;
        }
        EXPECT_EQ(wintest::findTopLevel("XewCommonfiltdb1"), HWND(0));
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Out of memory"});
        ++refused;
    }
    EXPECT_EQ(refused, 2);  // the state block and the table
    HWND w = create(host(), 0, &agent, kCommunity);
    EXPECT_TRUE(w && IsWindow(w));
}

} // namespace
} // namespace xewtest
