// The source addressing window, opened from a port menu of the status
// window: the addresses the port has seen (portSourceAddr.slot.port.1, .2,
// ... until noSuchName), named from the file the platform ini's
// "SrcAddrFileName" gives, and the device's ageing time, shown and set
// within 1 to 1440 minutes.
#include <handylib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "handylib/tests/dialog_steps.h"
#include "statustest.h"

namespace brk3test {
namespace {

// Dialog item ids. kAgeing is only read, as the shown time in minutes; kAgeingPrompt is sent as a
// command and brings up the dialog in which a new time is entered.
constexpr int kList = 4, kAgeing = 8, kAgeingPrompt = 9, kCancel = 3;

// Fixture that points the user's profile entry "ovinistring" at an ini of its own. The entry lives
// outside the process and outlasts a test, so its former value is kept in savedIni and written
// back by TearDown.
class SourceAddressing : public StatusWindow {
protected:
    void SetUp() override {
        // The base goes first, since usePlatformIni writes its files into the hub's work
        // directory.
        StatusWindow::SetUp();
        char named[260] = "";
        GetProfileString("OpenView", "ovinistring", "", named, sizeof named);
        // Must be read before usePlatformIni overwrites the entry. An empty string stands for an
        // entry that was missing or blank.
        savedIni = named;
        usePlatformIni(kNames);
    }
    // The hub started again with a chassis of the test's own, and the
    // test's platform ini with it.
    void restart(const std::string& whole) {
        // The former entry is back in place while the hub restarts, so the host does not start on
        // the test's ini; usePlatformIni then follows, because it needs the new hub's work
        // directory. A null value deletes the entry instead of leaving it blank.
        WriteProfileString("OpenView", "ovinistring", savedIni.empty() ? nullptr : savedIni.c_str());
        hub.stop();
        startHost({}, whole);
        usePlatformIni(kNames);
    }
    // The two lines separate address and name differently, one by " = " and one by a tab, so both
    // forms are tested. The third address used below, 10-00-5A-00-00-01, has no name here.
    static constexpr const char kNames[] = "08-00-2B-11-22-33 = Printer 3\n00-00-81-01-02-03\tBridge west\n";
    void TearDown() override {
        StatusWindow::TearDown();
        WriteProfileString("OpenView", "ovinistring", savedIni.empty() ? nullptr : savedIni.c_str());
    }
    // A platform ini of the test's own whose "SrcAddrFileName" names a file
    // with `names`.
    void usePlatformIni(const std::string& names) {
        const std::string ini = hub.workDir() + "/ov.ini", file = hub.workDir() + "/names.txt";
        // The stream is a temporary that closes at the end of this statement, so the names are on
        // disk before the ini refers to them.
        std::ofstream(file) << names;
        // The platform's other settings (where the MIB database is) stay.
        char data[260] = "";
        GetProfileString("OpenView", "DefaultDataPath", "", data, sizeof data);
        // With a former ini, its own entry wins and the value just read from the user's profile
        // serves as the default. Without one, the profile's value is used alone.
        if (!savedIni.empty())
            GetPrivateProfileString("OpenView", "DefaultDataPath", data, data, sizeof data, savedIni.c_str());
        WritePrivateProfileString("OpenView", "DefaultDataPath", data, ini.c_str());
        // Profile section names ignore case, so this lands in the same section as the entry above.
        WritePrivateProfileString("Openview", "SrcAddrFileName", file.c_str(), ini.c_str());
        WriteProfileString("OpenView", "ovinistring", ini.c_str());
    }
    // Takes the port index from 0, while the object instances count ports from 1: open(1, 2) is
    // checked by walked(1, 3). The last settle lets the first requests finish before a test looks.
    // The result may be 0, so callers assert it; status is kept for a test that closes the parent
    // itself.
    HWND open(WORD slot, WORD portIndex) {
        status = openAndSettle();
        boardItem(status, 215, slot, portIndex);
        HWND w = wintest::findTopLevel("BRK3SourceAddresses");
        EXPECT_TRUE(w);
        settle();
        return w;
    }
    // The walk's gets of portSourceAddr.slot.port.i, by i.
    std::vector<int> walked(int slot, int port) const {
        // The closing dot matters: without it, port 3 would also match port 30.
        const std::string prefix = oidOf("portSourceAddr") + at(slot, port) + ".";
        std::vector<int> out;
        for (const Pdu& p : requests())
            if (p.type == "GetRequest")
                for (const std::string& oid : p.oids)
                    if (oid.rfind(prefix, 0) == 0)
                        out.push_back(std::atoi(oid.c_str() + prefix.size()));
        return out;
    }
    // Confirms `text` in the ageing time's dialog (Cancel after it when
    // the dialog stays).
    void enterAgeing(HWND w, const std::string& text) {
        // The steps are handed over before the command that opens the dialog, so they are ready
        // when it waits for input.
        dialogsteps::whenIdle({[text](HWND box) {
                                   SetDlgItemText(box, brk3::kIdNameEdit, text.c_str());
                                   // Setting an edit's text from code clears its modified flag,
                                   // whereas typing sets it; raising the flag by hand makes the
                                   // entry look typed.
                                   SendDlgItemMessage(box, brk3::kIdNameEdit, EM_SETMODIFY, 1, 0);
                               },
                               dialogsteps::press(IDOK), dialogsteps::press(IDCANCEL)});
        wintest::command(w, kAgeingPrompt);
        settle();
        // Removes the hook, so no step left over from this entry can act on a later dialog.
        wintest::onStarved(nullptr);
    }
    // Values of every ageing set the hub has recorded since it started, in order and including
    // refused ones. Tests therefore compare with an earlier snapshot or expect the whole history.
    std::vector<int64_t> ageingSets() const {
        std::vector<int64_t> out;
        for (const auto& [oid, value] : setBindings())
            if (oid == oidOf("deviceSrcAddrAgingTime") + ".0")
                out.push_back(numberOf(value));
        return out;
    }
    std::string savedIni;
    HWND status = 0;
};

TEST_F(SourceAddressing, ListsThePortsAddressesWithTheirNamesAndTheAgeingTime) {
    // Each pair is a piece of the scenario's text and its replacement: the port's single address
    // becomes three.
    restart(scenarioWith({{"addresses=08-00-2B-11-22-33",
                           "addresses=08-00-2B-11-22-33,00-00-81-01-02-03,10-00-5A-00-00-01"}}));
    HWND w = open(1, 2);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "Source Addresses");
    const std::vector<std::string> lines = wintest::listLines(w, kList);
    ASSERT_EQ(lines.size(), 3u);
    // An address is 17 characters, six pairs of digits and five dashes. A name follows after three
    // spaces, which is why the unnamed line must hold no run of three.
    EXPECT_EQ(lines[0].substr(0, 17), "08-00-2B-11-22-33");
    EXPECT_NE(lines[0].find("   Printer 3"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("   Bridge west"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].substr(0, 17), "10-00-5A-00-00-01");
    EXPECT_EQ(lines[2].find("   "), std::string::npos) << "no name for it: " << lines[2];
    // The walk asks index 1 to 4; the fourth ends it without a box.
    EXPECT_EQ(walked(1, 3), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(wintest::boxTexts().empty());
    EXPECT_EQ(served(oidOf("deviceSrcAddrAgingTime") + ".0"), 5);
    EXPECT_EQ(wintest::childText(w, kAgeing), "5");
    picture(w, "brk3-srcaddr.png");
    wintest::command(w, kCancel);
    settle();
    EXPECT_FALSE(wintest::exists(w));
}

TEST_F(SourceAddressing, APortWithoutAddressesEndsTheWalkQuietly) {
    HWND w = open(2, 0);
    // Slot 2, port index 0 has no addresses in the standard scenario, so the get of index 1 is the
    // first and last of the walk.
    ASSERT_TRUE(w);
    EXPECT_TRUE(wintest::listLines(w, kList).empty());
    EXPECT_EQ(walked(2, 1), std::vector<int>{1});
    EXPECT_TRUE(wintest::boxTexts().empty());
    // The ageing time goes on being read.
    const size_t before = requests().size();
    advance(30000);
    EXPECT_GT(requests().size(), before);
    EXPECT_TRUE(wintest::boxTexts().empty());
}

TEST_F(SourceAddressing, TheAgeingTimeIsSentOnlyWithinOneTo1440Minutes) {
    HWND w = open(1, 2);
    ASSERT_TRUE(w);
    // A number out of range is said by FAULTLIB under the window's caption,
    // an entry that is no number by a plain box without one.
    constexpr int kRange = 1, kNoNumber = 2;
    // 4294967297 is 2 to the 32nd plus 1: cut to 32 bits it would become 1 and pass the range
    // check. "-5" counts as no number, not as out of range, and blanks around " 30 " are accepted.
    // 0 can mark a refusal because it is never a valid time.
    const struct {
        const char* text;
        int64_t sent; // 0: refused
        int box;
    } cases[] = {
        {"0", 0, kRange}, {"1441", 0, kRange}, {"4294967297", 0, kRange}, {"12a", 0, kNoNumber},
        {"", 0, kNoNumber}, {"-5", 0, kNoNumber}, {"1", 1, 0}, {"1440", 1440, 0}, {" 30 ", 30, 0}, {"10", 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        wintest::clearBoxes();
        // The history grows from case to case: a refused entry must leave it unchanged, an
        // accepted one must add exactly one set.
        const std::vector<int64_t> before = ageingSets();
        enterAgeing(w, c.text);
        std::vector<int64_t> now = ageingSets();
        if (c.sent == 0) {
            EXPECT_EQ(now, before);
            ASSERT_EQ(wintest::boxTexts(), std::vector<std::string>{"Ageing time must be between 1 and 1440"});
            const hubwin::RecordedBox& box = wintest::boxes()[0];
            EXPECT_EQ(box.hasCaption, c.box == kRange);
            EXPECT_EQ(box.caption, c.box == kRange ? "Source Addresses" : "");
        } else {
            ASSERT_EQ(now.size(), before.size() + 1);
            EXPECT_EQ(now.back(), c.sent);
            EXPECT_EQ(served(oidOf("deviceSrcAddrAgingTime") + ".0"), c.sent);
            EXPECT_TRUE(wintest::boxTexts().empty());
        }
    }
    EXPECT_TRUE(wintest::exists(w));
}

TEST_F(SourceAddressing, ADoubleClickOnALineThatIsNoEndNodeSaysSo) {
    HWND w = open(1, 2);
    ASSERT_TRUE(w);
    ASSERT_EQ(wintest::listLines(w, kList).size(), 1u);
    // Selecting by message sends the parent no notification, so the double click is sent
    // separately below.
    SendDlgItemMessage(w, kList, LB_SETCURSEL, 0, 0);
    wintest::command(w, kList, LBN_DBLCLK);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "This Address Is Not An End Node");
    EXPECT_EQ(wintest::boxes()[0].caption, "End Node");
}

TEST_F(SourceAddressing, ASilentDeviceIsReportedOnceAnOutage) {
    testkit::NoRetries noRetries;
    wintest::setSocketPatience(100);
    // Silenced before the window opens, so the walk's very first get times out as well as the
    // ageing poll.
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    HWND w = open(1, 2);
    ASSERT_TRUE(w);
    for (int i = 0; i < 6; ++i)
        advance(3000);
    // The walk's time-out is not taken for a port without addresses, and
    // the repeating ageing poll does not add a box at every poll.
    // (The status window behind says "Device not responding." of its own.)
    const auto receptionBoxes = [] {
        // Counts only this text, as the status window's own box is in the same list.
        const std::vector<std::string> all = wintest::boxTexts();
        return std::count(all.begin(), all.end(), std::string("Reception Failure."));
    };
    EXPECT_EQ(receptionBoxes(), 2) << "one for the walk, one for the ageing poll";
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    for (int i = 0; i < 6; ++i)
        advance(3000);
    // The time appears without reopening the window, which shows that polling survived the outage.
    EXPECT_EQ(wintest::childText(w, kAgeing), "5");
    EXPECT_EQ(receptionBoxes(), 2);
    wintest::restoreSocketPatience();
    EXPECT_TRUE(wintest::exists(w));
}

TEST_F(SourceAddressing, ARefusedAgeingTimeIsSaidOnceAndTheNextIsSent) {
    HWND w = open(1, 2);
    ASSERT_TRUE(w);
    const std::string ageing = oidOf("deviceSrcAddrAgingTime");
    ASSERT_NE(hub.control("refuse " + ageing).find("ok"), std::string::npos);
    // Empties the list so that the box counts below cover the refused set alone.
    wintest::clearBoxes();
    enterAgeing(w, "30");
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    advance(30000);
    EXPECT_EQ(wintest::boxTexts().size(), 1u) << "the ageing poll goes on without a box";
    EXPECT_EQ(wintest::childText(w, kAgeing), "5");
    ASSERT_NE(hub.control("refuse none").find("ok"), std::string::npos);
    wintest::clearBoxes();
    enterAgeing(w, "30");
    EXPECT_TRUE(wintest::boxTexts().empty());
    // Both attempts are recorded: the refused 30 and the one the device took.
    EXPECT_EQ(ageingSets(), (std::vector<int64_t>{30, 30}));
    ASSERT_FALSE(setBindings().empty());
    EXPECT_EQ(setBindings().back(), std::make_pair(ageing + ".0", std::string("INTEGER:30")));
    EXPECT_EQ(served(ageing + ".0"), 30);
    advance(30000);
    EXPECT_EQ(wintest::childText(w, kAgeing), "30") << "the poll shows what the device took";
}

TEST_F(SourceAddressing, EndNodesAreMarkedNamedOrNotAndADoubleClickOpensTheirView) {
    char directory[256];
    HANDYGETDIRECTORY(directory, sizeof directory);
    // Gives two of the three addresses as end nodes. Its descriptions differ from the names file
    // on purpose of the check below: the list must show "Printer 3", not "The printer".
    std::ofstream(std::string(directory) + "/endnodes.txt")
        << "08-00-2B-11-22-33 The printer\n10-00-5A-00-00-01 Workstation in room 12\n";
    restart(scenarioWith({{"addresses=08-00-2B-11-22-33",
                           "addresses=08-00-2B-11-22-33,00-00-81-01-02-03,10-00-5A-00-00-01"}}));
    HWND w = open(1, 2);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::listLines(w, kList),
              (std::vector<std::string>{"08-00-2B-11-22-33 (E)   Printer 3", "00-00-81-01-02-03   Bridge west",
                                        "10-00-5A-00-00-01 (E)"}));
    for (int line : {0, 2}) {
        SendDlgItemMessage(w, kList, LB_SETCURSEL, WPARAM(line), 0);
        wintest::command(w, kList, LBN_DBLCLK);
        wintest::pumpUntilIdle();
        EXPECT_TRUE(wintest::boxes().empty());
        EXPECT_TRUE(wintest::findVisibleCaption("End Node " + wintest::listLines(w, kList)[line].substr(0, 17)));
    }
}

TEST_F(SourceAddressing, WithoutTheNameFileTheLibraryShowsBareAddressesFromThenOn) {
    const std::string file = hub.workDir() + "/names.txt";
    // SetUp has already written the file, so it is removed before the first window looks for it;
    // the ini still names it.
    std::remove(file.c_str());
    HWND first = open(1, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(wintest::listLines(first, kList), std::vector<std::string>{"08-00-2B-11-22-33"});
    EXPECT_TRUE(wintest::boxTexts().empty()) << "the window works without names";
    wintest::command(first, kCancel);
    // open starts from a new status window, so the old one goes first. What carries over to the
    // second window is then the library's own state.
    DestroyWindow(status);
    settle();
    // The file is back, but the library no longer looks names up.
    usePlatformIni(kNames);
    HWND second = open(1, 2);
    ASSERT_TRUE(second);
    // Had the lookup been tried again, the line would end in "   Printer 3".
    EXPECT_EQ(wintest::listLines(second, kList), std::vector<std::string>{"08-00-2B-11-22-33"});
}

} // namespace
} // namespace brk3test
