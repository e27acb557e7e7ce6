// The source addresses window on the simulated module, opened as ORLN's
// port menu opens it: the port's addresses against what the hub lists,
// with names from the name file and end-node marks; double clicks; the
// ageing time shown, checked and set; and the failures.
#include <handylib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "../../platform/handylib/tests/dialog_steps.h"
#include "host.h"
#include "pdus.h"

namespace k4test {
namespace {

// Control ids in the window. kAgeing is the text that shows the ageing time, kAgeingPrompt the
// command that asks for a new one.
enum : int { kHelp = 2, kCancel = 3, kList = 4, kAgeing = 8, kAgeingPrompt = 9 };

constexpr char kRange[] = "Ageing time must be between 1 and 4320";

class SourceAddresses : public Kvar4Host {
protected:
    // The base class comes first, because writeDataFiles needs the hub's work folder. Both files
    // are in place before a test opens its first window.
    void SetUp() override {
        Kvar4Host::SetUp();
        writeDataFiles();
    }
    // The end-node list in HANDYLIB's data folder and the name file that
    // WIN.INI names.
    void writeDataFiles(bool withNames = true) {
        char directory[256];
        HANDYGETDIRECTORY(directory, sizeof directory);
        // The printer's address stands in this list and in the name file below, so the tests can
        // tell which of the two a line shows when both apply.
        std::ofstream(std::string(directory) + "/endnodes.txt")
            << "00-00-81-20-01-01 Workstation in room 12\n00-00-5E-00-01-02 The printer\n";
        namesPath = hub.workDir() + "/names.txt";
        if (withNames)
            std::ofstream(namesPath) << "00-00-5E-00-01-02 = Printer 2\n00-00-81-40-03-02 Scanner\n";
        // The entry is written even without names. WIN.INI then names a path at which this call
        // has put no file.
        WriteProfileString("Openview", "SrcAddrFileName", namesPath.c_str());
    }
    // Takes the first source-address call ORLN makes for the board and swaps in the port, so the
    // community index and the rest stay those of that board. A board without such a call gives an
    // empty Call.
    Call portCall(int board, int port) {
        for (const Call& c : callsOf(kSrcAddr))
            if (c.board == board) {
                Call k = c;
                k.port = port;
                return k;
            }
        return {};
    }
    // The addresses the hub lists for a port, as the window writes them.
    std::vector<std::string> hubAddresses(const Call& c) {
        std::vector<std::string> out;
        // Walks the address column from the instance .board.port, with the community of the call's
        // network, so the expected list comes from the hub and not from the window under test.
        std::istringstream lines(hub.walk(oidOf("rptrPortSrcAddrAddressList", "." + std::to_string(c.board) + "." +
                                                                           std::to_string(c.port)),
                                          communityOf(c.communityIndex)));
        for (std::string line; std::getline(lines, line);) {
            // Lines that hold no hex string are skipped, so a port without addresses gives an
            // empty list.
            size_t at = line.find("Hex-STRING: ");
            if (at == std::string::npos)
                continue;
            // The marker "Hex-STRING: " is 12 characters long. What follows, such as "00 00 81 20
            // 01 01", is split at the blanks and joined again with dashes to 00-00-81-20-01-01.
            std::string hex = line.substr(at + 12), mac;
            std::istringstream bytes(hex);
            for (std::string b; bytes >> b;)
                mac += (mac.empty() ? "" : "-") + b;
            out.push_back(mac);
        }
        return out;
    }
    // Taken before a window opens, the count is also the index of the first PDU that the window
    // causes.
    size_t pduCount() { return receivedPdus(hub.record()).size(); }

    std::string namesPath;
};

TEST_F(SourceAddresses, ListsEachPortsAddressesWithTheirNamesOrEndNodeMarks) {
    for (const Call& c : callsOf(kSrcAddr)) {
        SCOPED_TRACE("board " + std::to_string(c.board) + " port " + std::to_string(c.port));
        const size_t before = pduCount();
        HWND w = open(c);
        ASSERT_TRUE(w && IsWindow(w));
        // Copied before hubAddresses and hub.value ask the hub themselves, so their requests
        // cannot be among those examined below.
        const std::vector<Received> pdus = receivedPdus(hub.record());
        expectOpened(c, w, kvar4::kSrcAddrClass, "Source Addresses");
        EXPECT_TRUE(wintest::boxes().empty()) << "an empty list is no failure";
        const std::vector<std::string> lines = wintest::listLines(w, kList);
        const std::vector<std::string> listed = hubAddresses(c);
        // The loop below indexes both lists by the same number, so a difference in length has to
        // stop the test here.
        ASSERT_EQ(lines.size(), listed.size());
        // An address written with dashes takes 17 characters. A name or the end-node mark may
        // follow it and is left out of the comparison.
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].substr(0, 17), listed[i]);
        // substr(9) drops the "INTEGER: " in front of the value, so "INTEGER: 30" is compared as
        // "30".
        EXPECT_EQ(wintest::childText(w, kAgeing),
                  hub.value(oidOf("rptrSrcAddrMgmtSrcAgeInterval", ".0"), communityOf(c.communityIndex)).substr(9));
        // One get an index, 1 up to the first the agent does not have, each
        // with the network's community.
        const std::string list = oidOf("rptrPortSrcAddrAddressList") + ".";
        std::vector<std::string> asked;
        for (size_t i = before; i < pdus.size(); ++i)
            for (const auto& b : pdus[i].bindings)
                if (b.first.rfind(list, 0) == 0) {
                    asked.push_back(b.first.substr(list.size()));
                    EXPECT_EQ(pdus[i].kind, "GetRequest");
                    EXPECT_EQ(pdus[i].community, communityOf(c.communityIndex));
                }
        // The extra request is the one that finds the end of the list. A port with three addresses
        // is asked for indexes 1 to 4.
        ASSERT_EQ(asked.size(), listed.size() + 1);
        // What is left after the prefix is board, port and index. For board 2, port 1 the requests
        // must run 2.1.1, 2.1.2 and so on, without gaps or repeats.
        for (size_t n = 0; n < asked.size(); ++n)
            EXPECT_EQ(asked[n], std::to_string(c.board) + "." + std::to_string(c.port) + "." + std::to_string(n + 1));
        // The window is gone and its messages are worked off before the next call takes its own
        // PDU count.
        DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
    // Board A's port 1 holds a named address, a bare one and an end node.
    HWND w = open(portCall(2, 1));
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::listLines(w, kList),
              (std::vector<std::string>{"00-00-5E-00-01-02   Printer 2", "08-00-2B-11-22-33",
                                        "00-00-81-20-01-01 (E)"}));
}

TEST_F(SourceAddresses, PortMinusOneIsPortZero) {
    const Call c = portCall(2, -1);
    const size_t before = pduCount();
    HWND w = open(c);
    ASSERT_TRUE(w);
    const std::vector<Received> pdus = receivedPdus(hub.record());
    bool asked = false;
    for (size_t i = before; i < pdus.size(); ++i)
        for (const auto& b : pdus[i].bindings)
            asked = asked || b.first == oidOf("rptrPortSrcAddrAddressList", ".2.0.1");
    EXPECT_TRUE(asked);
    EXPECT_TRUE(wintest::listLines(w, kList).empty());
}

TEST_F(SourceAddresses, ADoubleClickOpensAnEndNodeAndRefusesAnyOtherLine) {
    HWND w = open(portCall(2, 1));
    ASSERT_TRUE(w);
    ASSERT_EQ(wintest::listLines(w, kList).size(), 3u);
    SendDlgItemMessage(w, kList, LB_SETCURSEL, 2, 0);
    wintest::command(w, kList, LBN_DBLCLK);
    wintest::pumpUntilIdle();
    // Looked at before the caption, so a refusal box cannot pass for the end-node window.
    EXPECT_TRUE(wintest::boxes().empty());
    EXPECT_TRUE(wintest::findVisibleCaption("End Node 00-00-81-20-01-01"));
    for (int line : {0, 1}) {
        // The printer is an end node too, but its line shows its name.
        wintest::clearBoxes();
        // The selection is set by message and the notification is sent separately, so the window
        // has to read the chosen line when the double click arrives.
        SendDlgItemMessage(w, kList, LB_SETCURSEL, WPARAM(line), 0);
        wintest::command(w, kList, LBN_DBLCLK);
        // Stops the test unless there is exactly one box, because the next two lines read the
        // first entry.
        ASSERT_EQ(wintest::boxes().size(), 1u) << line;
        EXPECT_EQ(wintest::boxes()[0].text, "This Address Is Not An End Node");
        EXPECT_EQ(wintest::boxes()[0].caption, "End Node");
    }
    wintest::clearBoxes();
    // An index of -1 removes the selection from a list box, so the double click arrives with no
    // current line.
    SendDlgItemMessage(w, kList, LB_SETCURSEL, WPARAM(-1), 0);
    wintest::command(w, kList, LBN_DBLCLK);
    EXPECT_TRUE(wintest::boxes().empty()) << "no line chosen, nothing to say";
}

TEST_F(SourceAddresses, TheAgeingTimeIsCheckedThenSetWithTheNetworksCommunity) {
    const Call c = portCall(4, 3);
    HWND w = open(c);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::listLines(w, kList),
              (std::vector<std::string>{"00-00-81-40-03-01", "00-00-81-40-03-02   Scanner"}));
    EXPECT_EQ(wintest::childText(w, kAgeing), "30");
    std::string prompt;
    using namespace dialogsteps;
    // Queued before the command that opens the prompt, because the steps have to work it while it
    // is open. The first one notes the prompt's text and the value it offers before typing over
    // it. The entries 0 and 4321 lie just outside the range, the third is empty and 12a is not a
    // number. 4294967297 is 2 to the 32nd plus 1, which would wrap to an acceptable 1 in 32 bits.
    // The sixth entry, 60, is accepted, which leaves five refusals.
    whenIdle({[&](HWND box) {
                  prompt = wintest::childText(box, 100) + "|" + wintest::childText(box, kEditField);
                  type("0")(box);
              },
              press(IDOK), type("4321"), press(IDOK), type(""), press(IDOK), type("12a"), press(IDOK),
              type("4294967297"), press(IDOK), type("60"), press(IDOK)});
    const size_t before = pduCount();
    wintest::command(w, kAgeingPrompt);
    wintest::pumpUntilIdle();
    EXPECT_EQ(prompt, "Enter Device Ageing Time|30");
    ASSERT_EQ(wintest::boxes().size(), 5u) << "each refused entry says why";
    for (const auto& box : wintest::boxes()) {
        EXPECT_EQ(box.text, kRange);
        EXPECT_EQ(box.caption, "Source Addresses");
    }
    std::vector<Received> sets;
    // Goes through the whole record and not just the PDUs after the command, so a set sent while
    // the window opened would be counted too.
    for (const Received& p : receivedPdus(hub.record()))
        if (p.kind == "SetRequest")
            sets.push_back(p);
    ASSERT_EQ(sets.size(), 1u) << "only the accepted entry is sent";
    ASSERT_EQ(sets[0].bindings.size(), 1u);
    EXPECT_EQ(sets[0].bindings[0].first, oidOf("rptrSrcAddrMgmtSrcAgeInterval", ".0"));
    // The record writes type and value without a blank between them, unlike the text that
    // hub.value returns.
    EXPECT_EQ(sets[0].bindings[0].second, "INTEGER:60");
    EXPECT_EQ(sets[0].community, communityOf(c.communityIndex));
    (void)before;
    // Time has to pass for the next poll, which reads the value back from the agent.
    advance(3000);
    EXPECT_EQ(wintest::childText(w, kAgeing), "60") << "the continuous poll shows the agent's new value";
}

TEST_F(SourceAddresses, ARefusedSetSaysSoAndTheWindowGoesOn) {
    HWND w = open(portCall(4, 3));
    ASSERT_TRUE(w);
    // The object is named without its instance. The reply must contain "ok", or the rest of the
    // test would run against an agent that still accepts the set.
    ASSERT_NE(hub.control("refuse " + oidOf("rptrSrcAddrMgmtSrcAgeInterval")).find("ok"), std::string::npos);
    dialogsteps::whenIdle({dialogsteps::type("90"), dialogsteps::press(IDOK)});
    wintest::command(w, kAgeingPrompt);
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    advance(3000);
    // Still the agent's 30 and not the 90 that was typed, because a later poll would show a value
    // that had really been set.
    EXPECT_EQ(wintest::childText(w, kAgeing), "30");
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(SourceAddresses, TheAgeingPollReportsAnOutageOnce) {
    testkit::NoRetries noRetries;
    HWND w = open(portCall(2, 1));
    ASSERT_TRUE(w);
    wintest::setSocketPatience(100);
    // Boxes are not cleared between the rounds, so the count must be 1 during and after the first
    // outage and 2 during and after the second. Six steps of silence give several polls the chance
    // to report the same outage again.
    for (int outage = 0; outage < 2; ++outage) {
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        for (int i = 0; i < 6; ++i)
            advance(3000);
        EXPECT_EQ(wintest::boxes().size(), size_t(outage + 1)) << "one box for outage " << outage;
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        // Answered polls end the outage. Without them the second round would continue the first
        // one and bring no new box.
        for (int i = 0; i < 3; ++i)
            advance(3000);
        EXPECT_EQ(wintest::boxes().size(), size_t(outage + 1));
    }
    wintest::restoreSocketPatience();
    for (const auto& box : wintest::boxes())
        EXPECT_EQ(box.text, "Reception Failure.");
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(SourceAddresses, AfterAFailedLoadLaterWindowsShowBareAddresses) {
    // SetUp has already written this file and named it in WIN.INI, so removing it makes the first
    // window's load fail with the entry still in place.
    std::remove(namesPath.c_str());
    HWND first = open(portCall(2, 1));
    ASSERT_TRUE(first);
    // Without names the printer's line shows that it is an end node.
    EXPECT_EQ(wintest::listLines(first, kList)[0], "00-00-5E-00-01-02 (E)");
    DestroyWindow(first);
    // The file is back under the same path, so the missing names in the second window come from
    // the earlier failure and not from a missing file.
    writeDataFiles(true);
    HWND second = open(portCall(2, 1));
    ASSERT_TRUE(second);
    EXPECT_EQ(wintest::listLines(second, kList)[0], "00-00-5E-00-01-02 (E)") << "the library no longer looks names up";
    // The end-node list is a separate file, so its marks go on working after the name file has
    // failed.
    EXPECT_EQ(wintest::listLines(second, kList)[2], "00-00-81-20-01-01 (E)");
}

TEST_F(SourceAddresses, CancelClosesTheWindowAndFreesItsNames) {
    // Counted before the window opens. The count must rise while the window is open and return to
    // this number after Cancel, so a block left behind fails the test.
    const size_t blocks = hubwin::liveGlobalBlocks();
    HWND w = open(portCall(2, 1));
    ASSERT_TRUE(w);
    EXPECT_GT(hubwin::liveGlobalBlocks(), blocks);
    wintest::command(w, kCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(hubwin::liveGlobalBlocks(), blocks);
}

// An agent whose address list holds values of eight bytes.
class SourceAddressesOfEightBytes : public SourceAddresses {
protected:
    // Starts the host with a changed scenario in place of the base class's SetUp. The data files
    // still come afterwards, because their folder belongs to the started hub.
    void SetUp() override {
        startHost({}, moduleScenarioWith([](std::string& family) {
                      const std::string column = "rptrPortSrcAddrAddressList:address";
                      const size_t at = family.find(column);
                      if (at != std::string::npos)
                          family.replace(at, column.size(), "rptrPortSrcAddrAddressList:=ABCDEFGH");
                  }));
        writeDataFiles();
    }
};

TEST_F(SourceAddressesOfEightBytes, AValueThatIsNoAddressEndsTheWalk) {
    // The index of the first PDU that belongs to this window.
    const size_t before = pduCount();
    HWND w = open(portCall(2, 1));
    ASSERT_TRUE(w);
    EXPECT_TRUE(wintest::listLines(w, kList).empty());
    EXPECT_TRUE(wintest::boxes().empty());
    const std::string list = oidOf("rptrPortSrcAddrAddressList") + ".";
    int asked = 0;
    const std::vector<Received> pdus = receivedPdus(hub.record());
    for (size_t i = before; i < pdus.size(); ++i)
        for (const auto& b : pdus[i].bindings)
            asked += b.first.rfind(list, 0) == 0;
    // One request, for index 1. Its value is not six bytes long, so nothing is listed and index 2
    // is not asked for; the walk ends as quietly as at the end of a list.
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace k4test

namespace k4test {
namespace {

TEST_F(SourceAddresses, FailsWithItsTextAndQvalinksWhenTheCallerHoldsNoReference) {
    // A window that the test makes itself and hands to open as the caller.
    HWND stranger = CreateWindow("K4TestHost", "no reference", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0,
                                 GetModuleHandle(nullptr), nullptr);
    // Counted with the stranger already there, so the comparison at the end finds a window left
    // over from the failed call.
    const size_t windows = wintest::topLevelWindows().size();
    EXPECT_EQ(open(portCall(2, 1), stranger), HWND(0));
    ASSERT_EQ(wintest::boxes().size(), 2u);
    EXPECT_EQ(wintest::boxes()[0].text, "Can't Create Window");
    EXPECT_EQ(wintest::boxes()[0].caption, "Source Addresses");
    // The second box's wording is left open; the test asks only that it says something under the
    // same caption.
    EXPECT_FALSE(wintest::boxes()[1].text.empty());
    EXPECT_EQ(wintest::boxes()[1].caption, "Source Addresses");
    EXPECT_EQ(wintest::topLevelWindows().size(), windows);
    DestroyWindow(stranger);
}

} // namespace
} // namespace k4test
