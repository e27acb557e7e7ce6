// The network summary "ORLN Net B Summary Stats" against the simulated
// module: built from the layout template 1408, opened from the status
// window's network menus, its rows and bars checked against what the hub
// serves.
#include <handylib.h>

#include "sumtest.h"

namespace {

using namespace orlntest;

constexpr int kRowNumber = 207, kNameCell = 215, kTypeCell = 223, kBar = 231, kHeading = 4, kScale = 999;

class NetworkSummary : public SummaryTest {
protected:
    // Network n (0 A, 1 B, 2 C) from its "Summary Statistics..." item.
    HWND openNetwork(HWND status, int n) { return openFromMenu(status, 734 + n, orln::kSummaryStatsClass); }
    static std::string slotText(int slot) { return "." + std::to_string(slot); }
    // The type cell's text of a board type served as chSlotModuleType.
    std::string servedTypeText(int slot) const {
        const std::string type = hub.value(oidOf("chSlotModuleType", slotText(slot) + ".1"), "private");
        const size_t dot = type.rfind('.');
        return HANDYBOARDTYPETEXT(DWORD(std::stoul(type.substr(dot + 1))));
    }
    std::string servedName(int slot, WORD index) const {
        std::string v = hub.value(oidOf("rptrPortGrpMgmtName", slotText(slot)), communityOf(index));
        const size_t quote = v.find('"');
        return quote == std::string::npos ? v : v.substr(quote + 1, v.rfind('"') - quote - 1);
    }
};

// The layout template 1408: the window's size and the template's 26
// children with their classes, texts, styles, places and ids; the window
// has the caller's class and a system menu, and its caption is then the
// network's.
TEST_F(NetworkSummary, IsBuiltFromItsLayoutTemplate) {
    HWND status = openSettledStatus();
    HWND w = openNetwork(status, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "ORLN Net B Summary Stats");
    EXPECT_EQ(sizeOf(w).cx, 299);
    EXPECT_EQ(sizeOf(w).cy, 270);
    EXPECT_EQ(wintest::style(w) & (WS_POPUP | WS_CAPTION | WS_SYSMENU), DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_TRUE(wintest::visible(w));
    struct Cell {
        int id;
        const char* cls;
        std::string text;
        DWORD style;
        int x, y, w, h;
    };
    std::vector<Cell> cells;
    for (int r = 0; r < 8; ++r) {
        cells.push_back({kRowNumber + r, "helvtext", std::to_string(r + 1), 0x40800001, 2, 56 + 16 * r, 15, 16});
        cells.push_back({kNameCell + r, "helvtext", "", 0x40800080, 17, 56 + 16 * r, 90, 16});
        cells.push_back({kTypeCell + r, "helvtext", "", 0x40800080, 107, 56 + 16 * r, 35, 16});
    }
    cells.push_back({203, "button", "Help", 0x40000000, 238, 196, 56, 21});
    cells.push_back({202, "button", "Cancel", 0x40000000, 238, 221, 56, 21});
    ASSERT_EQ(cells.size(), 26u);
    for (const Cell& c : cells) {
        SCOPED_TRACE("child " + std::to_string(c.id));
        HWND child = GetDlgItem(w, c.id);
        ASSERT_TRUE(child);
        EXPECT_EQ(wintest::className(child), c.cls);
        if (c.id < kNameCell || c.id > kTypeCell + 7)
            EXPECT_EQ(wintest::text(child), c.text);
        EXPECT_EQ(wintest::style(child) & ~WS_VISIBLE, c.style);
        EXPECT_TRUE(wintest::visible(child)) << "shown with the window";
        RECT r;
        GetWindowRect(child, &r);
        POINT at = {r.left, r.top};
        ScreenToClient(w, &at);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
        EXPECT_EQ(r.right - r.left, c.w);
        EXPECT_EQ(r.bottom - r.top, c.h);
    }
    // What the window adds: the scale, the heading and a bar a row.
    EXPECT_EQ(wintest::childText(w, kScale), "0%              50%            100%");
    EXPECT_TRUE(wintest::visible(GetDlgItem(w, kScale)));
    EXPECT_EQ(wintest::childText(w, kHeading), "Percent Load");
    for (int r = 0; r < 8; ++r)
        EXPECT_TRUE(GetDlgItem(w, kBar + r)) << r;
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Each network's rows: its boards' names and types as the hub serves them,
// "EMPTY" for the slots the network's board map does not show, and bars
// that measure the board between two passes; the requests go with the
// network's and the device's communities.
TEST_F(NetworkSummary, RowsShowTheNetworksBoardsAsServed) {
    HWND status = openSettledStatus();
    struct Network {
        int n;
        WORD index;
    };
    for (const Network& net : {Network{0, 3}, Network{1, 4}, Network{2, 5}}) {
        SCOPED_TRACE("network " + std::to_string(net.n));
        HWND w = openNetwork(status, net.n);
        ASSERT_TRUE(w);
        polls(4);
        for (int slot = 1; slot <= 8; ++slot) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            const int r = slot - 1;
            const ScenarioBoard* b = nullptr;
            for (const ScenarioBoard& sb : kBoards)
                if (sb.slot == slot && sb.communityIndex == net.index)
                    b = &sb;
            if (!b) {
                EXPECT_EQ(wintest::childText(w, kNameCell + r), "EMPTY");
                EXPECT_EQ(wintest::childText(w, kTypeCell + r), "");
                EXPECT_EQ(bar(w, kBar + r), 0u);
                continue;
            }
            EXPECT_EQ(wintest::childText(w, kNameCell + r), servedName(slot, net.index));
            EXPECT_EQ(wintest::childText(w, kTypeCell + r), servedTypeText(slot));
            // The load of 10 Mbit/s from the served byte counter over two
            // seconds of the test's clock.
            const std::string bytes = oidOf("rptrPortGrpPktStatsBytes", slotText(slot));
            const int64_t before = served(bytes, net.index);
            advance(2000);
            const int64_t grown = served(bytes, net.index) - before;
            const uint32_t load = uint32_t(grown * 2 / (2000 * 25));
            EXPECT_NEAR(double(bar(w, kBar + r)), double(load), 1.0);
        }
        EXPECT_GT(countRequests(oidOf("rptrMgmtBoardMap"), "GetRequest", communityOf(net.index)), 0u);
        EXPECT_GT(countRequests(oidOf("chSlotModuleType"), "GetNextRequest", kDeviceCommunity), 0u);
        DestroyWindow(w);
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// The view is the window's own: errors and collisions per hundred packets
// in the window that changed it, load still in the other network's window
// and under its heading.
TEST_F(NetworkSummary, EachWindowKeepsItsOwnView) {
    HWND status = openSettledStatus();
    HWND a = openNetwork(status, 0), c = openNetwork(status, 2);
    ASSERT_TRUE(a && c);
    polls(3);
    const DWORD loadC = bar(c, kBar + 4);
    EXPECT_GT(loadC, 0u);
    // Slot 2 counts 40 packets, 2 collisions and 3 errors a second a port;
    // slot 3 20 packets, 1 collision and 3 errors.
    struct View {
        WORD command;
        const char* heading;
        DWORD slot2, slot3;
    };
    for (const View& v : {View{3112, "Percent Errors", 7, 15}, View{3113, "Percent Collisions", 5, 5},
                          View{3111, "Percent Load", 19, 6}}) {
        SCOPED_TRACE(v.heading);
        wintest::menuCommand(a, v.command);
        polls(2);
        EXPECT_EQ(wintest::childText(a, kHeading), v.heading);
        EXPECT_NEAR(double(bar(a, kBar + 1)), double(v.slot2), 1.0);
        EXPECT_NEAR(double(bar(a, kBar + 2)), double(v.slot3), 1.0);
        EXPECT_EQ(wintest::childText(c, kHeading), "Percent Load");
        EXPECT_NEAR(double(bar(c, kBar + 4)), double(loadC), 1.0);
    }
}

// A board that leaves the map empties its row; a map of 0 changes nothing.
TEST_F(NetworkSummary, BoardsLeavingTheMap) {
    HWND status = openSettledStatus();
    HWND w = openNetwork(status, 0);
    ASSERT_TRUE(w);
    polls(3);
    ASSERT_EQ(wintest::childText(w, kNameCell + 2), servedName(3, 3));
    ASSERT_GT(bar(w, kBar + 2), 0u);
    ASSERT_EQ(hub.control("board remove 3"), "ok");
    polls(2);
    EXPECT_EQ(wintest::childText(w, kNameCell + 2), "EMPTY");
    EXPECT_EQ(wintest::childText(w, kTypeCell + 2), "");
    EXPECT_EQ(bar(w, kBar + 2), 0u);
    const std::string name2 = wintest::childText(w, kNameCell + 1);
    ASSERT_FALSE(name2.empty());
    // The last board gone: the map is 0 and the rows stay as they were.
    ASSERT_EQ(hub.control("board remove 2"), "ok");
    polls(2);
    EXPECT_EQ(wintest::childText(w, kNameCell + 1), name2);
    EXPECT_EQ(wintest::childText(w, kTypeCell + 1), HANDYBOARDTYPETEXT(3));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A silent device: one "Reception Failure." for the outage, and the rows
// are filled again once it answers.
TEST_F(NetworkSummary, ASilentDeviceIsToldOnce) {
    HWND status = openSettledStatus();
    HWND w = openNetwork(status, 1);
    ASSERT_TRUE(w);
    // The status window's own polls would queue ahead of the summary's.
    DestroyWindow(status);
    polls(2);
    ASSERT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    silentFor(12);
    std::vector<std::string> summaryBoxes;
    for (const hubwin::RecordedBox& b : wintest::boxes())
        if (b.owner == w)
            summaryBoxes.push_back(b.text);
    EXPECT_EQ(summaryBoxes, std::vector<std::string>{"Reception Failure."});
    ASSERT_TRUE(IsWindow(w));
    wintest::clearBoxes();
    SetDlgItemText(w, kNameCell + 3, "");
    polls(3);
    EXPECT_EQ(wintest::childText(w, kNameCell + 3), servedName(4, 4));
    for (const hubwin::RecordedBox& b : wintest::boxes())
        EXPECT_NE(b.owner, w) << b.text;
}

TEST_F(NetworkSummary, Picture) {
    // The site's type texts of the two boards of network A.
    WriteProfileString("HandyLib.BoardTypes", "3", "10BT");
    WriteProfileString("HandyLib.BoardTypes", "182", "AUI");
    HWND status = openSettledStatus();
    HWND w = openNetwork(status, 0);
    ASSERT_TRUE(w);
    polls(3);
    picture(w, "orln-summary.png");
    WriteProfileString("HandyLib.BoardTypes", nullptr, nullptr);
}

// A board in the map that does not answer the repeater objects (the
// module itself in slot 1 here) shows the chassis slot's type and name,
// read as the slot's first row, and a bar that stays at 0.
class NetworkSummaryOfForeignBoard : public NetworkSummary {
protected:
    void SetUp() override { startWith({}, scenarioWith({{"rptrMgmtBoardMap:boardmap", "rptrMgmtBoardMap:=9"}})); }
};

TEST_F(NetworkSummaryOfForeignBoard, ShowsTheChassisSlot) {
    HWND status = openSettledStatus();
    HWND w = openNetwork(status, 1);
    ASSERT_TRUE(w);
    polls(4);
    std::string name = hub.value(oidOf("chSlotModuleName", ".1.1"), "private");
    name = name.substr(name.find('"') + 1);
    name.pop_back();
    EXPECT_EQ(wintest::childText(w, kNameCell), name);
    EXPECT_EQ(wintest::childText(w, kTypeCell), servedTypeText(1));
    EXPECT_EQ(bar(w, kBar), 0u);
    // Slot 4 is Net B's own board and is measured as before.
    EXPECT_EQ(wintest::childText(w, kNameCell + 3), servedName(4, 4));
    EXPECT_GT(countRequests(oidOf("chSlotModuleName", ".1.0"), "GetNextRequest", kDeviceCommunity), 0u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

} // namespace

// Board names longer than the row's field (255 characters here) are cut
// to it.
class NetworkSummaryOfLongNames : public NetworkSummary {
protected:
    void SetUp() override {
        startWith({}, scenarioWith({{"name=\"Net B ports 1-24\"", "name=\"" + std::string(255, 'B') + "\""}}));
    }
};

TEST_F(NetworkSummaryOfLongNames, CutsThemToTheField) {
    HWND status = openSettledStatus();
    HWND w = openNetwork(status, 1);
    ASSERT_TRUE(w);
    polls(3);
    EXPECT_EQ(wintest::childText(w, kNameCell + 3), std::string(31, 'B'));
    EXPECT_GT(bar(w, kBar + 3), 0u);
}
