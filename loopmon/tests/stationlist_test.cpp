// The station list and ring map window on hubsim's token ring module: the
// walk of the ring from the module's station by each station's downstream
// neighbour (against snmpget of the same ring), both address forms, the
// station windows opened from the rows and from the map's clicks, the
// removal of a station, and the walks that cannot finish: a station gone
// in the middle of a walk, a ring that loops without the module, a silent
// module.
#include <circlet.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ringtest.h"

namespace {

using ringtest::kStation;

constexpr int kCount = 206, kFormText = 208, kList = 213, kStatistics = 214, kTimer = 215, kRemove = 216,
              kAlarms = 217, kForm = 218, kPrint = 219, kRefresh = 220, kActiveMonitor = 224;
constexpr WORD kListKind = 4, kMapKind = 3;

// The tree's ring, in ring order from the module's station.
const std::vector<std::string> kRing = {"10-00-5A-00-00-01", "10-00-5A-00-00-02", "10-00-5A-00-00-03",
                                        "10-00-20-00-00-01", "08-00-5A-11-22-33"};

// "10-00-5A-00-00-02" as the six decimal arcs of an instance.
std::string arcs(const std::string& mac) {
    std::string out;
    for (size_t i = 0; i < mac.size(); i += 3)
        out += (out.empty() ? "" : ".") + std::to_string(std::stoul(mac.substr(i, 2), nullptr, 16));
    return out;
}
std::string hexOf(const uint8_t* a) {
    char t[18];
    std::snprintf(t, sizeof t, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    return t;
}
// "Hex-STRING: 10 00 5A 00 00 02 " -> "10-00-5A-00-00-02".
std::string macOfValue(const std::string& v) {
    std::string hex = v.substr(v.find(':') + 2);
    std::string out;
    for (char c : hex)
        out += c == ' ' ? '-' : c;
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}
std::string quoted(const std::string& v) {
    size_t a = v.find('"'), b = v.rfind('"');
    return a == std::string::npos || b <= a ? "" : v.substr(a + 1, b - a - 1);
}

class StationList : public ringtest::RingWindowTest {
protected:
    HWND open(WORD kind, HWND from = 0) {
        auto create = exported<hubplatform::StationListCreate>("LOOPMON_STATIONLISTCREATE");
        AgentAddress a{};
        std::copy(ringtest::kModuleMac, ringtest::kModuleMac + 6, a.mac);
        std::memcpy(a.ip, &agent, 4);
        HWND w = create ? create(from ? from : caller, 30, 40, kind, &a, ringtest::kChassisCommunity) : 0;
        wintest::pumpUntilIdle();
        return w;
    }
    std::vector<std::string> rows(HWND w) { return wintest::listLines(w, kList); }
    // The row the window should show for station n (from 1) at `mac`,
    // from snmpget of the same ring.
    std::string expectedRow(int n, const std::string& mac, const std::string& shown) {
        const std::string i = "." + arcs(mac);
        const long long board = ringNumber(kStation + "4" + i);
        std::string row = std::to_string(n) + "\t" + shown + "\t" + quoted(ring(kStation + "3" + i)) + "\t";
        row += board == 0 ? "unknown\t" : std::to_string(board) + "\t" + std::to_string(ringNumber(kStation + "5" + i));
        return row + "\t" + std::to_string(ringNumber(kStation + "28" + i));
    }
    // The stations the walk asked for, in order.
    std::vector<std::string> walked() const {
        std::vector<std::string> out;
        for (const std::string& line : received("GetRequest", kStation + "2.")) {
            std::string inst = line.substr(0, line.find('='));
            uint8_t a[6];
            if (std::sscanf(inst.c_str(), "%hhu.%hhu.%hhu.%hhu.%hhu.%hhu", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]) == 6)
                out.push_back(hexOf(a));
        }
        return out;
    }
    // Selects row i and double-clicks it with the action's radio button.
    void choose(HWND w, int i, int action) {
        wintest::command(w, action, BN_CLICKED);
        SendDlgItemMessage(w, kList, LB_SETCURSEL, i, 0);
        SendMessage(w, WM_COMMAND, kList, MAKELPARAM(GetDlgItem(w, kList), LBN_DBLCLK));
        wintest::pumpUntilIdle();
    }
    HWND mapOf(HWND w) {
        for (HWND c : wintest::children(w))
            if (wintest::className(c) == "CircletRingMap")
                return c;
        return 0;
    }
    std::vector<std::string> mapStations(HWND map) {
        std::vector<std::string> out;
        MapStationRecord r;
        for (int n = 0; CIRCLETSTATIONAT(map, n, &r); ++n)
            out.push_back(hexOf(r.address) + " " + r.name);
        return out;
    }
    void clickStation(HWND map, int n) {
        MapStationRecord r;
        ASSERT_TRUE(CIRCLETSTATIONAT(map, n, &r));
        wintest::click(map, r.x, r.y);
    }
};

TEST_F(StationList, WalksTheRingInOrderAndListsEveryStationAsTheModuleHasIt) {
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), "Loopmon_StationListWndClass");
    EXPECT_EQ(wintest::text(w), "Station List");
    EXPECT_EQ(GetWindow(w, GW_OWNER), host);
    EXPECT_EQ(walked(), kRing);
    // Each station's neighbour is the next one asked for; the last one's
    // is the module's.
    for (size_t n = 0; n < kRing.size(); ++n)
        EXPECT_EQ(macOfValue(ring(kStation + "8." + arcs(kRing[n]))), kRing[(n + 1) % kRing.size()]);
    auto want = [&] {
        std::vector<std::string> out;
        for (size_t n = 0; n < kRing.size(); ++n)
            out.push_back(expectedRow(int(n + 1), kRing[n], kRing[n]));
        return out;
    };
    EXPECT_EQ(rows(w), want());
    EXPECT_EQ(rows(w)[4], "5\t08-00-5A-11-22-33\tVISITOR\tunknown\t\t0");
    EXPECT_EQ(wintest::childText(w, kCount), "5");
    EXPECT_EQ(wintest::childText(w, kActiveMonitor), macOfValue(ring(ringtest::kRingMgmt + "4.0")));
    EXPECT_EQ(wintest::childText(w, kFormText), "Canonical");
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kForm)));
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh)));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, kPrint)));
    EXPECT_TRUE(IsDlgButtonChecked(w, kStatistics));
    EXPECT_TRUE(wintest::boxes().empty());
    // Read once: no poll follows; Refresh walks again from the module.
    poll(10000);
    EXPECT_EQ(walked().size(), kRing.size());
    wintest::command(w, kRefresh, BN_CLICKED);
    wintest::pumpUntilIdle();
    EXPECT_EQ(walked().size(), 2 * kRing.size());
    // The counters moved meanwhile: the new walk shows them as they are.
    EXPECT_EQ(rows(w), want());
    ShowWindow(w, SW_SHOW);
    wintest::pumpUntilIdle();
    picture(w, "loopmon-stationlist.png");
}

// The words a child shows, as runs of dark pixels across its rows
// [top, bottom) that gaps of at least 4 pixels separate, in the window's
// client coordinates.
struct Ink {
    int left, right;
};
std::vector<Ink> inkRuns(HWND parent, HWND control, int top, int bottom) {
    RECT client;
    GetClientRect(control, &client);
    POINT at{0, 0};
    MapWindowPoints(control, parent, &at, 1);
    HDC dc = GetDC(control);
    std::vector<Ink> runs;
    int gap = 4;
    for (int x = 0; x < client.right; ++x) {
        bool dark = false;
        for (int y = top; y < bottom && !dark; ++y) {
            const COLORREF c = GetPixel(dc, x, y);
            dark = GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
        }
        if (dark && gap >= 4)
            runs.push_back({at.x + x, at.x + x});
        if (dark)
            runs.back().right = at.x + x;
        gap = dark ? 0 : gap + 1;
    }
    ReleaseDC(control, dc);
    return runs;
}

// Each row's board, port and error count stand under the headings
// "Board", "Port" and "Errors": the list box's tab stops in dialog units
// meet the headings placed in pixels, as they did in Windows' face.
TEST_F(StationList, EachRowsNumbersStandUnderTheirHeadings) {
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    wintest::pumpUntilIdle();
    HWND list = wintest::child(w, kList);
    const std::vector<Ink> boardPort = inkRuns(w, wintest::child(w, 212), 0, 16);
    const std::vector<Ink> errors = inkRuns(w, wintest::child(w, 225), 0, 16);
    ASSERT_EQ(boardPort.size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    const Ink headings[] = {boardPort[0], boardPort[1], errors[0]};
    const int height = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(height, 0);
    // Rows 1 to 4 have a board: number, address, name, board, port, errors.
    // Row 5's "unknown" stands in place of the board and the port.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows(w)[size_t(i)]);
        const std::vector<Ink> words = inkRuns(w, list, i * height, (i + 1) * height);
        const bool unknown = i == 4;
        ASSERT_EQ(words.size(), unknown ? 5u : 6u);
        if (unknown) {
            EXPECT_GE(words[3].left, headings[0].left - 2);
            EXPECT_LT(words[3].right, headings[2].left);
        }
        // A value begins in its heading's column: from the heading's first
        // letter (less a pixel or two) up to the next heading.
        for (int f = unknown ? 2 : 0; f < 3; ++f) {
            const int value = words[words.size() - 3 + size_t(f)].left;
            EXPECT_GE(value, headings[f].left - 2) << "field " << f;
            if (f < 2)
                EXPECT_LT(value, headings[f + 1].left) << "field " << f;
        }
    }
}

TEST_F(StationList, TheMacFormReversesEachBytesBitsAndSwitchesBack) {
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    const std::vector<std::string> canonical = rows(w);
    wintest::command(w, kForm, BN_CLICKED);
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::childText(w, kForm), "Canonical");
    EXPECT_EQ(wintest::childText(w, kFormText), "Mac");
    const std::vector<std::string> mac = rows(w);
    ASSERT_EQ(mac.size(), canonical.size());
    EXPECT_EQ(mac[3], expectedRow(4, "10-00-20-00-00-01", "08-00-04-00-00-80"));
    // A station chosen in the MAC form is asked for in canonical form.
    choose(w, 3, kAlarms);
    HWND alarms = wintest::findTopLevel("AlarmClass");
    ASSERT_TRUE(alarms);
    EXPECT_TRUE(wintest::enabled(wintest::child(alarms, 10))) << "the station's limits";
    EXPECT_FALSE(received("GetRequest", ringtest::kP + ".4.5.").empty());
    for (const std::string& l : received("GetRequest", ringtest::kP + ".4.5."))
        EXPECT_NE(l.find(".16.0.32.0.0.1="), std::string::npos) << l;
    DestroyWindow(alarms);
    wintest::command(w, kForm, BN_CLICKED);
    wintest::pumpUntilIdle();
    EXPECT_EQ(rows(w), canonical);
    EXPECT_EQ(wintest::childText(w, kForm), "MAC");
    EXPECT_EQ(wintest::childText(w, kFormText), "Canonical");
}

TEST_F(StationList, TheModulesOwnStationOpensTheRingsWindowsAndIsNotRemoved) {
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    choose(w, 0, kAlarms);
    HWND alarms = wintest::findTopLevel("AlarmClass");
    ASSERT_TRUE(alarms);
    EXPECT_FALSE(wintest::enabled(wintest::child(alarms, 10))) << "the ring's limits";
    DestroyWindow(alarms);
    wintest::clearBoxes();
    choose(w, 0, kRemove);
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Remove: Can NOT remove Management Station"});
    EXPECT_TRUE(received("SetRequest", kStation).empty());
    EXPECT_EQ(rows(w).size(), kRing.size());
}

TEST_F(StationList, ItsRowsOpenTheStationWindowsOfTheStationChosen) {
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    // The module's own station opens the management station's windows and
    // the ring's timer statistics; any other station its own.
    struct Case {
        int row, action;
        const char* opened;
    };
    const Case cases[] = {
        {0, kStatistics, "MGMStnStatClass"},
        {1, kStatistics, "StnStatClass"},
        {0, kTimer, "Loopmon_TimerStats"},
        {3, kTimer, "Loopmon_TimerStats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opened) + " from row " + std::to_string(c.row));
        wintest::clearBoxes();
        choose(w, c.row, c.action);
        HWND opened = wintest::findTopLevel(c.opened);
        ASSERT_TRUE(opened);
        // The simulated ring keeps no per-station counters, so a station's
        // statistics are told missing once; never more than that.
        EXPECT_LE(wintest::boxTexts().size(), 1u);
        DestroyWindow(opened);
        wintest::pumpUntilIdle();
    }
    // The station statistics ask for the chosen station's own row.
    choose(w, 3, kStatistics);
    HWND station = wintest::findTopLevel("StnStatClass");
    ASSERT_TRUE(station);
    const std::vector<std::string> asked = received("GetRequest", kStation);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.back().find(arcs(kRing[3])), std::string::npos) << asked.back();
    DestroyWindow(station);
    EXPECT_TRUE(wintest::exists(w));
    // The window outlives the one that opened it, and still opens them all.
    DestroyWindow(caller);
    wintest::pumpUntilIdle();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opened) + " from row " + std::to_string(c.row) + " with the caller gone");
        choose(w, c.row, c.action);
        HWND opened = wintest::findTopLevel(c.opened);
        ASSERT_TRUE(opened);
        DestroyWindow(opened);
        wintest::pumpUntilIdle();
    }
}

TEST_F(StationList, RemovesAStationAfterYesAndDeletesItsRow) {
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    wintest::answerNextBox(IDNO);
    choose(w, 2, kRemove);
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Remove: Do you want to REMOVE this Station ?"});
    EXPECT_TRUE(received("SetRequest", kStation).empty());
    wintest::clearBoxes();
    wintest::answerNextBox(IDYES);
    wintest::command(w, kRemove, BN_CLICKED);
    SendDlgItemMessage(w, kList, LB_SETCURSEL, 2, 0);
    SendMessage(w, WM_COMMAND, kList, MAKELPARAM(GetDlgItem(w, kList), LBN_DBLCLK));
    // The selection moves before the module answers: the removed
    // station's row goes all the same, and the row selected then stays.
    SendDlgItemMessage(w, kList, LB_SETCURSEL, 4, 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(received("SetRequest", kStation), std::vector<std::string>{"1." + arcs(kRing[2]) + "=INTEGER:2"});
    std::vector<std::string> left = rows(w);
    ASSERT_EQ(left.size(), kRing.size() - 1);
    for (const std::string& r : left)
        EXPECT_EQ(r.find(kRing[2]), std::string::npos) << r;
    EXPECT_NE(left.back().find(kRing[4]), std::string::npos) << "the row selected when the answer came";
    // The module relinked its ring around the station.
    EXPECT_EQ(macOfValue(ring(kStation + "8." + arcs(kRing[1]))), kRing[3]);
    wintest::command(w, kRefresh, BN_CLICKED);
    wintest::pumpUntilIdle();
    EXPECT_EQ(rows(w).size(), kRing.size() - 1);
    EXPECT_EQ(wintest::childText(w, kCount), "4");
}

TEST_F(StationList, ARefusedRemovalShowsItsBoxAndTheRowStays) {
    ASSERT_NE(hub.control("refuse " + ringtest::kP + ".1.2.2.2.3.2.1").find("ok"), std::string::npos);
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    wintest::answerNextBox(IDYES);
    choose(w, 1, kRemove);
    EXPECT_EQ(shownBoxes().back(), "Station List: Set Failed.");
    EXPECT_EQ(rows(w).size(), kRing.size());
}

// The ring changing under a walk: the module's station still names a
// neighbour that has left by the time it is asked for.
class StationListChange : public StationList {
protected:
    std::string scenario() const override {
        std::string s = loopmontest::moduleScenario();
        const std::string first = "station if=1 mac=10-00-5A-00-00-01 name=ring-manager board=1 port=1";
        s.replace(s.find(first), first.size(), first + " dna=10-00-5A-00-00-02");
        return s;
    }
};

TEST_F(StationListChange, AStationGoneInTheMiddleOfAWalkEndsItWithOneBoxAndRefreshWalksAgain) {
    ASSERT_NE(hub.control("station leave 1 10-00-5A-00-00-02").find("ok"), std::string::npos);
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    EXPECT_EQ(rows(w), std::vector<std::string>{expectedRow(1, kRing[0], kRing[0])});
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Station List: Reception Failure."});
    // The window stays usable: the form and Refresh buttons come back.
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh)));
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kForm)));
    ASSERT_NE(hub.control("station join 1 10-00-5A-00-00-02").find("ok"), std::string::npos);
    wintest::clearBoxes();
    wintest::command(w, kRefresh, BN_CLICKED);
    wintest::pumpUntilIdle();
    EXPECT_EQ(rows(w).size(), kRing.size());
    EXPECT_EQ(wintest::childText(w, kCount), "5");
    EXPECT_TRUE(wintest::boxes().empty());
}

// A ring whose pointers loop without coming back to the module.
class StationListLoop : public StationList {
protected:
    std::string scenario() const override {
        std::string s = loopmontest::moduleScenario();
        const std::string third = "station if=1 mac=10-00-5A-00-00-03 name=ACCOUNTS-2 board=2 port=3";
        s.replace(s.find(third), third.size(), third + " dna=10-00-5A-00-00-02");
        return s;
    }
};

TEST_F(StationListLoop, ARingThatLoopsWithoutTheModuleStopsAtTheFirstRepeat) {
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    EXPECT_EQ(walked(), (std::vector<std::string>{kRing[0], kRing[1], kRing[2]}));
    EXPECT_EQ(rows(w).size(), 3u);
    EXPECT_EQ(wintest::childText(w, kCount), "3");
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Station List: Reception Failure."});
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh)));
    poll(10000);
    EXPECT_EQ(walked().size(), 3u);
}

// A ring of only the module's station.
class StationListAlone : public StationList {
protected:
    std::string scenario() const override {
        std::istringstream in(loopmontest::moduleScenario());
        std::string out, line;
        while (std::getline(in, line))
            if (line.rfind("station ", 0) != 0 || line.find("10-00-5A-00-00-01") != std::string::npos)
                out += line + "\n";
        return out;
    }
};

TEST_F(StationListAlone, ARingOfTheModuleAloneIsCompleteAtItsFirstReply) {
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    EXPECT_EQ(rows(w), std::vector<std::string>{expectedRow(1, kRing[0], kRing[0])});
    EXPECT_EQ(wintest::childText(w, kCount), "1");
    EXPECT_TRUE(wintest::boxes().empty());
}

// A module whose station addresses are not six bytes long (four, eight):
// each row names the station it was asked for, and its actions go to it.
class StationListOddAddresses : public StationList, public ::testing::WithParamInterface<const char*> {
protected:
    std::string scenario() const override {
        std::string s = loopmontest::moduleScenario();
        const std::string column = "tRingMgmtStnAddress:address";
        s.replace(s.find(column), column.size(), std::string("tRingMgmtStnAddress:=x:") + GetParam());
        return s;
    }
};

TEST_P(StationListOddAddresses, EachRowNamesTheStationAskedFor) {
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    EXPECT_EQ(walked(), kRing);
    std::vector<std::string> want;
    for (size_t n = 0; n < kRing.size(); ++n)
        want.push_back(expectedRow(int(n + 1), kRing[n], kRing[n]));
    EXPECT_EQ(rows(w), want);
    EXPECT_TRUE(wintest::boxes().empty());
    wintest::answerNextBox(IDYES);
    choose(w, 2, kRemove);
    EXPECT_EQ(received("SetRequest", kStation), std::vector<std::string>{"1." + arcs(kRing[2]) + "=INTEGER:2"});
}

INSTANTIATE_TEST_SUITE_P(Lengths, StationListOddAddresses, ::testing::Values("10005A00", "10005A0000010203"));

// A name from the module with tabs and a line break in it keeps its row's
// columns: they become blanks.
TEST_F(StationList, ControlCharactersInANameKeepTheRowsColumns) {
    // "EVIL\tunknown\r\n" as the second station's name.
    const std::string set =
        hub.set(kStation + "3." + arcs(kRing[1]) + " x 4556494C09756E6B6E6F776E0D0A", ringtest::kRingCommunity);
    ASSERT_NE(set.find("STRING: \"EVIL"), std::string::npos) << set;
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    const std::vector<std::string> all = rows(w);
    ASSERT_EQ(all.size(), kRing.size());
    std::vector<std::string> fields;
    std::istringstream row(all[1]);
    for (std::string f; std::getline(row, f, '\t');)
        fields.push_back(f);
    ASSERT_EQ(fields.size(), 6u) << all[1];
    EXPECT_EQ(fields[1], kRing[1]);
    EXPECT_EQ(fields[2], "EVIL unknown  ");
    EXPECT_EQ(fields[3], std::to_string(ringNumber(kStation + "4." + arcs(kRing[1])))) << "the board";
    EXPECT_EQ(fields[4], std::to_string(ringNumber(kStation + "5." + arcs(kRing[1])))) << "the port";
}

TEST_F(StationList, ASilentModuleShowsOneBoxAndTheListStaysUsable) {
    HWND w = open(kListKind);
    ASSERT_TRUE(w);
    ASSERT_EQ(rows(w).size(), kRing.size());
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(50);
    wintest::command(w, kRefresh, BN_CLICKED);
    for (int i = 0; i < 12; ++i)
        wintest::advance(10000);
    wintest::pumpUntilIdle();
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Station List: Reception Failure."});
    EXPECT_TRUE(rows(w).empty());
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh)));
    speakAgain();
    wintest::clearBoxes();
    wintest::command(w, kRefresh, BN_CLICKED);
    wintest::pumpUntilIdle();
    EXPECT_EQ(rows(w).size(), kRing.size());
}

TEST_F(StationList, ACallerWithoutAReferenceGetsTheBoxesAndNoWindow) {
    HWND other = unreferencedCaller();
    EXPECT_EQ(open(kListKind, other), HWND(0));
    EXPECT_EQ(shownBoxes(), refusalBoxes("Station List"));
    EXPECT_EQ(wintest::findTopLevel("Loopmon_StationListWndClass"), HWND(0));
}

// Kinds other than 4 give the map.
class StationMap : public StationList, public ::testing::WithParamInterface<WORD> {};

TEST_P(StationMap, HoldsEveryStationOfTheWalkInRingOrder) {
    HWND w = open(GetParam());
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "TR Station Map");
    HWND map = mapOf(w);
    ASSERT_TRUE(map);
    std::vector<std::string> want;
    for (const std::string& mac : kRing)
        want.push_back(mac + " " + quoted(ring(kStation + "3." + arcs(mac))));
    EXPECT_EQ(mapStations(map), want);
    EXPECT_TRUE(CIRCLETRINGCOMPLETE(map));
    MapStationRecord first;
    ASSERT_TRUE(CIRCLETSTATIONAT(map, 0, &first));
    const uint32_t flags = first.flags;
    EXPECT_EQ(flags, 0x8208u);
    EXPECT_EQ(wintest::childText(w, kCount), "5");
    EXPECT_TRUE(wintest::boxes().empty());
    // No radio buttons in the map.
    EXPECT_EQ(GetDlgItem(w, kStatistics), HWND(0));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StationMap, ::testing::Values(WORD(0), WORD(1), WORD(2), WORD(3), WORD(5)));

TEST_F(StationList, TheMapsClicksOpenTheStationWindowsThroughItsMenu) {
    HWND w = open(kMapKind);
    ASSERT_TRUE(w);
    ShowWindow(w, SW_SHOW);
    wintest::pumpUntilIdle();
    HWND map = mapOf(w);
    ASSERT_TRUE(map);
    hubwin::recordMenus(true);
    hubwin::clearRecordedMenus();
    // The module's own station: Remove grayed; Alarm Limits opens the ring's.
    hubwin::scriptMenuChoice(558);
    clickStation(map, 0);
    ASSERT_EQ(hubwin::recordedMenus().size(), 1u);
    const auto& m = hubwin::recordedMenus()[0];
    EXPECT_EQ(m.items, (std::vector<std::string>{"&Statistics", "&Timer Statistics", "", "&Remove", "&Alarm Limits"}));
    EXPECT_TRUE(m.states[3] & MF_GRAYED);
    wintest::pumpUntilIdle();
    HWND alarms = wintest::findTopLevel("AlarmClass");
    ASSERT_TRUE(alarms);
    EXPECT_FALSE(wintest::enabled(wintest::child(alarms, 10)));
    DestroyWindow(alarms);
    // Another station, in the MAC form: its limits, asked for canonically.
    wintest::command(w, kForm, BN_CLICKED);
    wintest::pumpUntilIdle();
    EXPECT_EQ(mapStations(map)[3], "08-00-04-00-00-80 PRINT-SERVER");
    hubwin::scriptMenuChoice(558);
    clickStation(map, 3);
    ASSERT_EQ(hubwin::recordedMenus().size(), 2u);
    EXPECT_FALSE(hubwin::recordedMenus()[1].states[3] & MF_GRAYED);
    wintest::pumpUntilIdle();
    alarms = wintest::findTopLevel("AlarmClass");
    ASSERT_TRUE(alarms);
    EXPECT_TRUE(wintest::enabled(wintest::child(alarms, 10)));
    for (const std::string& l : received("GetRequest", ringtest::kP + ".4.5."))
        EXPECT_NE(l.find(".16.0.32.0.0.1="), std::string::npos) << l;
    DestroyWindow(alarms);
    // Remove from the map: the ring is walked again without the station.
    wintest::answerNextBox(IDYES);
    hubwin::scriptMenuChoice(557);
    clickStation(map, 3);
    wintest::pumpUntilIdle();
    EXPECT_EQ(received("SetRequest", kStation), std::vector<std::string>{"1." + arcs(kRing[3]) + "=INTEGER:2"});
    EXPECT_EQ(CIRCLETSTATIONCOUNT(map), 4);
    hubwin::recordMenus(false);
}

// The menu's command comes after the click; a station the walk reads in
// between does not take the clicked station's place.
TEST_F(StationList, TheMapsMenuActsOnTheStationClickedWhateverTheWalkReadsMeanwhile) {
    HWND w = open(kMapKind);
    ASSERT_TRUE(w);
    HWND map = mapOf(w);
    ASSERT_TRUE(map);
    MapStationRecord clicked;
    ASSERT_TRUE(CIRCLETSTATIONAT(map, 3, &clicked));
    hubwin::recordMenus(true);
    hubwin::scriptMenuChoice(558);
    SendMessage(w, CIRCLETM_STATIONCLICK, 514, reinterpret_cast<LPARAM>(&clicked));
    hubwin::recordMenus(false);
    // A reply of the walk: the address of the station it asked for.
    struct {
        uint16_t count;
        uint8_t bytes[6];
    } read = {6, {0x10, 0x00, 0x5A, 0x00, 0x00, 0x02}};
    SendMessage(w, 3030, 3, reinterpret_cast<LPARAM>(&read));
    wintest::pumpUntilIdle();
    HWND alarms = wintest::findTopLevel("AlarmClass");
    ASSERT_TRUE(alarms);
    EXPECT_TRUE(wintest::enabled(wintest::child(alarms, 10))) << "a station's limits";
    const std::vector<std::string> asked = received("GetRequest", ringtest::kP + ".4.5.");
    ASSERT_FALSE(asked.empty());
    for (const std::string& l : asked)
        EXPECT_NE(l.find("." + arcs(kRing[3]) + "="), std::string::npos) << l;
}

TEST_F(StationList, TheMapPicture) {
    HWND w = open(kMapKind);
    ASSERT_TRUE(w);
    ShowWindow(w, SW_SHOW);
    wintest::pumpUntilIdle();
    picture(w, "loopmon-ringmap.png");
}

}  // namespace
