// The platform host, run as the real program: `hubdesk open` on the test
// library HOSTPROBE.DLL through every form of create function, the device
// registry it writes, picture mode, and the console launcher's signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devreg.h"
#include "fixture.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;
using Record = std::map<std::string, std::string>;

// The code field holds the exit status, or 128 plus the signal number when the child was killed;
// -1 stands only until hubdesk() fills it in.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a check on the text fails rather than
// the helper. It serves for the PNG too, as no byte is altered on this platform.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a directory of its own that serves as the program's Windows directory, and
// hubdesk() may be called repeatedly in it: the registry stays between those runs, while the
// probe's record is started afresh.
class Host : public ::testing::Test {
protected:
    Host() : tmp_("hubdesk_host_test"), dir_(tmp_.str()) {
        // The stream is a temporary, so WIN.INI is flushed and closed at the end of this
        // statement, before a child can read it.
        std::ofstream(dir_ + "/WIN.INI") << "[OpenView]\novinistring=" << dir_ << "/OV.INI\n";
        // The registry as the program writes it, read by this test.
        setenv("HUBDESK_WINDIR", dir_.c_str(), 1);
        // These values are set in the child after the fork. HOSTPROBE_CLOSE is on by default so
        // that a run ends by itself; the picture tests turn it off through `extra`.
        env_ = {{"HUBDESK_WINDIR", dir_},
                {"HUBDESK_COMMUNITYFALLBACK", "0"},
                {"HOSTPROBE_RECORD", recordPath()},
                {"HOSTPROBE_CLOSE", "1"}};
    }
    ~Host() override { unsetenv("HUBDESK_WINDIR"); }

    // The one place that names the record: the child gets it through HOSTPROBE_RECORD, and
    // record() reads the same path.
    std::string recordPath() const { return dir_ + "/record"; }

    // HUBDESK_BINDIR has to be set before the tests run, since its value goes straight into a
    // std::string.
    static std::string program() { return std::string(std::getenv("HUBDESK_BINDIR")) + "/hubdesk"; }

    // Runs hubdesk with these arguments and the fixture's environment (plus
    // `extra`), without a display; at most 60 s.
    Outcome hubdesk(const std::vector<std::string>& args, const Env& extra = {}) {
        // The probe appends to its record, so without this a key written by an earlier run would
        // still be found after the next one.
        std::remove(recordPath().c_str());
        std::string out = dir_ + "/stdout", err = dir_ + "/stderr";
        pid_t pid = fork();
        if (pid == 0) {
            for (const auto& [k, v] : env_)
                setenv(k.c_str(), v.c_str(), 1);
            // Set after env_ and with overwriting on, so a test's own value wins:
            // {"HOSTPROBE_CLOSE", "0"} replaces the fixture's "1".
            for (const auto& [k, v] : extra)
                setenv(k.c_str(), v.c_str(), 1);
            unsetenv("DISPLAY");
            // The redirection is done before execv because open descriptors survive it; the
            // program then writes into the two files read back below.
            freopen(out.c_str(), "w", stdout);
            freopen(err.c_str(), "w", stderr);
            // The pointers refer to the strings in `args`, which stay alive until execv replaces
            // the process. The list has to end with a null pointer.
            std::vector<char*> argv{const_cast<char*>("hubdesk")};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program().c_str(), argv.data());
            // Reached only when execv fails. _exit skips the destructors and exit handlers of the
            // copied test process, which must not clean up what the parent still uses.
            _exit(127);
        }
        Outcome r;
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // With WNOHANG the call returns 0 while the child runs, so the loop can watch the
        // deadline. After the SIGKILL a blocking waitpid collects the child and fills in the
        // status, which gives code 128 + 9 = 137.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "hubdesk did not end";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = readFile(out);
        r.err = readFile(err);
        return r;
    }

    // The probe's record: the last value of each key.
    Record record() const {
        Record r;
        std::ifstream in(recordPath());
        std::string line;
        // The split is at the first '=', so a value may hold further ones, and a line without '='
        // is skipped. A repeated key keeps its last value: "answered=1", "answered=2",
        // "answered=3" reads as "3".
        while (std::getline(in, line)) {
            size_t eq = line.find('=');
            if (eq != std::string::npos)
                r[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return r;
    }

    // The order of these members matters: dir_ is initialised from tmp_, so tmp_ has to be
    // declared first, and it is destroyed last.
    testkit::TempDir tmp_;
    std::string dir_;
    Env env_;
};

// The device every form is opened on: 10.1.2.3 is 0x0302010A as stored.
const std::vector<std::string> kDevice = {"10.1.2.3", "public", "3=net-a", "11=ring",
                                          "--name",   "hub-7",  "--mac",   "00-00-81-12-34-56"};

// The options go on the command line after the device and --export. Keys the probe writes but
// `expected` does not list are not checked.
struct FormCase {
    const char* exportName;
    std::vector<std::string> options;
    Record expected;
};

// map::insert leaves existing keys alone, so on a duplicate key the value from `a` stays.
Record merged(Record a, const Record& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// What a normal run of a form leaves behind: "closed=posted" shows that the window went by the
// message it posted to itself.
const Record kLoaded = {{"libmain.heap", "8192"}, {"owner", "HubdeskPlatform"}, {"closed", "posted"}};
const Record kAgent = {{"id", "0302010A"}, {"community", "public"}};
const Record kAt = {{"x", "12"}, {"y", "-7"}};
// What QVALINK answers for the device's entry, index by index.
const Record kCommunities = {{"cmty.1", "public"}, {"cmty.2", "public"}, {"cmty.3", "net-a"},
                             {"cmty.4", "public"}, {"cmty.5", "public"}, {"cmty.6", "public"},
                             {"cmty.11", "ring"},  {"cmty.14", "public"}};
const Record kTitle = {{"reference", "1"},
                       {"title.ip", "0A010203"},
                       {"title.name", "hub-7"},
                       {"title.mac", "000081123456"},
                       {"title.community", "public"}};
// "cmty.11=ring" is read through the new window, so it proves that the chain leads to the calling
// window's communities and not merely that the chaining call answered 1.
const Record kCalled = {{"caller", "HubdeskCaller"}, {"qvl.chain", "1"}, {"cmty.11", "ring"}};

std::vector<FormCase> formCases() {
    Record identified = merged(merged(merged(kLoaded, kAgent), kAt), kCommunities);
    // These keys come from the reference request: "qvl.new" is the answer to the call, "ready" the
    // value carried by the message that follows.
    identified.insert({{"instance.own", "1"}, {"qvl.new", "1"}, {"ready", "1"}});
    Record addressed = merged(merged(kLoaded, kAgent), kAt);
    Record referenced = merged(merged(kLoaded, kAt), kTitle);
    // No position is included, because some of these forms take none; the cases that pass --at add
    // kAt themselves.
    Record called = merged(merged(kLoaded, kAgent), kCalled);
    const std::vector<std::string> at = {"--at", "12,-7"};
    // The arguments are swapped on purpose: merged() keeps the first map's value, so what a single
    // case adds wins over the shared expectations.
    auto with = [](Record r, const Record& more) { return merged(more, r); };
    return {
        {"OLSTATUSCREATE", at, identified},
        {"XEBRSTATUSCREATE", at, identified},
        {"B3STATUSCREATE", at, addressed},
        {"FEROSTATUS_CREATE", at, with(addressed, {{"unused", "0"}})},
        {"TRSTATIONSTATUSCREATE", at, with(addressed, {{"unused", "0"}})},
        // x in the high word, y in the low word.
        {"VQSTATUS_CREATE", at, with(referenced, {{"packed", "000CFFF9"}, {"unused", "0"}})},
        {"PX28STATUS_CREATE", at, with(referenced, {{"unused", "0"}})},
        {"BRKSNMPSTATUS_CREATE", at, with(referenced, {{"unused", "0"}})},
        {"MINITORVSTATUS_CREATE", at, referenced},
        {"LOOPMON_ALARMLIMITCREATE", {}, with(called, {{"station", "(null)"}, {"unused", "0"}})},
        {"LOOPMON_ALARMLIMITCREATE",
         {"--station", "00:00:81:AA:BB:CC"},
         with(called, {{"station", "000081AABBCC"}})},
        {"LOOPMON_CONFIGCREATE", at,
         with(merged(called, kAt), {{"address", "0000811234560A010203"}, {"unused", "0"}})},
        {"LOOPMON_DEVICEINFOCREATE", at, merged(called, kAt)},
        {"LOOPMON_TRFRAMESIZECREATE", at, merged(called, kAt)},
        {"LOOPMON_TRPROTOCOLCREATE", at, merged(called, kAt)},
        {"LOOPMON_RINGSTATCREATE", {}, with(called, {{"instance.own", "1"}})},
        {"LOOPMON_TRRINGPORTSTATUSCREATE",
         {"--at", "12,-7", "--board", "2", "--ring-port", "3", "--side", "1"},
         with(merged(called, kAt), {{"board", "2"}, {"ringport", "3"}, {"side", "1"}})},
        {"LOOPMON_STATIONLISTCREATE", at,
         with(merged(called, kAt), {{"kind", "4"}, {"address", "0000811234560A010203"}})},
        {"LOOPMON_STATIONLISTCREATE", {"--kind", "3"}, with(called, {{"kind", "3"}, {"x", "40"}, {"y", "40"}})},
        {"LOOPMON_STNSTATCREATE",
         {"--station", "00-00-81-AA-BB-CC"},
         with(called, {{"station", "000081AABBCC"}, {"instance.own", "1"}})},
        {"LOOPMON_TIMERSTATSCREATE",
         {"--at", "12,-7", "--station", "00-00-81-AA-BB-CC"},
         with(merged(called, kAt), {{"station", "000081AABBCC"}, {"kind", "2"}})},
        {"LOOPMON_TIMERSTATSCREATE",
         {"--at", "12,-7"},
         with(merged(called, kAt), {{"station", "000000000000"}, {"kind", "0"}})},
        {"LOOPMON_MGMSTNSTATSCREATE",
         {"--station", "02-00-00-00-00-01"},
         with(called, {{"station", "020000000001"}, {"unused", "0"}})},
        {"BRIDGESTATUSCREATE", at, referenced},
        {"BRSUMSTATS_CREATE", at, with(referenced, {{"instance.own", "1"}, {"kind", "2"}})},
        {"BRIDGESPANNINGTREECREATE",
         {"--at", "12,-7", "--kind", "3"},
         with(referenced, {{"instance.own", "1"}, {"kind", "3"}})},
        {"BRFILTDB_CREATE", at, with(referenced, {{"instance.own", "1"}, {"kind", "2"}})},
        // The community comes from QVALINK by the index given.
        {"KVAR4_STATCREATE",
         {"--at", "12,-7", "--board", "4", "--port", "-1", "--level", "2", "--index", "3", "--title", "ORLN Port"},
         with(merged(merged(kLoaded, kCalled), kAt), {{"id", "0302010A"},
                                                      {"instance.own", "1"},
                                                      {"board", "4"},
                                                      {"port", "-1"},
                                                      {"level", "2"},
                                                      {"index", "3"},
                                                      {"community", "net-a"},
                                                      {"title", "ORLN Port"}})},
        {"KVAR4_ALARMCREATE",
         {"--index", "11"},
         with(merged(kLoaded, kCalled), {{"community", "ring"}, {"title", "hub-7"}, {"level", "0"}})},
        {"KVAR4_PERFGRAPHCREATE", {"--index", "7"}, with(merged(kLoaded, kCalled), {{"community", "error"}})},
        {"KVAR4_SRCADDRCREATE",
         {"--board", "2", "--port", "5", "--index", "14"},
         with(merged(kLoaded, kCalled), {{"board", "2"}, {"port", "5"}, {"community", "public"}})},
    };
}

TEST_F(Host, EveryFormOfCreateFunctionGetsItsArgumentsFromTheDevicesEntry) {
    for (const FormCase& c : formCases()) {
        std::vector<std::string> args = {"open", "HOSTPROBE"};
        // The same device is used throughout and the registry persists between the runs, so the
        // reference word expected in kTitle stays 1 for each form that gets one.
        args.insert(args.end(), kDevice.begin(), kDevice.end());
        args.insert(args.end(), {"--export", c.exportName});
        args.insert(args.end(), c.options.begin(), c.options.end());
        Outcome r = hubdesk(args);
        EXPECT_EQ(r.code, 0) << c.exportName << "\n" << r.err;
        // Not const, since operator[] inserts. A key the probe did not write reads as an empty
        // string and shows up as a plain mismatch with the form's name beside it.
        Record got = record();
        EXPECT_EQ(got["export"], c.exportName);
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(got[key], value) << c.exportName << " " << key;
    }
}

TEST_F(Host, TheRegistryEntryHoldsEveryCommunityIndexAndOnlyItsOwnerReadsIt) {
    Outcome r = hubdesk(
        {"open", "HOSTPROBE", "10.1.2.3", "public", "5=net-c", "7=other", "2=own", "--export", "B3STATUSCREATE"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The form receives the community given for index 2, "own", and not the "public" named after
    // the address.
    EXPECT_EQ(record()["community"], "own") << "the create function gets the device's own community";
    devreg::Device d;
    // The registry is read in the test process itself, which works because the constructor set
    // HUBDESK_WINDIR here as well as in the child's environment.
    ASSERT_TRUE(devreg::findById(0x0302010A, d));
    // The three indexes given keep their own names, and 1, 3, 4, 6, 11 and 14 fall back to
    // "public". Index 7 is present only because it was given.
    std::map<uint16_t, std::string> expected = {{1, "public"}, {2, "own"},     {3, "public"},
                                                {4, "public"}, {5, "net-c"},   {6, "public"},
                                                {7, "other"},  {11, "public"}, {14, "public"}};
    EXPECT_EQ(d.communities, expected);
    EXPECT_EQ(d.name, "10.1.2.3") << "an unnamed device is known by its address";
    struct stat st {};
    ASSERT_EQ(stat(devreg::iniPath().c_str(), &st), 0);
    // The mask 077 selects the group and other bits: mode 0600 gives 0 and passes, 0640 gives 040
    // and fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << "communities are for the owner's eyes only";
}

TEST_F(Host, ADeviceKeepsItsReferenceWordAcrossRunsAndAFreedWordIsGivenAgain) {
    // MINITORVSTATUS_CREATE is used because its form is handed the reference word, which the probe
    // writes down; each call is a separate run of the program.
    auto referenceOf = [&](const char* address) {
        Outcome r = hubdesk({"open", "HOSTPROBE", address, "public", "--export", "MINITORVSTATUS_CREATE"});
        EXPECT_EQ(r.code, 0) << r.err;
        return record()["reference"];
    };
    EXPECT_EQ(referenceOf("10.1.2.3"), "1");
    EXPECT_EQ(referenceOf("10.1.2.3"), "1") << "the same device, the same word";
    EXPECT_EQ(referenceOf("10.1.2.4"), "2");
    EXPECT_EQ(referenceOf("10.1.2.3"), "1");
    ASSERT_TRUE(devreg::remove(0x0302010A));
    EXPECT_EQ(referenceOf("10.1.2.5"), "1") << "the lowest free word";
    EXPECT_EQ(referenceOf("10.1.2.3"), "3") << "a device removed comes back as a new one";
    EXPECT_EQ(referenceOf("10.1.2.4"), "2");
}

TEST_F(Host, ACreateFunctionThatFailsEndsTheRunWithOneAfterItsBox) {
    Outcome r = hubdesk({"open", "HOSTPROBE", "10.1.2.3", "public", "--export", "OLSTATUSCREATE"},
                        {{"HOSTPROBE_FAIL", "1"}});
    EXPECT_EQ(r.code, 1);
    // Two texts are looked for: the probe's own message box, and the host's report naming the
    // export that answered 0.
    EXPECT_NE(r.err.find("Can't Create Window"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("OLSTATUSCREATE opened no window"), std::string::npos) << r.err;
}

TEST_F(Host, TheRunLastsUntilTheLibrarysLastWindowIsGone) {
    // The first window closes on its posted message, the second about 300 ms later on a timer.
    // "second=timer" can only be in the record if the host kept its message loop going after the
    // first was gone.
    Outcome r = hubdesk({"open", "HOSTPROBE", "10.1.2.3", "public", "--export", "FEROSTATUS_CREATE"},
                        {{"HOSTPROBE_SECOND", "1"}});
    EXPECT_EQ(r.code, 0) << r.err;
    Record got = record();
    EXPECT_EQ(got["closed"], "posted");
    EXPECT_EQ(got["second"], "timer") << "the second window closed itself before the end";
}

TEST_F(Host, PictureModeSavesEveryWindowOfTheLibraryAndEnds) {
    std::string pictures = dir_ + "/pictures";
    Outcome r = hubdesk(
        {"open", "HOSTPROBE", "10.1.2.3", "public", "--export", "PX28STATUS_CREATE", "--pictures", pictures},
        {{"HOSTPROBE_CLOSE", "0"}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string png = pictures + "/hostprobe-hostprobe.png";
    // The whole of standard output is compared, so the path of the single picture and a newline
    // are the only things the run may print there.
    EXPECT_EQ(r.out, png + "\n");
    std::string bytes = readFile(png);
    // The size is asserted first because substr throws when its start lies past the end. A PNG
    // file begins with eight signature bytes, of which the second to fourth spell "PNG".
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(record().count("closed"), 0u) << "closed by the host, not by itself";
}

// The pictures wait for the first answers: three gets in a row, each
// started by the answer of the one before.
TEST_F(Host, PictureModeWaitsUntilThePollsHaveBeenAnswered) {
    hubsim::HubsimProcess sim;
    hubsim::FixtureOptions options;
    options.manualClock = false;
    std::string error;
    ASSERT_TRUE(sim.start(options, error)) << error;
    std::string pictures = dir_ + "/pictures";
    // The simulator chooses the port, so it is handed to the child by environment variable.
    // HOSTPROBE_CLOSE is off, otherwise the window could go before its polls were answered.
    Outcome r =
        hubdesk({"open", "HOSTPROBE", "127.0.0.1", "public", "--export", "OLSTATUSCREATE", "--pictures", pictures},
                {{"HOSTPROBE_CLOSE", "0"},
                 {"HOSTPROBE_POLL", "1"},
                 {"HUBDESK_PORT_127_0_0_1", std::to_string(sim.port())}});
    ASSERT_EQ(r.code, 0) << r.err;
    Record got = record();
    // Had the picture been taken after the first answer, the last value in the record could still
    // be 1 or 2.
    EXPECT_EQ(got["answered"], "3");
    EXPECT_EQ(got["sysname"], "velmora-hub");
    EXPECT_EQ(got.count("end"), 0u) << got["end"];
    EXPECT_TRUE(fs::exists(pictures + "/hostprobe-hostprobe.png")) << r.out;
}

// Code 2 marks a run refused before a create function was called, as against 1 for a create
// function that failed. `says` is the part of the message that tells the user what to correct.
TEST_F(Host, ARunThatCannotCallAnythingSaysWhyAndEndsWithTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"open", "LOOPMON", "10.1.2.3", "public"}, "--export"},
        {{"open", "KVAR4", "10.1.2.3", "public"}, "--export"},
        {{"open", "HOSTPROBE", "10.1.2.3", "public"}, "--export"},
        {{"open", "HOSTPROBE", "10.1.2.3", "public", "--export", "KNOBSTATUS"}, "not a create function"},
        {{"open", "NOSUCHLIB", "10.1.2.3", "public", "--export", "OLSTATUSCREATE"}, "cannot load NOSUCHLIB.DLL"},
        {{"open", "HOSTPROBE", "10.1.2", "public", "--export", "OLSTATUSCREATE"}, "not an IPv4 address"},
        {{"open", "HOSTPROBE", "10.1.2.3", "public", "--export", "LOOPMON_STNSTATCREATE"}, "--station"},
        {{"open", "HOSTPROBE", "10.1.2.3", "public", "--at", "12"}, "--at"},
        {{"open", "HOSTPROBE", "10.1.2.3", "public", "x=y"}, "INDEX=COMMUNITY"},
    };
    for (const Case& c : cases) {
        Outcome r = hubdesk(c.args);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// The launcher passes on what it receives, so ending it ends the console.
TEST_F(Host, TheConsoleEndsWithItsLauncher) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        pid_t pid = fork();
        if (pid == 0) {
            for (const auto& [k, v] : env_)
                setenv(k.c_str(), v.c_str(), 1);
            unsetenv("DISPLAY");
            // An agent that never answers, waited for a long time.
            setenv("HUBDESK_PORT_127_0_0_1", "9", 1);
            // The long timeout keeps the console waiting, so that it is still running when the
            // signal arrives.
            setenv("HUBDESK_TIMEOUT", "60", 1);
            freopen("/dev/null", "w", stderr);
            // execl takes a variable argument list, so the end marker has to be cast to a real
            // pointer type.
            execl(program().c_str(), "hubdesk", "rmon", "127.0.0.1", "public", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Whatever a failed check leaves running is ended.
        struct Reaper {
            pid_t launcher, console = 0;
            // Runs on an early return from a failed ASSERT too. A member set to 0 means that
            // process is already gone, and its number must not be signalled again as it may have
            // been reused. The console is not a child of this process, so it is killed but not
            // waited for.
            ~Reaper() {
                if (console > 0)
                    kill(console, SIGKILL);
                if (launcher > 0) {
                    kill(launcher, SIGKILL);
                    waitpid(launcher, nullptr, 0);
                }
            }
        } reaper{pid};
        // The console, once started.
        pid_t console = 0;
        // Linux lists a thread's child processes here; the main thread's id equals the process id,
        // hence the number twice.
        std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
        // At most 2000 rounds of 10 ms, about 20 s. The file is opened anew each round, and an
        // empty list leaves `console` at 0.
        for (int i = 0; i < 2000 && !console; ++i) {
            std::ifstream(children) >> console;
            if (!console)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(console, 0) << "no console started";
        reaper.console = console;
        // Until it runs the console itself, not the launcher's copy.
        bool running = false;
        for (int i = 0; i < 2000 && !running; ++i) {
            std::error_code ec;
            // Between fork and exec the child's exe link still names the launcher's program. On an
            // error read_symlink returns an empty path, which does not match, so the loop simply
            // tries again.
            running = fs::read_symlink("/proc/" + std::to_string(console) + "/exe", ec).filename() == "RMON";
            if (!running)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(running) << "the console did not start";
        // The signal goes to the launcher's process alone, not to a group, so the console can only
        // learn of it through the launcher.
        ASSERT_EQ(kill(pid, sig), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        reaper.launcher = 0;
        // A normal exit is required, not death by the signal: the launcher has to outlive it to
        // collect its console, and then reports 128 plus the number, 143 for SIGTERM.
        ASSERT_TRUE(WIFEXITED(status)) << "the launcher waited for its console";
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        // Signal 0 delivers nothing and only tests whether the process exists. An uncollected
        // zombie would still count, so this also shows that the console was waited for.
        EXPECT_NE(kill(console, 0), 0) << "the console is gone";
        reaper.console = 0;
    }
}

} // namespace
