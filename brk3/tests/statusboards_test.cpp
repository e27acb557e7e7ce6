// The status window's board and port actions against the simulated
// chassis, each set checked in the hub's PDU log: enable and disable,
// board enable, the station and ring port walks under "WAITING", board
// automode, lock and unlock, the bus edit, board, port and device names,
// the IP address, date and time, restart, and the source address search
// with the flashing of the port found.
#include <handylib.h>

#include <cstring>
#include <functional>

#include "statustest.h"

namespace brk3test {
namespace {

using namespace brk3;
using dialogsteps::press;
using dialogsteps::type;
using dialogsteps::whenIdle;

class StatusActions : public StatusWindow {
protected:
    // Typing into the name dialog's edit, as the user does (it is then
    // modified).
    static std::function<void(HWND)> edited(const char* text) {
        return [text](HWND box) {
            SetDlgItemText(box, 101, text);
            SendDlgItemMessage(box, 101, EM_SETMODIFY, TRUE, 0);
        };
    }
    void SetUp() override {
        StatusWindow::SetUp();
        w = openAndSettle();
        ASSERT_TRUE(w && IsWindow(w));
        setsBefore = sets().size();
    }
    // The sets sent since the window settled: (identifier, value).
    std::vector<std::pair<std::string, std::string>> newSets() const {
        std::vector<std::pair<std::string, std::string>> out;
        const std::vector<Pdu> all = sets();
        for (size_t i = setsBefore; i < all.size(); ++i)
            for (const auto& b : all[i].bindings)
                out.push_back(b);
        return out;
    }
    HWND w = 0;
    size_t setsBefore = 0;
};

// A board or port item, the set it sends (template, identifier, value).
struct SetCase {
    WORD item;
    WORD slot, port;  // port index from 0
    const char* object;
    int64_t value;
};
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.item << " on " << c.slot << "/" << c.port; }
class BoardSets : public StatusActions, public ::testing::WithParamInterface<SetCase> {};

TEST_P(BoardSets, SendOneSetWithTheBoardsAndPortsInstance) {
    const SetCase c = GetParam();
    boardItem(w, c.item, c.slot, c.port);
    const auto s = newSets();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].first, tail(c.object));
    EXPECT_EQ(numberOf(s[0].second), c.value);
    EXPECT_EQ(served(tail(c.object)), c.value) << "the hub took it";
    for (const Pdu& p : sets())
        EXPECT_EQ(p.community, kCommunity);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // The cycle goes on as before.
    cycle();
    EXPECT_EQ(GetWindowWord(w, kWordTemplate), kTplIdle);
}

INSTANTIATE_TEST_SUITE_P(All, BoardSets,
                         ::testing::Values(SetCase{211, 1, 1, "1.2.2.4.1.3.1.2", 2},   // Enable (430)
                                           SetCase{212, 1, 0, "1.2.2.4.1.3.1.1", 1},   // Disable
                                           SetCase{206, 2, 0, "1.2.2.3.1.6.2", 2},     // Enable Board (424)
                                           SetCase{236, 3, 2, "1.2.2.4.1.3.3.3", 2},   // station port (410)
                                           SetCase{237, 3, 2, "1.2.2.4.1.3.3.3", 1},
                                           SetCase{238, 3, 10, "1.2.2.4.1.3.3.11", 2},  // ring port (411)
                                           SetCase{239, 4, 7, "1.2.2.4.1.3.4.8", 1}));

TEST_F(StatusActions, AutomodeAsksFirst) {
    wintest::answerNextBox(IDNO);
    boardItem(w, 241, 3);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Do you want to set board to AUTOMODE ?");
    EXPECT_EQ(wintest::boxes()[0].caption, "Board AUTOMODE");
    EXPECT_TRUE(newSets().empty()) << "No sends nothing";
    wintest::answerNextBox(IDYES);
    boardItem(w, 241, 3);
    const auto s = newSets();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].first, tail("1.2.2.3.3.3.3"));
    EXPECT_EQ(numberOf(s[0].second), 2);
}

TEST_F(StatusActions, LockAndUnlockAskThenTheIconFollowsWithoutMovingTheCycle) {
    wintest::answerNextBox(IDYES);
    menu(w, 697);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "NOT Locked! Are you sure you want to Lock?");
    EXPECT_EQ(wintest::boxes()[0].caption, "Lock/Unlock Ports");
    auto s = newSets();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].first, tail("1.2.1.1.28.0"));
    EXPECT_EQ(numberOf(s[0].second), 2);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, kByteLock), 2) << "the set's echo";
    EXPECT_EQ(GetWindowWord(w, kWordTemplate), kTplIdle) << "the echo runs no board part of the cycle";
    EXPECT_EQ(polls("1.2.1.1.30.0", 2).size(), 8u) << "one cycle's board masks, not more";
    wintest::answerNextBox(IDYES);
    menu(w, 697);
    EXPECT_EQ(wintest::boxes()[1].text, "Locked! Do you want to Unlock?");
    s = newSets();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(numberOf(s[1].second), 1);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, kByteLock), 1);
}

TEST_F(StatusActions, RestartIpAddressDateAndTimeAreSetsOfTheirTemplates) {
    menu(w, 687);
    // The IP address: a text that is none is refused and asked again.
    whenIdle({[&](HWND box) {
                  EXPECT_EQ(wintest::childText(box, dialogsteps::kEditField), "127.0.0.1");
                  type("1.2.3")(box);
              },
              press(IDOK), type("10.1.2.3"), press(IDOK)});
    menu(w, 729);
    wintest::onStarved(nullptr);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Invalid IP Address");
    whenIdle({type("01/15/27"), press(IDOK)});
    wintest::command(w, kIdDateButton);
    advance(100);
    whenIdle({type("10:20:30"), press(IDOK)});
    wintest::command(w, kIdTimeButton);
    advance(100);
    wintest::onStarved(nullptr);
    const auto s = newSets();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].first, tail("1.2.1.1.18.0"));
    EXPECT_EQ(numberOf(s[0].second), 1);
    EXPECT_EQ(s[1].first, tail("1.1.1.3.0"));
    EXPECT_NE(s[1].second.find("10.1.2.3"), std::string::npos) << s[1].second;
    EXPECT_NE(s[1].second.find("IpAddress"), std::string::npos) << s[1].second;
    EXPECT_EQ(s[2].first, tail("1.1.1.5.0"));
    EXPECT_NE(value(tail("1.1.1.5.0")).find("011527"), std::string::npos) << value(tail("1.1.1.5.0"));
    EXPECT_EQ(s[3].first, tail("1.1.1.4.0"));
    EXPECT_NE(value(tail("1.1.1.4.0")).find("102030"), std::string::npos) << value(tail("1.1.1.4.0"));
    // The next cycle shows them.
    cycle();
    EXPECT_EQ(wintest::childText(w, kIdDate), "01/15/27");
    EXPECT_EQ(wintest::childText(w, kIdTime), "10:20:30");
}

TEST_F(StatusActions, NamesAreReadThenSet) {
    // The device's name: sysName.0 through the window's comm class.
    whenIdle({type("closet-7"), press(IDOK)});
    menu(w, 723);
    // A board's: 415 read, the prompt offers its name, boardName set.
    std::string offered;
    whenIdle({[&](HWND box) {
                  offered = wintest::childText(box, 101);
                  edited("Uplinks")(box);
              },
              press(IDOK)});
    boardItem(w, 205, 2);
    EXPECT_EQ(offered, "Ethernet 24");
    // A port's: 475 read, commonP.portName set on board 1, port 3.
    whenIdle({edited("Printer"), press(IDOK)});
    boardItem(w, 218, 1, 2);
    wintest::onStarved(nullptr);
    const auto s = newSets();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].first, "1.3.6.1.2.1.1.5.0");
    EXPECT_NE(value("1.3.6.1.2.1.1.5.0").find("closet-7"), std::string::npos);
    EXPECT_EQ(s[1].first, tail("1.2.2.3.1.2.2"));
    EXPECT_NE(value(tail("1.2.2.3.1.2.2")).find("Uplinks"), std::string::npos);
    EXPECT_EQ(s[2].first, tail("1.2.2.4.1.7.1.3"));
    EXPECT_NE(value(tail("1.2.2.4.1.7.1.3")).find("Printer"), std::string::npos);
    EXPECT_EQ(polls("1.2.2.3.1.2.2", 2).size(), 1u) << "one read of template 415";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// The walks: port by port under "WAITING", which is gone at the end.
TEST_F(StatusActions, TheStationWalkSetsEveryStationPortAndTheRingWalkTheRingPorts) {
    HWND waiting = 0;
    wintest::onStarved([&]() {
        if (!waiting)
            waiting = wintest::findVisibleCaption("") ? wintest::findTopLevel("#32770") : 0;
        return false;
    });
    boardItem(w, 233, 3);
    wintest::onStarved(nullptr);
    auto s = newSets();
    ASSERT_EQ(s.size(), 10u) << "ports 1 to 10 of a 12-port board whose last two are ring ports";
    for (int p = 1; p <= 10; ++p) {
        EXPECT_EQ(s[p - 1].first, tail("1.2.2.4.1.3.3." + std::to_string(p)));
        EXPECT_EQ(numberOf(s[p - 1].second), 1);
    }
    EXPECT_FALSE(wintest::findTopLevel("#32770")) << "the waiting dialog ended";
    EXPECT_EQ(GetWindowWord(w, kWordWaiting), 0);
    boardItem(w, 234, 3);
    s = newSets();
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(s[10].first, tail("1.2.2.4.1.3.3.11"));
    EXPECT_EQ(s[11].first, tail("1.2.2.4.1.3.3.12"));
    EXPECT_EQ(numberOf(s[11].second), 2);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    EXPECT_TRUE(wintest::enabled(w)) << "the window is usable again";
}

TEST_F(StatusActions, AWalkStopsAtItsFirstFailedSetWithOneBox) {
    ASSERT_NE(hub.control("refuse " + tail("1.2.2.4.1.3.4.3")).find("ok"), std::string::npos);
    boardItem(w, 232, 4);
    const auto s = newSets();
    ASSERT_EQ(s.size(), 3u) << "ports 1, 2 set, port 3 refused, nothing after";
    EXPECT_EQ(s[2].first, tail("1.2.2.4.1.3.4.3"));
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    EXPECT_FALSE(wintest::findTopLevel("#32770"));
    EXPECT_EQ(GetWindowWord(w, kWordWaiting), 0);
    EXPECT_TRUE(wintest::enabled(w));
    // A late or stray echo of the walk's template moves nothing.
    uint8_t echo[4] = {2, 0, 0, 0};
    wintest::send(w, DORICM_DATA, kTplStationWalk, LPARAM(echo));
    wintest::pumpUntilIdle();
    EXPECT_EQ(newSets().size(), 3u);
}

// A walk whose answer does not come can be closed (Escape): the walk is
// over, and the late failure shows its box without setting more ports.
TEST_F(StatusActions, AWaitingWalkCanBeClosed) {
    const testkit::NoRetries quick;
    wintest::setSocketPatience(300);
    ASSERT_NE(hub.control("ignore " + tail("1.2.2.4.1.3.4.3")).find("ok"), std::string::npos);
    bool closed = false;
    wintest::onStarved([&]() {
        HWND dialog = wintest::findTopLevel("#32770");
        if (closed || !dialog)
            return false;
        closed = true;
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    boardItem(w, 232, 4);
    wintest::onStarved(nullptr);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(wintest::findTopLevel("#32770"));
    EXPECT_EQ(GetWindowWord(w, kWordWaiting), 0);
    // (The cycle reads that port too: it is answered again first.)
    ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
    advance(5000);
    advance(5000);
    wintest::restoreSocketPatience();
    EXPECT_EQ(newSets().size(), 3u) << "ports 1 to 3, nothing after the walk was closed";
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Device not responding."});
    EXPECT_TRUE(wintest::enabled(w));
}

TEST_F(StatusActions, TheBusEditSendsOnlyWhatChanged) {
    // Slot 4 (left 2, right 1, bypass 1): "Bypass" sends 421 := 2 alone.
    std::string below, chosen;
    whenIdle({[&](HWND box) {
                  below = wintest::childText(box, 100);
                  chosen = wintest::childText(box, 101);
                  press(107)(box);
              },
              press(111)});
    boardItem(w, 100, 4);
    wintest::onStarved(nullptr);
    EXPECT_EQ(below, "3");
    EXPECT_EQ(chosen, "4");
    auto s = newSets();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].first, tail("1.6.1.1.3.4"));
    EXPECT_EQ(numberOf(s[0].second), 2);
    // Connect left and disconnect right on slot 3: 419 then 420 (its
    // bypass unchanged).
    whenIdle({press(103), press(106), press(111)});
    boardItem(w, 100, 3);
    wintest::onStarved(nullptr);
    s = newSets();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1].first, tail("1.6.1.1.1.3"));
    EXPECT_EQ(numberOf(s[1].second), 2);
    EXPECT_EQ(s[2].first, tail("1.6.1.1.2.3"));
    EXPECT_EQ(numberOf(s[2].second), 1);
    // Slot 1 has no bus edit; slot 8's neighbour above does not exist and
    // reads as zeros (its number is left blank); Cancel sends nothing.
    boardItem(w, 100, 1);
    EXPECT_FALSE(wintest::findTopLevel("#32770"));
    std::string nine = "?";
    whenIdle({[&](HWND box) { nine = wintest::childText(box, 102); }, press(110)});
    boardItem(w, 100, 8);
    wintest::onStarved(nullptr);
    EXPECT_EQ(nine, "");
    EXPECT_EQ(newSets().size(), 3u);
}

TEST_F(StatusActions, FindSourceAddressFlashesThePortFoundUntilAClick) {
    whenIdle({type("08-00-2B-11-22-33"), press(IDOK)});
    menu(w, 696);
    wintest::onStarved(nullptr);
    // One get of template 504 with the six address bytes as the instance.
    const std::vector<Pdu> searches = polls("1.2.1.7.1.8.0.43.17.34.51", 2);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].oids[1], tail("1.2.1.7.2.8.0.43.17.34.51"));
    torv::ShownBoard b = boardOf(w, 1);
    EXPECT_TRUE(b.ports[2].flashing) << "port 3 of slot 1";
    EXPECT_EQ(wintest::childText(w, kIdFlashNotice), "Source Ports are Flashing. Click to stop.");
    EXPECT_TRUE(wintest::visible(GetDlgItem(w, kIdFlashNotice)));
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, kByteFlashing), 1);
    // A click in the window stops it.
    wintest::click(w, 300, 370);
    b = boardOf(w, 1);
    EXPECT_FALSE(b.ports[2].flashing);
    EXPECT_FALSE(GetDlgItem(w, kIdFlashNotice));
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, kByteFlashing), 0);
    // An address the device has not seen: noSuchName, string 1187.
    whenIdle({type("02-00-00-00-00-99"), press(IDOK)});
    menu(w, 696);
    wintest::onStarved(nullptr);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Source Address Not Found."});
}

TEST_F(StatusActions, TwoWindowsFlashAndStopEachOnItsOwn) {
    HWND second = openStatus(true, 400, 10);
    settle();
    ASSERT_TRUE(second && IsWindow(second));
    whenIdle({type("08-00-2B-11-22-33"), press(IDOK)});
    menu(w, 696);
    wintest::onStarved(nullptr);
    ASSERT_TRUE(boardOf(w, 1).ports[2].flashing);
    // A click in the other window stops nothing here.
    wintest::send(second, WM_LBUTTONDOWN, 0, MAKELPARAM(300, 370));
    wintest::pumpUntilIdle();
    EXPECT_TRUE(boardOf(w, 1).ports[2].flashing);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, kByteFlashing), 1);
    wintest::send(w, WM_LBUTTONDOWN, 0, MAKELPARAM(300, 370));
    wintest::pumpUntilIdle();
    EXPECT_FALSE(boardOf(w, 1).ports[2].flashing);
}

TEST_F(StatusActions, VqmTypeAndSpeedBoxes) {
    boardItem(w, 242, 3);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    const hubwin::RecordedBox box = wintest::boxes()[0];
    char known[100] = {};
    if (HANDYLOADMODULESTRING("specvqm.dll", 49, known, sizeof known)) {
        EXPECT_EQ(box.caption, "VQM Type/Speed");
        EXPECT_EQ(box.text, std::string(known) + "\nRing Speed: 16 Megabits");
    } else {
        EXPECT_EQ(box.caption, "VQM Type");
        EXPECT_EQ(box.text, " unknown ");
    }
    boardItem(w, 240, 2);
    ASSERT_EQ(wintest::boxes().size(), 2u);
    EXPECT_EQ(wintest::boxes()[1].caption, "VQM Type");
}

} // namespace
} // namespace brk3test
