// The status window "BRK3 Status" against the simulated third-generation
// chassis: opened as the platform opens it, its poll cycle through the
// template chain checked in the hub's PDU log, its front panel through
// TORV's read-back against what the hub serves, its views and counter
// kinds, and a device that falls silent or refuses.
#include <handylib.h>
#include <widgread.h>

#include <cstdio>
#include <cstring>

#include "graph.h"
#include "statustest.h"

namespace brk3test {
namespace {

using namespace brk3;

TEST_F(StatusWindow, OpensHiddenAndRunsItsFirstCycleSlotBySlot) {
    auto create = reinterpret_cast<hubplatform::XYAddressCreate>(GetProcAddress(library, MAKEINTRESOURCE(2)));
    ASSERT_TRUE(create);
    const DWORD ip = kDeviceId;
    HWND w = create(0, 10, 10, &ip, kCommunity);
    ASSERT_TRUE(w && IsWindow(w));
    EXPECT_EQ(wintest::className(w), "B3Status");
    EXPECT_EQ(wintest::text(w), "BRK3 Status");
    EXPECT_FALSE(wintest::visible(w)) << "the caller shows it";
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 337);
    EXPECT_EQ(r.bottom - r.top, 390);
    wintest::pumpUntilIdle();
    // The cycle's start, one request at a time: 400, 516 (noSuchName on
    // this chassis), 426, 425, 401, 453, 505, then slot 1's 517.
    std::vector<std::string> firsts;
    for (const Pdu& p : requests())
        if (p.community == kCommunity && p.oids.size() > 0 && p.oids[0] != "1.3.6.1.2.1.1.5.0")
            firsts.push_back(p.oids[0]);
    ASSERT_GE(firsts.size(), 8u);
    const std::vector<std::string> start = {tail("1.1.1.2.0"),   tail("1.6.2.7.5.0"), tail("1.6.3.1.1.1.0"),
                                            "1.3.6.1.2.1.1.3.0", tail("1.1.1.4.0"),   tail("1.1.1.1.0"),
                                            tail("1.2.1.1.28.0"), tail("1.2.1.1.30.0")};
    EXPECT_EQ(std::vector<std::string>(firsts.begin(), firsts.begin() + 8), start);
    // Each Ethernet board's ports two by two (403; the two-port board one
    // 506), each token ring board's after its bus reply (417) and board
    // (406), station pairs (407) then the ring pair (408); the portless
    // board only its 402. Then the cycle is idle.
    for (const ScenarioBoard& b : kBoards) {
        SCOPED_TRACE("slot " + std::to_string(b.slot));
        const std::string s = "." + std::to_string(b.slot);
        const bool ring = b.slot == 3 || b.slot == 4;
        EXPECT_EQ(polls("1.2.1.1.30.0", 2).size() >= 1, true);
        EXPECT_EQ(polls("1.2.2.3.1.2" + s, 6).size(), ring ? 0u : 1u) << "402";
        EXPECT_EQ(polls("1.6.1.1.1" + s, 4).size(), ring ? 1u : 0u) << "417";
        const size_t pairs = polls("1.2.2.3.1.4" + s, 25).size();
        const size_t twoPort = polls("1.2.2.3.1.4" + s, 14).size();
        if (b.type == 182) {
            EXPECT_EQ(twoPort, 1u);
            EXPECT_EQ(pairs, 0u);
        } else if (!ring) {
            EXPECT_EQ(pairs, size_t((b.ports + 1) / 2)) << "403";
        }
    }
    // Slot 3 (12 ports, the last two ring ports): five station pairs and
    // one ring pair; slot 4 (8 ports): three and one.
    size_t station3 = 0, ring3 = 0, station4 = 0, ring4 = 0;
    for (const Pdu& p : polls("1.2.1.1.4.0", 10))
        (p.oids[1] == tail("1.2.2.3.1.1.3") ? station3 : station4)++;
    for (const Pdu& p : polls("1.2.1.1.4.0", 8))
        (p.oids[1] == tail("1.2.2.3.1.1.3") ? ring3 : ring4)++;
    EXPECT_EQ(station3, 5u);
    EXPECT_EQ(ring3, 1u);
    EXPECT_EQ(station4, 3u);
    EXPECT_EQ(ring4, 1u);
    EXPECT_EQ(GetWindowWord(w, kWordTemplate), kTplIdle);
    EXPECT_EQ(GetWindowWord(w, kWordOutstanding), 0);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // The next period polls again, the same requests once more.
    const size_t before = polls("1.1.1.2.0", 3).size();
    cycle();
    EXPECT_EQ(polls("1.1.1.2.0", 3).size(), before + 1);
    EXPECT_EQ(polls("1.2.2.3.1.4.2", 25).size(), 24u);
}

// Short of memory for any of its blocks the window is not made: "Low on
// memory." once, and no window is left behind (a hidden window nobody
// owns).
TEST_F(StatusWindow, AWindowWithoutItsBlocksIsNotMadeAndLeavesNothing) {
    bool lowOnMemory = false;
    for (int nth = 1; nth <= 6; ++nth) {
        SCOPED_TRACE(nth);
        wintest::clearBoxes();
        wintest::failNthAllocation(nth);
        HWND w = openStatus(false);
        wintest::failNthAllocation(0);
        if (w) {
            DestroyWindow(w);
            wintest::pumpUntilIdle();
            continue;
        }
        EXPECT_LE(wintest::boxes().size(), 1u);
        if (!wintest::boxes().empty() && wintest::boxes()[0].text == "Low on memory.")
            lowOnMemory = true;
        EXPECT_EQ(wintest::findTopLevel("B3Status"), HWND(0));
    }
    EXPECT_TRUE(lowOnMemory);
    wintest::clearBoxes();
    HWND w = openStatus();
    ASSERT_TRUE(w && IsWindow(w));
}

TEST_F(StatusWindow, FrontPanelShowsEveryBoardAsTheHubServesIt) {
    HWND w = openAndSettle();
    for (const ScenarioBoard& sb : kBoards) {
        SCOPED_TRACE("slot " + std::to_string(sb.slot));
        const torv::ShownBoard b = boardOf(w, sb.slot);
        EXPECT_EQ(b.slot, sb.slot);
        EXPECT_EQ(b.type, sb.type);
        EXPECT_EQ(b.typeText, HANDYBOARDTYPETEXT(sb.type));
        if (sb.type == 34) {
            EXPECT_TRUE(b.typeOnly);
            EXPECT_TRUE(b.ports.empty());
            continue;
        }
        // Slot 1 shows the extra port (template 426 answered), in state 20.
        const int shown = sb.slot == 1 ? sb.ports + 1 : sb.ports;
        ASSERT_EQ(int(b.ports.size()), shown);
        EXPECT_EQ(b.topPort, 0);
        EXPECT_EQ(b.bottomPort, sb.ports <= 12 ? shown - 1 : 9);
        if (sb.slot == 1)
            EXPECT_EQ(b.ports[12].state, 20);
        for (int p = 1; p <= sb.ports; ++p) {
            const int64_t admin = portValue("1.2.2.4.1.3", sb.slot, p);
            BYTE expected;
            if (sb.slot == 3 || sb.slot == 4) {
                const bool ringPort = p > sb.ports - 2;
                if (ringPort)
                    expected = admin == 1 ? (p == sb.ports ? 10 : 9) : admin == 2 ? (p == sb.ports ? 12 : 11) : 0;
                else {
                    const int64_t ringState = portValue("1.2.2.4.3.1.1", sb.slot, p);
                    expected = admin == 1   ? (ringState == 2 ? 8 : ringState == 1 ? 7 : 0)
                               : admin == 2 ? (ringState == 2 ? 5 : ringState == 1 ? 6 : 0)
                                            : 0;
                }
                EXPECT_EQ(b.ports[p - 1].type, ringPort ? 2 : 1) << "port " << p;
            } else if (sb.type == 182) {
                expected = 1;  // shown enabled, with link
            } else {
                const int64_t seg = portValue("1.2.2.4.2.3", sb.slot, p);
                const int64_t link = portValue("1.2.2.4.2.2", sb.slot, p);
                expected = admin == 1 ? 2 : admin != 2 ? 0 : seg == 2 ? 3 : link == 1 ? 4 : 1;
                EXPECT_EQ(b.ports[p - 1].type, portValue("1.2.2.4.2.1", sb.slot, p)) << "port " << p;
            }
            EXPECT_EQ(b.ports[p - 1].state, expected) << "port " << p;
        }
    }
    // Slot 1's ports 2, 4, 5: disabled, no link, partitioned.
    const torv::ShownBoard one = boardOf(w, 1);
    EXPECT_EQ(one.ports[1].state, 2);
    EXPECT_EQ(one.ports[3].state, 4);
    EXPECT_EQ(one.ports[4].state, 3);
    // The token ring boards: ring speed and ring ports, and their bus
    // span (slot 3 right-connected up to slot 4, left-connected).
    const torv::ShownBoard three = boardOf(w, 3), four = boardOf(w, 4);
    EXPECT_EQ(three.ringSpeed, served(tail("1.2.2.3.3.6.3")));
    EXPECT_EQ(four.ringSpeed, served(tail("1.2.2.3.3.6.4")));
    EXPECT_EQ(three.ringPorts, 2);
    EXPECT_EQ(three.ports[2].state, 6) << "port 3 of slot 3 is not inserted";
    for (int s : kTokenRingSlots) {
        const torv::ShownBoard b = boardOf(w, s);
        EXPECT_EQ(b.left, served(tail("1.6.1.1.1." + std::to_string(s))));
        EXPECT_EQ(b.right, served(tail("1.6.1.1.2." + std::to_string(s))));
        EXPECT_EQ(b.bypass, served(tail("1.6.1.1.3." + std::to_string(s))));
    }
    // Slot 3: L 1, R 2, B 1: state 4; slot 4: L 2, R 1: state 3, the span
    // from slot 3 up to slot 4 drawn (right arc of 4's control... as the
    // rules give it).
    EXPECT_EQ(three.busState, 4);
    EXPECT_EQ(four.busState, 3);
    // Empty slots have no control; the date, time and uptime are shown.
    EXPECT_EQ(wintest::childText(w, kIdTime), "09:30:15");
    EXPECT_EQ(wintest::childText(w, kIdDate), "12/27/26");
    EXPECT_FALSE(wintest::childText(w, kIdUptime).empty());
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(StatusWindow, TheUptimeIsTheAgentsAndTheLockIconFollowsTheLock) {
    HWND w = openAndSettle();
    // The hub's clock has not moved since the cycle read it: under a day,
    // hh:mm:ss.
    const int64_t t = served("1.3.6.1.2.1.1.3.0");
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", int(t / 360000), int(t % 360000 / 6000),
                  int(t % 6000 / 100));
    ASSERT_LT(t, 8640000);
    EXPECT_EQ(wintest::childText(w, kIdUptime), expected);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, kByteLock), 1);
    ASSERT_NE(hub.set(tail("1.2.1.1.28.0") + " i 2").find("INTEGER"), std::string::npos);
    cycle();
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, kByteLock), 2);
}

// The small graph: packets and total errors from template 453, a point
// per whole two seconds.
TEST_F(StatusWindow, TheSmallGraphPlotsPacketsAndErrors) {
    HWND w = openAndSettle();
    for (int i = 0; i < 3; ++i)
        cycle();
    widglib::ShownGraph g;
    ASSERT_TRUE(widglib::shownGraph(GetDlgItem(w, kIdGraph), g));
    ASSERT_TRUE(g.find(2));
    ASSERT_TRUE(g.find(4));
    // Three periods of five seconds after the baseline: two points each
    // and a carried second, which the third period turns into a point.
    EXPECT_EQ(g.find(2)->points.size(), 7u);
    for (LONG p : g.find(2)->points)
        EXPECT_GT(p, 100) << "more than a packet a second";
    EXPECT_EQ(g.xRange, 3000);
    ASSERT_EQ(g.xLabels.size(), 3u);
    EXPECT_EQ(g.xLabels[2].text, "NOW");
    EXPECT_EQ(g.xLabels[2].position, 31);
}

// The views: the boards' view modes (token ring slots 7 in the value
// views), the kind button, and the counter column the port pairs ask.
struct ViewCase {
    int button;
    WORD view;      // window word 22
    WORD mode;      // Ethernet boards
    WORD ringMode;  // token ring boards
    const char* kindText;
    bool kindEnabled;
    int column;     // the 403 request's last two columns (0: kind 5)
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << "button " << c.button; }
class Views : public StatusWindow, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(Views, SetTheBoardsTheKindAndTheColumnAsked) {
    const ViewCase c = GetParam();
    HWND w = openAndSettle();
    wintest::command(w, c.button);
    cycle();
    EXPECT_EQ(GetWindowWord(w, kWordView), c.view);
    EXPECT_EQ(wintest::childText(w, kIdKind), c.kindText);
    EXPECT_EQ(wintest::enabled(GetDlgItem(w, kIdKind)), c.kindEnabled);
    for (const ScenarioBoard& b : kBoards) {
        const bool ring = b.slot == 3 || b.slot == 4;
        EXPECT_EQ(boardOf(w, b.slot).viewMode, ring ? c.ringMode : c.mode) << "slot " << b.slot;
    }
    const std::vector<Pdu> pairs = polls("1.2.2.3.1.4.1", 25);
    ASSERT_FALSE(pairs.empty());
    const Pdu& last = pairs.back();
    EXPECT_EQ(last.oids[23], tail("1.2.2.4.2." + std::to_string(c.column) + ".1.11"));
    EXPECT_EQ(last.oids[24], tail("1.2.2.4.2." + std::to_string(c.column) + ".1.12"));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

INSTANTIATE_TEST_SUITE_P(
    All, Views,
    ::testing::Values(ViewCase{kIdStatus, kViewStatus, 0, 0, "Admin/Link", true, 5},
                      ViewCase{kIdLoad, kViewLoad, 1, 7, "- - - - -", false, 5},
                      ViewCase{kIdPortType, kViewPortType, 4, 4, "- - - - -", false, 5},
                      ViewCase{kIdErrors, kViewErrors, 5, 7, "Total Errors", true, 5},
                      ViewCase{kIdFramesize, kViewFramesize, 5, 7, "Runts", true, 10},
                      ViewCase{kIdProtocol, kViewProtocol, 5, 7, "Velmo", true, 25}));

// The counter kinds of the kind button's menus: its text, the column
// asked, and whether the last kind values start again.
struct KindCase {
    WORD command;
    const char* text;
    int column;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.command; }
class Kinds : public StatusWindow, public ::testing::WithParamInterface<KindCase> {};

TEST_P(Kinds, AskTheirColumnAndShowItsShareOfThePackets) {
    const KindCase c = GetParam();
    HWND w = openAndSettle();
    wintest::command(w, kIdErrors);
    menu(w, c.command);
    EXPECT_EQ(wintest::childText(w, kIdKind), c.text);
    cycle();
    cycle();
    const Pdu last = polls("1.2.2.3.1.4.1", 25).back();
    EXPECT_EQ(last.oids[23], tail("1.2.2.4.2." + std::to_string(c.column) + ".1.11"));
    // Two cycles after the change slot 1's first port shows its counter's
    // share of the packets (hundredths of a percent).
    const torv::ShownBoard b = boardOf(w, 1);
    EXPECT_GT(b.ports[0].value, 0);
    EXPECT_LE(b.ports[0].value, 10000);
}

INSTANTIATE_TEST_SUITE_P(All, Kinds,
                         ::testing::Values(KindCase{700, "Errors", 5}, KindCase{701, "Collisions", 5},
                                           KindCase{707, "CRC", 9}, KindCase{714, "TCP/IP", 24},
                                           KindCase{718, "64 - 127", 28}, KindCase{722, "1024 - 1518", 32}));

TEST_F(StatusWindow, AKindChangeStartsTheSharesAgainButTheStatusKindsDoNot) {
    HWND w = openAndSettle();
    wintest::command(w, kIdErrors);
    cycle();
    cycle();
    EXPECT_GT(boardOf(w, 1).ports[0].value, 0);
    // "CRC": the first sample after the change shows 0.
    menu(w, 707);
    cycle();
    EXPECT_EQ(boardOf(w, 1).ports[0].value, 0);
    cycle();
    EXPECT_GT(boardOf(w, 1).ports[0].value, 0);
    // Admin, Link, Admin/Link keep the values.
    wintest::command(w, kIdStatus);
    menu(w, 725);
    EXPECT_EQ(GetWindowWord(w, kWordKind), kKindLink);
    cycle();
    const torv::ShownBoard b = boardOf(w, 1);
    EXPECT_EQ(b.ports[1].state, portValue("1.2.2.4.2.2", 1, 2) == 2 ? 18 : 19);
    EXPECT_EQ(b.ports[3].state, 19) << "port 4 has no link";
    menu(w, 724);
    cycle();
    EXPECT_EQ(boardOf(w, 1).ports[1].state, 2) << "Admin: disabled";
    EXPECT_EQ(boardOf(w, 1).ports[0].state, 1);
    EXPECT_EQ(boardOf(w, 3).ports[2].state, 1) << "a token ring station port enabled";
}

// "Collisions" asks column 5, and only a board created while it is the
// Errors view's kind shows collision values (view mode 2).
TEST_F(StatusWindow, ABoardCreatedUnderCollisionsShowsCollisions) {
    HWND w = openAndSettle();
    wintest::command(w, kIdErrors);
    menu(w, 701);
    EXPECT_EQ(GetWindowWord(w, kWordKind), kKindCollisions);
    EXPECT_EQ(boardOf(w, 6).viewMode, 5) << "a board made before keeps its mode";
    ASSERT_NE(hub.control("board remove 6").find("ok"), std::string::npos);
    cycle();
    ASSERT_NE(hub.control("board insert 6").find("ok"), std::string::npos);
    cycle();
    EXPECT_EQ(boardOf(w, 6).viewMode, 2);
    cycle();
    for (const torv::ShownPort& p : boardOf(w, 6).ports)
        EXPECT_LE(p.collisions, 10000);
}

// Load: the bytes that passed between two cycles, in hundredths of a
// percent of 10 Mbit/s, from the second cycle on.
TEST_F(StatusWindow, TheLoadIsTheBytesBetweenTwoCycles) {
    HWND w = openAndSettle();
    wintest::command(w, kIdLoad);
    // The first cycle after opening ran at this hub time: the values it
    // read are the ones the hub serves now... after the settle's 100 ms;
    // the next cycles run exactly one period apart.
    cycle();
    uint64_t before[4];
    for (int p = 1; p <= 4; ++p)
        before[p - 1] = uint64_t(portValue("1.2.2.4.2.13", 1, p));
    const torv::ShownBoard first = boardOf(w, 1);
    EXPECT_FALSE(first.ports[0].empty) << "a load from the second cycle on";
    cycle();
    const torv::ShownBoard b = boardOf(w, 1);
    for (int p = 1; p <= 4; ++p) {
        const uint64_t bytes = uint64_t(portValue("1.2.2.4.2.13", 1, p));
        const uint64_t load = (bytes - before[p - 1]) * 200 / (uint64_t(kPollMs) * 25);
        EXPECT_EQ(b.ports[p - 1].load, WORD(std::min<uint64_t>(load, 0xFFFF))) << "port " << p;
    }
    EXPECT_EQ(b.viewMode, 1);
}

// A device that stops answering: one box, the window keeps its last
// values, polls no more and stays closable.
TEST_F(StatusWindow, ASilentDeviceShowsOneBoxAndThePanelKeepsItsValues) {
    HWND w = openAndSettle();
    const testkit::NoRetries quick;
    const torv::ShownBoard before = boardOf(w, 2);
    wintest::setSocketPatience(300);
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    for (int i = 0; i < 6 && wintest::boxes().empty(); ++i)
        advance(kPollMs);
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    wintest::restoreSocketPatience();
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Device not responding."});
    ASSERT_FALSE(wintest::boxes().empty());
    EXPECT_EQ(wintest::boxes()[0].owner, w);
    const size_t sent = requests().size();
    for (int i = 0; i < 4; ++i)
        cycle();
    EXPECT_EQ(requests().size(), sent) << "no more polls";
    EXPECT_EQ(wintest::boxes().size(), 1u);
    const torv::ShownBoard after = boardOf(w, 2);
    ASSERT_EQ(after.ports.size(), before.ports.size());
    for (size_t p = 0; p < after.ports.size(); ++p)
        EXPECT_EQ(after.ports[p].state, before.ports[p].state);
    // Closable: Cancel closes it.
    wintest::command(w, kIdCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(IsWindow(w));
}

// A board taken out of its slot: its control goes at the next cycle, the
// rest polls on without a box.
TEST_F(StatusWindow, ABoardTakenOutGoesFromThePanel) {
    HWND w = openAndSettle();
    ASSERT_TRUE(GetDlgItem(w, 5));
    ASSERT_NE(hub.control("board remove 6").find("ok"), std::string::npos);
    cycle();
    EXPECT_FALSE(GetDlgItem(w, 5));
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, kByteSlotMask), 0xDF);
    EXPECT_EQ(GetWindowWord(w, kWordTemplate), kTplIdle);
    ASSERT_NE(hub.control("board insert 6").find("ok"), std::string::npos);
    cycle();
    EXPECT_EQ(int(boardOf(w, 6).ports.size()), 8);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// One request of the cycle never answered (the agent ignores slot 6's
// board objects): one box, and the cycle stops there.
TEST_F(StatusWindow, ARequestNeverAnsweredStopsTheCycleWithOneBox) {
    HWND w = openAndSettle();
    const testkit::NoRetries quick;
    wintest::setSocketPatience(300);
    ASSERT_NE(hub.control("ignore " + tail("1.2.2.3.1.2.6")).find("ok"), std::string::npos);
    for (int i = 0; i < 6 && wintest::boxes().empty(); ++i)
        cycle();
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Device not responding."});
    ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
    wintest::restoreSocketPatience();
    const size_t sent = requests().size();
    cycle();
    cycle();
    EXPECT_EQ(requests().size(), sent);
    EXPECT_EQ(wintest::boxes().size(), 1u);
    EXPECT_TRUE(IsWindow(w));
    // The board menus still reach the device.
    boardItem(w, 212, 1, 0);
    EXPECT_EQ(portValue("1.2.2.4.1.3", 1, 1), 1);
}

// A reply that is not the answer in flight moves nothing: not the chain's
// template, not its count, not the panel.
TEST_F(StatusWindow, AReplyThatIsNotTheAnswerInFlightMovesNothing) {
    HWND w = openAndSettle();
    ASSERT_EQ(GetWindowWord(w, kWordTemplate), kTplIdle);
    const torv::ShownBoard before = boardOf(w, 1);
    // A port pair reply of slot 1 claiming every port is disabled, while
    // the chain is idle; a stray failure of a cycle template.
    uint8_t pair[100] = {};
    auto put = [&](size_t at, uint32_t v) { std::memcpy(pair + at, &v, 4); };
    put(0, 12);
    put(4, 1);
    put(20, 1);
    put(24, 2);
    put(36, 1);
    put(40, 1);
    const size_t sent = requests().size();
    wintest::send(w, DORICM_DATA, kTplPortPair, LPARAM(pair));
    wintest::send(w, DORICM_NORESPONSE, kTplEthernetBoard, 0);
    wintest::send(w, DORICM_DATA, kTplChassis, LPARAM(pair));
    wintest::pumpUntilIdle();
    EXPECT_EQ(GetWindowWord(w, kWordTemplate), kTplIdle);
    EXPECT_EQ(GetWindowWord(w, kWordOutstanding), 0);
    EXPECT_EQ(requests().size(), sent);
    EXPECT_EQ(boardOf(w, 1).ports[0].state, before.ports[0].state);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // While the cycle runs its port pairs, an answer of another template
    // (the lock, a name) sends nothing again: each slot is asked once.
    cycle();
    EXPECT_EQ(polls("1.2.2.3.1.4.2", 25).size(), 24u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(StatusWindow, Picture) {
    HWND w = openAndSettle();
    for (int i = 0; i < 4; ++i)
        cycle();
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    picture(w, "brk3-status.png");
}

} // namespace
} // namespace brk3test
