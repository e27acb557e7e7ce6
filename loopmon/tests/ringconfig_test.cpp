// The ring configuration window ("Configuration") on hubsim's token ring
// module: its four one-shot reads and what it shows of them, the sets OK
// sends for what changed (hubsim's PDU record), the delay's range, a
// refused set, a silent module, a caller without a reference, and the
// window opened by the real `hubdesk open`.
#include <handylib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ringtest.h"

namespace {

using ringtest::kHost;
using ringtest::kModuleInstance;
using ringtest::kStation;

// Child ids in the configuration window. kName and kDelay are typed into, kInhibit is a check box,
// and kOk is the button whose command sends the sets; kUptime and kLocation are only read here,
// and 8, kLocation's id, is also in the list of disabled controls.
constexpr int kUptime = 4, kName = 6, kLocation = 8, kDelay = 12, kInhibit = 17, kOk = 19;
// The name object at the module's own station instance. kStation already ends in a dot, so the
// object number follows it directly.
const std::string kNameOid = kStation + "3." + kModuleInstance;

// Each test opens the window through its export, drives it by control id, and then looks at the
// hub's PDU record and the module's own values. The fixture's received returns entries starting
// after the prefix it is given, so the prefix chosen decides what text is left to compare.
class RingConfig : public ringtest::RingWindowTest {
protected:
    // Returns 0 both when the export is missing and when the window is refused. The messages are
    // pumped before returning, so with an answering module the one-shot reads are already on
    // screen when a test looks at the fields.
    HWND open(HWND from, int x = 30, int y = 40) {
        auto create = exported<hubplatform::ConfigCreate>("LOOPMON_CONFIGCREATE");
        // This create function takes one structure holding both the module's MAC and IP addresses,
        // where the other windows take the IP address alone.
        AgentAddress address = {};
        std::memcpy(address.mac, ringtest::kModuleMac, 6);
        std::memcpy(address.ip, &agent, 4);
        HWND w = create ? create(0, from, x, y, &address, ringtest::kChassisCommunity) : 0;
        wintest::pumpUntilIdle();
        return w;
    }
    // Name sets come first and ring sets after them, whatever order they were sent in, so the
    // result tells whether something was sent but not the sequence.
    std::vector<std::string> sets() const {
        std::vector<std::string> out = received("SetRequest", kStation + "3.");
        for (const std::string& s : received("SetRequest", kHost))
            out.push_back(s);
        return out;
    }
};

TEST_F(RingConfig, ReadsTheModuleOnceAndShowsItsConfiguration) {
    // This has to come before the window opens, because the up time is read only once. It
    // guarantees at least 120000 ticks, which puts the start shown 1200 seconds or more before
    // now.
    ASSERT_TRUE(hub.advanceMs(20 * 60 * 1000)); // up twenty minutes
    HWND w = open(caller, 30, 40);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), "Loopmon TRConfig");
    EXPECT_EQ(wintest::text(w), "Configuration");
    EXPECT_FALSE(wintest::visible(w)) << "returned hidden";
    EXPECT_EQ(GetWindow(w, GW_OWNER), host);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 340);

    EXPECT_EQ(ring(kNameOid), "STRING: \"ring-manager\"");
    EXPECT_EQ(wintest::childText(w, kName), "ring-manager");
    // The expected value is read from the module rather than written here, so the check follows
    // the scenario if its delay changes.
    EXPECT_EQ(wintest::childText(w, kDelay), std::to_string(ringNumber(kHost + "15.0")));
    // The object holds 1 for inhibited; any other value must leave the box unchecked. OK writes 2
    // when the box is cleared.
    EXPECT_EQ(IsDlgButtonChecked(w, kInhibit) != 0, ringNumber(kHost + "7.0") == 1);
    // The start: now less the module's up time, the year in full.
    const long long ticks = ringtest::numberIn(hub.value("1.3.6.1.2.1.1.3.0", ringtest::kChassisCommunity));
    EXPECT_GE(ticks, 20 * 60 * 100);
    TimeFields t = {};
    // Up time counts hundredths of a second while the clock counts seconds, hence the division by
    // 100 before subtracting.
    HANDYSPLITTIME(DWORD(HANDYGETTIME() - ticks / 100), &t);
    char start[40];
    std::snprintf(start, sizeof start, "%02u/%02u/%04u  %02u:%02u", unsigned(t.month), unsigned(t.day),
                  unsigned(t.year), unsigned(t.hour), unsigned(t.minute));
    EXPECT_EQ(wintest::childText(w, kUptime), start);
    EXPECT_GE(t.year, 1970);
    for (int id : {8, 13, 14, 15, 16, 18})
        EXPECT_FALSE(wintest::enabled(wintest::child(w, id))) << id;
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kInhibit)));
    EXPECT_EQ(wintest::childText(w, kLocation), "");

    // The chassis's objects with index 2's community, the ring's with index
    // 11's, the station's at the module's own address.
    const std::string record = hub.record();
    const auto chassis = testkit::received(record, "GetRequest", "community=\"private\"");
    const auto ringGets = testkit::received(record, "GetRequest", "community=\"ring-rw\"");
    // Looks for a whole OID: the space in front rejects a longer OID that merely ends in this one,
    // and the equals sign rejects one that merely begins with it.
    auto anyHas = [](const std::vector<std::string>& lines, const std::string& oid) {
        for (const std::string& l : lines)
            if (l.find(" " + oid + "=") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(anyHas(chassis, "1.3.6.1.2.1.1.3.0"));
    EXPECT_TRUE(anyHas(chassis, ringtest::kP + ".2.3.1.0")) << "comDeviceIPAddress";
    EXPECT_TRUE(anyHas(ringGets, kHost + "15.0"));
    EXPECT_TRUE(anyHas(ringGets, kHost + "7.0"));
    EXPECT_TRUE(anyHas(ringGets, kNameOid));
    EXPECT_TRUE(anyHas(ringGets, kStation + "6." + kModuleInstance));
    EXPECT_TRUE(wintest::boxes().empty());
    // Read once: no poll follows.
    const size_t gets = received("GetRequest", kHost).size();
    // Only the window's clock is moved on. A timer left running after the four reads would add
    // requests to the record here.
    wintest::advance(20000);
    EXPECT_EQ(received("GetRequest", kHost).size(), gets);

    // A longer name from the module is cut to the field's twenty.
    struct {
        // A counted string as the window receives it: a 16-bit length, then the bytes. The length
        // is what marks the end, and here it is 30, the exact length of the text.
        uint16_t count;
        char bytes[40];
    } longName = {30, "a-name-the-module-sends-of-30c"};
    // Handing the value straight to the window tests the cut without the module having to hold
    // such a name. The first twenty of the thirty characters end at "module-se".
    SendMessage(w, 3030, 4, reinterpret_cast<LPARAM>(&longName));
    EXPECT_EQ(wintest::childText(w, kName), "a-name-the-module-se");

    // A name longer than twenty characters cannot be typed.
    type(w, kName, "a-name-of-twenty-five-chr");
    EXPECT_EQ(wintest::childText(w, kName), "a-name-of-twenty-fiv");
    ShowWindow(w, SW_SHOW);
    // Puts the module's own name back, so that the picture does not show the cut text.
    type(w, kName, "ring-manager");
    wintest::pumpUntilIdle();
    picture(w, "loopmon-config.png");
}

TEST_F(RingConfig, OkSendsOnlyWhatChanged) {
    // Fixes the delay before the window reads it, so that "0010" in the second step is the same
    // number as the stored 10 and must send nothing.
    hub.set(kHost + "15.0 i 10", ringtest::kRingCommunity);
    HWND w = open(caller);
    ASSERT_TRUE(w);
    ASSERT_EQ(wintest::childText(w, kDelay), "10");
    // The steps share one window and build on each other: inhibit stays checked after its step,
    // yet the next step expects only the delay. That holds only if values already sent become the
    // ones compared with. The delay 40000 must go out as such; taken as a signed 16-bit number it
    // would be -25536.
    const struct {
        const char* step;
        std::function<void()> change;
        std::vector<std::string> sent;
    } steps[] = {
        {"nothing changed", [] {}, {}},
        {"the same delay written otherwise", [&] { type(w, kDelay, "0010"); }, {}},
        {"a new name", [&] { type(w, kName, "ring-hub-2"); }, {"3." + kModuleInstance + "=OCTET STRING:\"ring-hub-2\""}},
        {"inhibit", [&] { CheckDlgButton(w, kInhibit, 1); }, {"7.0=INTEGER:1"}},
        {"a delay above 16 bits' sign", [&] { type(w, kDelay, "40000"); }, {"15.0=INTEGER:40000"}},
        {"all three", [&] {
             type(w, kName, "ring-hub-3");
             CheckDlgButton(w, kInhibit, 0);
             type(w, kDelay, "7");
         },
         {"3." + kModuleInstance + "=OCTET STRING:\"ring-hub-3\"", "7.0=INTEGER:2", "15.0=INTEGER:7"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // The record grows through the whole test, so the counts before each step mark where its
        // own sets begin.
        const size_t nameSets = received("SetRequest", kStation + "3.").size();
        const size_t hostSets = received("SetRequest", kHost).size();
        s.change();
        wintest::command(w, kOk);
        wintest::pumpUntilIdle();
        std::vector<std::string> sent;
        // The prefix is kStation alone so that "3." stays in the entry, as the table expects. The
        // count taken under kStation + "3." is a valid offset here only while the name is the sole
        // station object being set.
        const auto names = received("SetRequest", kStation);
        const auto hosts = received("SetRequest", kHost);
        sent.insert(sent.end(), names.begin() + long(nameSets), names.end());
        sent.insert(sent.end(), hosts.begin() + long(hostSets), hosts.end());
        EXPECT_EQ(sent, s.sent);
        EXPECT_TRUE(wintest::boxes().empty());
    }
    EXPECT_EQ(ring(kNameOid), "STRING: \"ring-hub-3\"");
    EXPECT_EQ(ring(kHost + "7.0"), "INTEGER: 2");
    EXPECT_EQ(ring(kHost + "15.0"), "INTEGER: 7");
}

TEST_F(RingConfig, ADelayTheModuleCannotHoldIsRefusedAndNothingIsSent) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    // One entry for each way to fail: too large, negative, no number, a number with text after it,
    // and empty. Cut to 16 bits, 70000 would pass as 4464, so the range has to be checked on the
    // full value.
    for (const char* entry : {"70000", "-1", "abc", "12x", ""}) {
        SCOPED_TRACE(entry);
        wintest::clearBoxes();
        // The name is changed as well, so an empty set list proves that a bad delay stops the
        // whole OK and not just its own set.
        type(w, kName, "another-name");
        type(w, kDelay, entry);
        wintest::command(w, kOk);
        wintest::pumpUntilIdle();
        EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Configuration: Value must be between 0 and 65535."});
        EXPECT_EQ(GetFocus(), wintest::child(w, kDelay));
        EXPECT_TRUE(sets().empty());
    }
    // The upper limit itself is accepted, and the window is still usable after five refusals.
    type(w, kDelay, "65535");
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    EXPECT_EQ(ring(kHost + "15.0"), "INTEGER: 65535");
}

TEST_F(RingConfig, ARefusedSetShowsItsBoxAndTheWindowReadsTheModuleAgain) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    // The refuse command is given the station subtree without the trailing dot that kStation
    // carries.
    ASSERT_NE(hub.control("refuse " + kStation.substr(0, kStation.size() - 1)).find("ok"), std::string::npos);
    type(w, kName, "refused-name");
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Configuration: Set Failed."});
    EXPECT_EQ(wintest::childText(w, kName), "ring-manager") << "the module's name, read again";
    // Now the window compares with what the module holds: the name is sent
    // again when typed again.
    ASSERT_NE(hub.control("refuse none").find("ok"), std::string::npos);
    wintest::clearBoxes();
    type(w, kName, "refused-name");
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::boxes().empty());
    EXPECT_EQ(ring(kNameOid), "STRING: \"refused-name\"");
}

TEST_F(RingConfig, ASilentModuleShowsOneBoxForItsFourReads) {
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(50);
    HWND w = open(caller);
    ASSERT_TRUE(w);
    // Moves the clock on far enough for the reads to give up. All four fail, but they must share a
    // single box.
    for (int i = 0; i < 12; ++i)
        wintest::advance(10000);
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Configuration: Reception Failure."});
    EXPECT_TRUE(wintest::exists(w));
}

TEST_F(RingConfig, ACallerWithoutAReferenceGetsBothBoxesAndNoWindow) {
    EXPECT_EQ(open(unreferencedCaller()), HWND(0));
    // A zero result alone would not show that a half-created window had been destroyed again.
    EXPECT_EQ(wintest::findTopLevel("Loopmon TRConfig"), HWND(0));
    EXPECT_EQ(shownBoxes(), refusalBoxes("Configuration"));
    EXPECT_TRUE(received("GetRequest", kHost).empty()) << "no request was made";
}

// The platform host program opens the ring-level windows through their
// exports from its window holding the module's reference.
TEST_F(RingConfig, TheHostProgramOpensTheRingWindowsThroughTheirExports) {
    const std::string pictures = hub.workDir() + "/pictures";
    // Needs HUBDESK_BINDIR in the environment, naming the directory that holds the hubdesk
    // program.
    const std::string program = std::string(std::getenv("HUBDESK_BINDIR")) + "/hubdesk";
    for (const char* exportName : {"LOOPMON_CONFIGCREATE", "LOOPMON_RINGSTATCREATE", "LOOPMON_ALARMLIMITCREATE"}) {
        SCOPED_TRACE(exportName);
        // DISPLAY is removed so the program runs without a screen. The echo adds the program's
        // exit status to the captured text, where the check below finds it.
        const std::string out = hubsim::runCommand(
            "env -u DISPLAY " + program + " open LOOPMON 127.0.0.1 private 11=ring-rw --mac 10-00-5A-00-00-01 --export " +
            exportName + " --pictures " + pictures + "; echo exit=$?");
        EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
    }
    // Picture names join the library's name and the window class in lower case, with a dash for a
    // space: "Loopmon TRConfig" gives loopmon-loopmon-trconfig.png.
    for (const char* name : {"loopmon-loopmon-trconfig.png", "loopmon-rngstatclass.png", "loopmon-alarmclass.png"})
        EXPECT_TRUE(std::filesystem::exists(pictures + "/" + name)) << name;
    // Each read its values with the module's communities.
    EXPECT_FALSE(received("GetRequest", kHost).empty());
    // The windows lived in another process, so the hub's record is the evidence here that they
    // polled the module.
    EXPECT_FALSE(received("GetRequest", ringtest::kRingStats).empty());
    EXPECT_FALSE(received("GetRequest", ringtest::kRingAlarms).empty());
}

} // namespace
