// The special filter database window against the simulated module's
// bridge: opened through SPECIALDBCREATE from the status window as the
// bridge status window opens it, its rows checked against what the hub
// serves, every set of an apply checked in the hub's PDU log, the edit
// dialog's checks, filter files saved and opened back through PICKLIB,
// and the faults of a hostile or silent device. XEWVQM's variant of the
// same source runs on a twelve-port bridge of its own.
#include <commdlg.h>
#include <hubwin.h>
#include <title.h>
#include <winmenu.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "handylib/tests/dialog_steps.h"
#include "orlntest.h"
#include "sfilterdb.h"
#include "tempdir.h"

namespace {

using namespace orlntest;
using namespace sdb;

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class SpecialDbWindow : public OrlnTest {
protected:
    void TearDown() override {
        hubwin::clearRecordedOpenFileNames();
        hubwin::clearRecordedMenus();
        OrlnTest::TearDown();
    }
    // The window as the bridge status window opens it: flag 1, ports as
    // letters; shown, and the reads let run through.
    HWND open(WORD portNaming = 1) {
        status = openStatus();
        auto create = reinterpret_cast<hubplatform::SpecialDbCreate>(GetProcAddress(library, "SPECIALDBCREATE"));
        EXPECT_TRUE(create);
        if (!create)
            return 0;
        const DWORD ip = kDeviceId;
        HWND w = create(status, 1, &ip, portNaming);
        if (w)
            ShowWindow(w, SW_SHOW);
        settle();
        return w;
    }
    void settle(int rounds = 4) {
        for (int i = 0; i < rounds; ++i)
            advance(500);
    }
    std::string cell(HWND w, int id, int row) const { return wintest::childText(w, id + row); }
    bool rowShown(HWND w, int row) const { return wintest::visible(GetDlgItem(w, kIdSource + row)); }
    // The filter data the hub serves for filter n.
    std::string servedData(int n) const {
        std::string v = hub.value(oidOf("vlBridgeSdbEnetFtrData", "." + std::to_string(n)), kBridgeCommunity);
        const size_t q = v.find('"');
        return q == std::string::npos ? v : v.substr(q + 1, v.rfind('"') - q - 1);
    }
    static std::string pairsOf(const std::string& twelve) {
        std::string out;
        for (size_t i = 0; i < 12; i += 2)
            out += (i ? "-" : "") + twelve.substr(i, 2);
        return out;
    }
    // The sets the hub received of an object (dotted prefix), as
    // instance -> value, in order.
    std::vector<std::pair<std::string, std::string>> sets(const std::string& object) const {
        std::vector<std::pair<std::string, std::string>> out;
        const std::string prefix = oidOf(object) + ".";
        for (const Pdu& p : requests()) {
            if (p.type != "SetRequest")
                continue;
            EXPECT_EQ(p.community, kBridgeCommunity);
            for (const auto& [oid, value] : p.bindings)
                if (oid.rfind(prefix, 0) == 0)
                    out.emplace_back(oid.substr(prefix.size()), value);
        }
        return out;
    }
    static std::vector<std::string> instances(const std::vector<std::pair<std::string, std::string>>& s) {
        std::vector<std::string> out;
        for (const auto& [i, v] : s)
            out.push_back(i);
        return out;
    }
    size_t setCount() const {
        size_t n = 0;
        for (const Pdu& p : requests())
            n += p.type == "SetRequest";
        return n;
    }
    void clickRow(HWND w, int row) {
        wintest::send(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 85 + 30 * row));
        wintest::pumpUntilIdle();
    }
    // A command of the "Filters" pop-up, chosen as the user chooses it.
    void filtersMenu(HWND w, UINT choice) {
        hubwin::scriptMenuChoice(choice);
        wintest::command(w, kIdFilters);
        wintest::pumpUntilIdle();
    }

    HWND status = 0;
    testkit::TempDir dir{"sdbwin"};
};

TEST_F(SpecialDbWindow, ShowsTheFiltersTheBridgeHasAsItServesThem) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    EXPECT_EQ(wintest::className(w), "Commonfiltdb1");
    EXPECT_EQ(wintest::text(w), "Special Filter Database - Untitled.flt");
    EXPECT_EQ(GetParent(w), hostWindow);
    EXPECT_EQ(GetWindowWord(w, 10), 1);
    EXPECT_EQ(GetWindowWord(w, 12), 1);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // Filters 1, 2 and 5, in three rows; rows 3 and 4 stay hidden, and the
    // filter bar has nothing to scroll.
    const int filters[] = {1, 2, 5};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const std::string n = "." + std::to_string(filters[r]);
        const std::string data = servedData(filters[r]);
        ASSERT_EQ(data.size(), 156u);
        EXPECT_TRUE(rowShown(w, r));
        EXPECT_EQ(cell(w, kIdDestination, r), pairsOf(data.substr(0, 12)));
        EXPECT_EQ(cell(w, kIdSource, r), pairsOf(data.substr(12, 12)));
        EXPECT_EQ(cell(w, kIdType, r), data.substr(24, 4));
        char offset[8];
        std::snprintf(offset, sizeof offset, "%04d",
                      int(served(oidOf("vlBridgeSdbEnetDataOffset", n), 1)));
        EXPECT_EQ(cell(w, kIdOffset, r), offset);
        EXPECT_EQ(cell(w, kIdMaskRow, r), data.substr(28, 16));
        EXPECT_EQ(IsDlgButtonChecked(w, kIdState + r) != 0,
                  served(oidOf("vlBridgeSdbEnetState", n), 1) == 1);
        EXPECT_TRUE(IsDlgButtonChecked(w, kIdFileMark + r));
        // Receive port 1, shown as the letter A.
        EXPECT_EQ(GetWindowWord(GetDlgItem(w, kIdReceivePort + r), 4), MAKEWORD('A', 'A'));
    }
    EXPECT_FALSE(rowShown(w, 3));
    EXPECT_FALSE(rowShown(w, 4));
    int low = -1, high = -1;
    GetScrollRange(GetDlgItem(w, kIdFilterBar), SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
    // Filter 1 at receive port 1 lets frames go to ports 2, 3 and 4 (0x70):
    // port A blocked, B forwarded. Filter 5 has no row for port 1.
    EXPECT_EQ(cell(w, kIdPortFirst, 0), "sdbblock");
    EXPECT_EQ(cell(w, kIdPortSecond, 0), "sdbforward");
    EXPECT_EQ(cell(w, kIdPortFirst, 2), "");
    // The reads are complete: the commands work, row 0 is selected.
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdOk)));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdEdit)));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdClearPorts)));
    EXPECT_EQ(wintest::childText(w, kIdSelected), "01");
    // Everything of the bridge was read with the bridge's community.
    for (const Pdu& p : requests())
        for (const std::string& oid : p.oids)
            if (oid.rfind(oidOf("vlBridgeSdbEnet"), 0) == 0)
                EXPECT_EQ(p.community, kBridgeCommunity) << oid;
    // Scrolling the port columns: ports B and C of filter 1.
    wintest::send(w, WM_HSCROLL, SB_LINEDOWN, MAKELPARAM(0, GetDlgItem(w, kIdPortBar)));
    EXPECT_EQ(cell(w, kIdPortFirst, 0), "sdbforward");
    EXPECT_EQ(GetWindowWord(GetDlgItem(w, kIdPortFirst), 4), MAKEWORD('B', 'B'));
    // The poll of the port count goes on and leaves the columns where they are.
    settle(4);
    EXPECT_EQ(GetScrollPos(GetDlgItem(w, kIdPortBar), SB_CTL), 1);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(SpecialDbWindow, RowsSelectAndReceivePortsCycle) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    clickRow(w, 2);
    EXPECT_EQ(wintest::childText(w, kIdSelected), "05");  // filter 5 is the third row
    clickRow(w, 2);
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kIdEdit)));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kIdClearPorts)));
    EXPECT_FALSE(wintest::visible(GetDlgItem(w, kIdSelected)));
    // Receive port on the four-port bridge: 1, 2, 3, 4, 0 (any), 1.
    const WORD labels[] = {MAKEWORD('B', 'B'), MAKEWORD('C', 'C'), MAKEWORD('D', 'D'), 255, MAKEWORD('A', 'A')};
    for (WORD label : labels) {
        wintest::command(w, kIdReceivePort + 1);
        EXPECT_EQ(GetWindowWord(GetDlgItem(w, kIdReceivePort + 1), 4), label);
    }
    // Cancel now asks first; No keeps the window.
    wintest::answerNextBox(IDNO);
    wintest::command(w, kIdCancel);
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Changes have been made, Cancel them?"});
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(SpecialDbWindow, CancelWithoutChangesClosesAtOnce) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    wintest::command(w, kIdCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(wintest::boxes().empty());
}

// OK sends exactly the filters the bridge has (1, 2 and 5), each in its
// order (state, data, offset), the masks of the port rows it has, and
// reads them back.
TEST_F(SpecialDbWindow, ApplySendsTheListedFiltersAndReadsThemBack) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    ASSERT_EQ(setCount(), 0u);
    wintest::command(w, kIdState + 1);      // filter 2 enabled
    wintest::command(w, kIdPortFirst + 0);  // filter 1 forwards to port A too
    clickRow(w, 0);
    clickRow(w, 2);
    wintest::command(w, kIdClearPorts);     // filter 5: its port rows go
    wintest::command(w, kIdOk);
    settle(4);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    EXPECT_EQ(instances(sets("vlBridgeSdbEnetState")), (std::vector<std::string>{"1", "2", "5"}));
    EXPECT_EQ(instances(sets("vlBridgeSdbEnetFtrData")), (std::vector<std::string>{"1", "2", "5"}));
    EXPECT_EQ(instances(sets("vlBridgeSdbEnetDataOffset")), (std::vector<std::string>{"1", "2", "5"}));
    EXPECT_EQ(instances(sets("vlBridgeSdbEnetIOAllowedToGoTo")), (std::vector<std::string>{"1.1", "1.2", "2.3"}));
    EXPECT_EQ(instances(sets("vlBridgeSdbEnetIODelEntry")), (std::vector<std::string>{"5.0", "5.4"}));
    // Each filter's sets in the order of its sends: state, data, offset.
    std::vector<std::string> order;
    for (const Pdu& p : requests())
        if (p.type == "SetRequest")
            for (const std::string& oid : p.oids)
                order.push_back(oid);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], oidOf("vlBridgeSdbEnetState", ".1"));
    EXPECT_EQ(order[1], oidOf("vlBridgeSdbEnetFtrData", ".1"));
    EXPECT_EQ(order[2], oidOf("vlBridgeSdbEnetDataOffset", ".1"));
    // The device follows.
    EXPECT_EQ(served(oidOf("vlBridgeSdbEnetState", ".2"), 1), 1);
    EXPECT_NE(hub.value(oidOf("vlBridgeSdbEnetIOAllowedToGoTo", ".1.1"), kBridgeCommunity).find("F0 00 00 00"),
              std::string::npos);
    const std::string rows = hub.walk(oidOf("vlBridgeSdbEnetIOAllowedToGoTo"), kBridgeCommunity);
    EXPECT_NE(rows.find(oidOf("vlBridgeSdbEnetIOAllowedToGoTo", ".1.1 ")), std::string::npos) << rows;
    EXPECT_EQ(rows.find(oidOf("vlBridgeSdbEnetIOAllowedToGoTo", ".5.0 ")), std::string::npos) << rows;
    EXPECT_EQ(rows.find(oidOf("vlBridgeSdbEnetIOAllowedToGoTo", ".5.4 ")), std::string::npos) << rows;
    // The window read it all again: filter 2 enabled, filter 1's port A
    // forwarded, filter 5 without port rows.
    EXPECT_TRUE(IsDlgButtonChecked(w, kIdState + 1));
    EXPECT_EQ(cell(w, kIdPortFirst, 0), "sdbforward");
    EXPECT_EQ(cell(w, kIdPortFirst, 2), "");
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdOk)));
    // Nothing changed since the read: Cancel closes without a question.
    wintest::command(w, kIdCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(SpecialDbWindow, ARefusedSetIsToldOnceAnApply) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    ASSERT_NE(hub.control("refuse " + oidOf("vlBridgeSdbEnetFtrData")).find("ok"), std::string::npos);
    wintest::command(w, kIdOk);
    settle(4);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdOk)));
    wintest::command(w, kIdOk);
    settle(4);
    EXPECT_EQ(wintest::boxes().size(), 2u);
}

// The edit dialog: a destination with separators is stored as its twelve
// digits (and said to be cut), a wrong offset keeps the dialog open, and
// Clear followed by Cancel leaves the filter as it was.
TEST_F(SpecialDbWindow, TheEditDialogChecksEveryFieldBeforeItStores) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    const std::string before = cell(w, kIdDestination, 0);
    using dialogsteps::press;
    auto type = [](int id, const char* text) {
        return [id, text](HWND box) { SetDlgItemText(box, id, text); };
    };
    // Clear, then Cancel.
    dialogsteps::whenIdle({press(1024), press(1027)});
    wintest::command(w, kIdEdit);
    wintest::pumpUntilIdle();
    EXPECT_EQ(cell(w, kIdDestination, 0), before);
    EXPECT_EQ(cell(w, kIdOffset, 0), "0022");
    // Offsets 22 and 1438 refused, then 0014 and the new destination taken.
    dialogsteps::whenIdle({type(1015, "22"), press(1026), type(1015, "1438"), press(1026), type(1015, "0014"),
                           type(1013, "00-40-0B-X1-22-XX"), type(1020, "0123456789ABCDEF"), press(1026)});
    wintest::command(w, kIdEdit);
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::boxTexts(),
              (std::vector<std::string>{"Invalid Data Offset Format", "Invalid Data Offset, Value > 1437. ",
                                        "Destination Address truncated to 12 characters."}));
    EXPECT_EQ(cell(w, kIdDestination, 0), "00-40-0B-X1-22-XX");
    EXPECT_EQ(cell(w, kIdOffset, 0), "0014");
    // Mask row 4 (bytes 33 to 40) shows the new text.
    wintest::send(w, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(4, GetDlgItem(w, kIdMaskBar)));
    EXPECT_EQ(cell(w, kIdMaskRow, 0), "0123456789ABCDEF");
    // A bad mask row and a bad type are named.
    wintest::clearBoxes();
    dialogsteps::whenIdle({type(1017, "0123"), press(1026), type(1017, "0123456789abcdef"), type(1014, "DDG1"),
                           press(1026), press(1027)});
    wintest::command(w, kIdEdit);
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Invalid Data Mask Format, Bytes(8-16)",
                                                            "Invalid Data Type Format"}));
    // The edit is sent at the next OK.
    wintest::command(w, kIdOk);
    settle(4);
    EXPECT_EQ(servedData(1).substr(0, 12), "00400BX122XX");
    EXPECT_EQ(served(oidOf("vlBridgeSdbEnetDataOffset", ".1"), 1), 14);
}

// Save As writes the filters to the file chosen, Open reads it back into
// the table, Save writes the same bytes again; a damaged file changes
// nothing.
TEST_F(SpecialDbWindow, FiltersAreSavedToAFileAndOpenedBack) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    const std::string path = dir.file("bridge.flt");
    hubwin::scriptOpenFileName(path);
    filtersMenu(w, kMenuSaveAs);
    ASSERT_FALSE(hubwin::recordedMenus().empty());
    const hubwin::RecordedMenu& menu = hubwin::recordedMenus().back();
    ASSERT_EQ(menu.items, (std::vector<std::string>{"Open...", "Save", "Save As.."}));
    EXPECT_TRUE(menu.states[1] & MF_GRAYED);
    EXPECT_EQ(wintest::text(w), "Special Filter Database - bridge.flt");
    const std::vector<uint8_t> saved = readBytes(path);
    // Every entry of 0 to 18 carries the file mark.
    ASSERT_EQ(saved.size(), 3929u);
    // Filter 2's record holds what the device serves.
    const std::string data2 = servedData(2);
    EXPECT_EQ(std::string(saved.begin() + 34 + 205 + 4, saved.begin() + 34 + 205 + 160), data2);

    // Edit the table, then open the file: the table is as saved.
    wintest::command(w, kIdState + 0);
    const bool changed = IsDlgButtonChecked(w, kIdState + 0);
    hubwin::scriptOpenFileName(path);
    filtersMenu(w, kMenuOpen);
    EXPECT_NE(bool(IsDlgButtonChecked(w, kIdState + 0)), changed);
    EXPECT_EQ(wintest::text(w), "Special Filter Database - bridge.flt");
    EXPECT_FALSE(hubwin::recordedMenus().back().states[1] & MF_GRAYED);
    // The file lists every filter it holds: 19 rows to scroll.
    int low = -1, high = -1;
    GetScrollRange(GetDlgItem(w, kIdFilterBar), SB_CTL, &low, &high);
    EXPECT_EQ(high, 14);
    // Paging: the last five of the 19 at most, the selected row keeps its
    // place and its filter's number.
    clickRow(w, 2);
    for (int i = 0; i < 3; ++i)
        wintest::send(w, WM_VSCROLL, SB_PAGEDOWN, MAKELPARAM(0, GetDlgItem(w, kIdFilterBar)));
    EXPECT_EQ(GetScrollPos(GetDlgItem(w, kIdFilterBar), SB_CTL), 14);
    EXPECT_EQ(wintest::childText(w, kIdSelected), "17");
    EXPECT_EQ(cell(w, kIdDestination, 4), "18-55-fd-08-55-00");  // entry 18's new-table filter
    wintest::send(w, WM_VSCROLL, SB_TOP, MAKELPARAM(0, GetDlgItem(w, kIdFilterBar)));
    EXPECT_EQ(wintest::childText(w, kIdSelected), "03");
    // Save writes the same bytes back, to the same full path: all but the
    // skip flags, which a loaded filter has 0 (its blocks are all sent).
    std::filesystem::remove(path);
    filtersMenu(w, kMenuSave);
    auto withoutSkips = [](std::vector<uint8_t> f) {
        for (size_t r = 0; r < 19 && 34 + 205 * (r + 1) <= f.size(); ++r)
            for (size_t j = 0; j < 5; ++j)
                f[34 + 205 * r + 165 + 8 * j] = f[34 + 205 * r + 166 + 8 * j] = 0;
        return f;
    };
    const std::vector<uint8_t> again = readBytes(path);
    ASSERT_EQ(again.size(), saved.size());
    EXPECT_EQ(withoutSkips(again), withoutSkips(saved));
    EXPECT_NE(again, saved);  // filter 5's block 1 was skipped: now it is not

    // A damaged file: its box, and the window as it was.
    const std::string bad = dir.file("bad.flt");
    std::vector<uint8_t> damaged = saved;
    damaged[33] = 20;
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), damaged.size());
    wintest::command(w, kIdState + 0);
    const bool now = IsDlgButtonChecked(w, kIdState + 0);
    hubwin::scriptOpenFileName(bad);
    filtersMenu(w, kMenuOpen);
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Failure File Read - To Many Records.",
                                                            "Failure File Header - No. of Records."}));
    EXPECT_EQ(bool(IsDlgButtonChecked(w, kIdState + 0)), now);
    EXPECT_EQ(wintest::text(w), "Special Filter Database - bridge.flt");
    // Nothing went to the device.
    EXPECT_EQ(setCount(), 0u);
}

// A bridge without a special filter database: both walks end at once,
// no rows, and OK sends nothing and reads again.
class SpecialDbWithoutFilters : public SpecialDbWindow {
protected:
    void SetUp() override {
        std::ifstream in(scenarioDir() + "orln.scenario");
        std::string whole, line;
        while (std::getline(in, line))
            if (line.rfind("sdb", 0) != 0)
                whole += (line.rfind("include file=", 0) == 0 ? "include file=" + scenarioDir() + line.substr(13)
                                                              : line) + "\n";
        startHost({}, whole);
    }
};

TEST_F(SpecialDbWithoutFilters, NoRowsAndApplySendsNothing) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    // The count poll names objects the bridge does not have: told once,
    // however often it is polled.
    settle(4);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Device not responding."});
    wintest::clearBoxes();
    EXPECT_FALSE(rowShown(w, 0));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdOk)));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kIdEdit)));
    wintest::command(w, kIdOk);
    settle(4);
    EXPECT_EQ(setCount(), 0u);
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdOk)));
    EXPECT_TRUE(wintest::boxes().empty());
}

// A hostile device: a count of 500, filters 0 and 99, a port row at
// receive port 7 and one of filter 20; nothing is stored outside the
// table, and an apply still sends filters 1, 2 and 5 only.
TEST_F(SpecialDbWindow, AHostileDeviceWritesNothingOutsideTheTable) {
    ASSERT_NE(hub.control("hostile on").find("ok"), std::string::npos);
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    EXPECT_TRUE(rowShown(w, 2));
    EXPECT_FALSE(rowShown(w, 3));
    EXPECT_EQ(cell(w, kIdPortSecond, 0), "sdbforward");  // filter 1's port 1 row as served, not the row at 7
    wintest::command(w, kIdOk);
    settle(4);
    EXPECT_EQ(instances(sets("vlBridgeSdbEnetState")), (std::vector<std::string>{"1", "2", "5"}));
    EXPECT_TRUE(IsWindow(w));
}

// A filter table that does not answer: "Device not responding." once,
// and the commands stay off, so no half-read table can be applied, until
// the table answers again and is read whole.
TEST_F(SpecialDbWindow, AReadThatFailsIsNeverAppliedAndIsTriedAgain) {
    const testkit::NoRetries quick;
    wintest::setSocketPatience(50);
    ASSERT_NE(hub.control("ignore " + oidOf("vlBridgeSdbEnetTable")).find("ok"), std::string::npos);
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    for (int i = 0; i < 10 && wintest::boxes().empty(); ++i)
        advance(2000);
    settle(8);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Device not responding."});
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kIdOk)));
    EXPECT_FALSE(rowShown(w, 0));
    EXPECT_EQ(setCount(), 0u);
    EXPECT_TRUE(IsWindow(w));
    // The table answers again: it is read afresh, and the window works.
    ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
    for (int i = 0; i < 10 && !wintest::enabled(GetDlgItem(w, kIdOk)); ++i)
        advance(2000);
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdOk)));
    EXPECT_TRUE(rowShown(w, 2));
    EXPECT_EQ(wintest::boxes().size(), 1u);
    wintest::restoreSocketPatience();
}

// Short of memory for its state or its table, the window is not made,
// says so once and leaves nothing behind; the status window stays.
TEST_F(SpecialDbWindow, AWindowWithoutItsBlocksIsNotMade) {
    status = openStatus();
    auto create = reinterpret_cast<hubplatform::SpecialDbCreate>(GetProcAddress(library, "SPECIALDBCREATE"));
    ASSERT_TRUE(create);
    const DWORD ip = kDeviceId;
    int refused = 0;
    for (int nth = 1; nth <= 4; ++nth) {
        SCOPED_TRACE(nth);
        wintest::clearBoxes();
        wintest::failNthAllocation(nth);
        HWND w = create(status, 1, &ip, 1);
        wintest::failNthAllocation(0);
        wintest::pumpUntilIdle();
        if (w) {
            DestroyWindow(w);
            continue;
        }
        EXPECT_EQ(wintest::findTopLevel("Commonfiltdb1"), HWND(0));
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Out of memory"});
        ++refused;
    }
    EXPECT_EQ(refused, 2);  // the state block and the table
    EXPECT_TRUE(IsWindow(status));
    HWND w = create(status, 1, &ip, 1);
    EXPECT_TRUE(w && IsWindow(w));
}

// Every text of the edit dialog shows whole.
TEST_F(SpecialDbWindow, TheEditDialogsTextsFit) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    bool seen = false;
    dialogsteps::whenIdle({[&seen](HWND box) {
                               seen = wintest::text(box) == "Special Database Filter";
                               for (const hubwin::OverflowingText& o : hubwin::overflowingTexts(box))
                                   ADD_FAILURE() << o.text << " needs " << o.width << " of " << o.roomWidth;
                           },
                           dialogsteps::press(1027)});
    wintest::command(w, kIdEdit);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(seen);
}

TEST_F(SpecialDbWindow, Picture) {
    HWND w = open();
    ASSERT_TRUE(w && IsWindow(w));
    clickRow(w, 1);
    picture(w, "orln-filterdb.png");
}

// ---- XEWVQM's variant of the same source ---------------------------------------
// Registered here as XEWVQM registers it, with ORLN's dialog and menu in
// place of XEWVQM's own, on a bridge of twelve ports that answers the
// default community.
LRESULT CALLBACK xewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SpecialDbWindowProc(kXewvqmVariant, hwnd, msg, wParam, lParam);
}

class XewSpecialDbWindow : public SpecialDbWindow {
protected:
    // A bridge of `ports` ports (12 unless a test's fixture says), with the
    // scenario's extra port rows `rows`.
    virtual int ports() const { return 12; }
    virtual std::string rows() const { return {}; }
    void SetUp() override {
        const std::string data = std::string("FFFFFFFFFFFF0000810000AA0806") + std::string(128, 'X');
        startHost({}, "device kind=bridge families=mib2,bridge\n"
                      "system descr=\"Velmora Ethernet/WAN module\" name=xew-bridge\n"
                      "community name=public access=read groups=all\n"
                      "community name=private access=write groups=all\n"
                      "community name=tovask access=write groups=mib2,bridge\n"
                      "bridge address=00-00-81-30-00-02 ports=" + std::to_string(ports()) + "\n"
                      "sdb total=2\n"
                      "sdbfilter number=1 state=1 offset=22 data=" + data + "\n"
                      "sdbfilter number=3 state=2 offset=0 data=" + data + "\n"
                      "sdbport filter=1 port=1 allowed=FF-00-00-00\n"
                      "sdbport filter=1 port=11 allowed=00-F0-00-00\n"
                      "sdbport filter=3 port=0 allowed=00-00-00-01\n" + rows());
        WNDCLASS wc{};
        wc.lpfnWndProc = xewProc;
        wc.cbWndExtra = kXewvqmVariant.extraBytes;
        wc.hInstance = library;
        wc.lpszClassName = kXewvqmVariant.className;
        ASSERT_TRUE(RegisterClass(&wc));
    }
    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            if (wintest::exists(w))
                DestroyWindow(w);
        wintest::pumpUntilIdle();
        UnregisterClass(kXewvqmVariant.className, library);
        SpecialDbWindow::TearDown();
    }
    HWND openXew() {
        if (!hostWindow)
            hostWindow = CreateWindow("static", "xewvqm", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr),
                                      nullptr);
        // The record the bridge status window reads from its own banner.
        const DWORD ip = kDeviceId;
        HWND banner = TITLECREATEDEVICE(library, hostWindow, 0, 0, 0, 1, &ip, 0, "tovask", "sysName");
        AgentAddress agent{};
        TITLEGETADDRESS(banner, &agent);
        HWND w = XewSpecialDbCreate(library, hostWindow, 0, &agent);
        if (w)
            ShowWindow(w, SW_SHOW);
        settle();
        return w;
    }
};

TEST_F(XewSpecialDbWindow, ThirtyTwoPortBlocksAllFourMaskBytesAndTheStateLast) {
    HWND w = openXew();
    ASSERT_TRUE(w && IsWindow(w));
    EXPECT_EQ(wintest::className(w), "XewCommonfiltdb1");
    EXPECT_EQ(GetParent(w), hostWindow);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    EXPECT_EQ(EntryOfRow(w, 0), 0);
    EXPECT_EQ(EntryOfRow(w, 1), 2);
    EXPECT_EQ(EntryOfRow(w, 2), -1);
    // Ports as numbers; receive port 1 of filter 1 forwards to ports 1 to 8.
    EXPECT_EQ(GetWindowWord(GetDlgItem(w, kIdReceivePort), 4), MAKEWORD(1, 0));
    EXPECT_EQ(cell(w, kIdPortFirst, 0), "fdbforward");
    // Receive port 11 has its own block: cycling there shows its mask.
    for (int i = 0; i < 10; ++i)
        wintest::command(w, kIdReceivePort);
    EXPECT_EQ(GetWindowWord(GetDlgItem(w, kIdReceivePort), 4), MAKEWORD(11, 0));
    EXPECT_EQ(cell(w, kIdPortFirst, 0), "fdbblock");
    // The port columns reach port 12; at position 7 the second cell is
    // port 9: bit 7 of mask byte 1.
    wintest::send(w, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(7, GetDlgItem(w, kIdPortBar)));
    EXPECT_EQ(GetScrollPos(GetDlgItem(w, kIdPortBar), SB_CTL), 7);
    EXPECT_EQ(cell(w, kIdPortSecond, 0), "fdbforward");
    wintest::command(w, kIdPortSecond);
    EXPECT_EQ(cell(w, kIdPortSecond, 0), "fdbblock");
    wintest::command(w, kIdOk);
    settle(4);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // Filter 1's block 11 lost port 9, the other bytes kept: 00 70 00 00.
    EXPECT_NE(hub.value(oidOf("vlBridgeSdbEnetIOAllowedToGoTo", ".1.11"), "tovask").find("00 70 00 00"),
              std::string::npos);
    // Each filter's state goes after its data, offset and masks.
    std::vector<std::string> order;
    for (const Pdu& p : requests()) {
        if (p.type != "SetRequest")
            continue;
        EXPECT_EQ(p.community, "tovask");
        for (const std::string& oid : p.oids)
            order.push_back(oid);
    }
    const std::vector<std::string> filter1 = {
        oidOf("vlBridgeSdbEnetFtrData", ".1"), oidOf("vlBridgeSdbEnetDataOffset", ".1"),
        oidOf("vlBridgeSdbEnetIOAllowedToGoTo", ".1.1"), oidOf("vlBridgeSdbEnetIOAllowedToGoTo", ".1.11"),
        oidOf("vlBridgeSdbEnetState", ".1")};
    ASSERT_GE(order.size(), filter1.size());
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 5), filter1);
    EXPECT_EQ(order.back(), oidOf("vlBridgeSdbEnetState", ".3"));
}

} // namespace

namespace {

// A bridge of 40 ports: receive port 31 has the last port block; a row of
// receive port 32 has none and is not stored; the receive port cycles
// through the 32 blocks only.
class XewWideBridge : public XewSpecialDbWindow {
protected:
    int ports() const override { return 40; }
    std::string rows() const override {
        return "sdbport filter=3 port=31 allowed=00-00-00-03\nsdbport filter=3 port=32 allowed=FF-FF-FF-FF\n";
    }
};

TEST_F(XewWideBridge, ReceivePortThirtyOneHasItsBlockAndThirtyTwoNone) {
    HWND w = openXew();
    ASSERT_TRUE(w && IsWindow(w));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    ASSERT_EQ(EntryOfRow(w, 1), 2);  // filter 3
    // Receive port 1, 2, ... 31, then 0 (any): 32 is no block.
    for (int i = 0; i < 30; ++i)
        wintest::command(w, kIdReceivePort + 1);
    EXPECT_EQ(GetWindowWord(GetDlgItem(w, kIdReceivePort + 1), 4), MAKEWORD(31, 0));
    // Its mask 00 00 00 03: ports 31 and 32 forwarded, seen at the last
    // position of the port columns.
    wintest::send(w, WM_HSCROLL, SB_BOTTOM, MAKELPARAM(0, GetDlgItem(w, kIdPortBar)));
    EXPECT_EQ(GetScrollPos(GetDlgItem(w, kIdPortBar), SB_CTL), 30);
    EXPECT_EQ(cell(w, kIdPortFirst, 1), "fdbforward");
    EXPECT_EQ(cell(w, kIdPortSecond, 1), "fdbforward");
    wintest::send(w, WM_HSCROLL, SB_LINEUP, MAKELPARAM(0, GetDlgItem(w, kIdPortBar)));
    EXPECT_EQ(cell(w, kIdPortFirst, 1), "fdbblock");
    wintest::command(w, kIdReceivePort + 1);
    EXPECT_EQ(GetWindowWord(GetDlgItem(w, kIdReceivePort + 1), 4), 255);
    // Apply sends blocks 0 and 31 of filter 3, nothing at 32.
    wintest::command(w, kIdOk);
    settle(4);
    std::vector<std::string> masks;
    for (const Pdu& p : requests())
        if (p.type == "SetRequest")
            for (const std::string& oid : p.oids)
                if (oid.rfind(oidOf("vlBridgeSdbEnetIOAllowedToGoTo", ".3."), 0) == 0)
                    masks.push_back(oid.substr(oidOf("vlBridgeSdbEnetIOAllowedToGoTo").size()));
    EXPECT_EQ(masks, (std::vector<std::string>{".3.0", ".3.31"}));
}

} // namespace
