// Runs the collector program end to end against temporary collection
// directories and compares the files it writes byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <tempdir.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Each test prepares an environment and a directory, launches the collector as a child process,
// then checks its exit status, standard output and files. Launching and collecting are separate
// steps so that several children can run at once; a wrapper does both where one run at a time is
// enough. Two tables drive the parameterised suites for options and network fields, and single
// tests cover paths, bad input, repeated and simultaneous runs. Fixed facts make the output
// comparable with stored files; the last test reads the real machine and can check only the line's
// form.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string dataDir() { return PCSWEEP_TEST_DATA; }
std::string program() { return PCSWEEP_PROGRAM; }

// Binary mode keeps the CR LF pairs that the comparisons depend on. A file that cannot be opened
// reads as an empty string, so tests that care whether a file is there ask fs::exists.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TempDir : testkit::TempDir {
    TempDir() : testkit::TempDir("pcsweep") {}
};

using Env = std::map<std::string, std::string>;

struct Child {
    pid_t pid = -1;
    int outFd = -1;
};

// Starts the program with our environment less the collector's own
// variables, plus env; its output comes back through a pipe.
Child start(const std::vector<std::string>& args, const Env& env, const std::string& cwd) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        // rfind with position 0 matches only at the start of the string, so this is a prefix test.
        // Without it a KS_COLLECTION_PATH set in the developer's shell would reach the child and
        // change where it writes.
        if (v.rfind("KS_", 0) == 0 || v.rfind("PCSWEEP_", 0) == 0)
            continue;
        envText.push_back(v);
    }
    for (const auto& [k, v] : env)
        envText.push_back(k + "=" + v);
    std::vector<std::string> argText = {program()};
    argText.insert(argText.end(), args.begin(), args.end());
    // These arrays point into the strings of argText and envText, so neither vector may change
    // from here until execve.
    std::vector<char*> argv, envp;
    for (auto& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // The child leaves through _exit so that it does not run the exit handlers copied from the
        // test process. Status 126 means the directory could not be entered, 127 that the program
        // could not be run.
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        // Standard output is already the pipe, so this text ends up in Result::out; _exit does not
        // flush stdio, hence the fflush.
        std::printf("cannot run %s: %s\n", argv[0], std::strerror(errno));
        std::fflush(stdout);
        _exit(127);
    }
    // The parent must drop its write end, or the read loop in finish() would never see end of
    // file. Because this happens before start() returns, a child started later inherits no write
    // end of an earlier one's pipe.
    close(fds[1]);
    c.outFd = fds[0];
    return c;
}

struct Result {
    int status = -1;
    std::string out;
};

// Reads to end of file before waiting: a child with more output than the pipe holds would block in
// write, and a waitpid made first would never return.
Result finish(Child c) {
    Result r;
    char buf[4096];
    ssize_t n;
    while ((n = read(c.outFd, buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<size_t>(n));
    close(c.outFd);
    int st = 0;
    waitpid(c.pid, &st, 0);
    // A child ended by a signal gives -1, which no exit status can equal, since WEXITSTATUS yields
    // 0 to 255.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

Result run(const std::vector<std::string>& args, const Env& env, const std::string& cwd) {
    return finish(start(args, env, cwd));
}

const char kUsage[] =
    "\nUSAGE: pcsweep [-d] [-w] [-n] [-m] [-?]\n\n  "
    "\n       [-?] = Displays Help for SWEEPPC.EXE "
    "\n       [-d] = Collect DOS Configuration Files "
    "\n       [-w] = Collect WIN Configuration Files "
    "\n       [-n] = Collect NET Configuration Files "
    "\n       [-m] = Manually Set NET Configuration  "
    "\n              ------------------------------- "
    "\n              KS_NOS_TYPE  = Network Type     "
    "\n              KS_NET_USER  = Network User     "
    "\n              KS_NET_ADDR  = Network Address  "
    "\n              KS_DRV_TYPE  = Network Xport Ver"
    "\n\n\n";

// Each option case checks all of these names, so a file that is not in the case's list must be
// absent; no case lists win_cfg2.dta, which is therefore checked only for absence.
const char* const kAllFiles[] = {"pcmib.dta",    "dos_cfg1.dta", "dos_cfg2.dta", "win_cfg1.dta",
                                 "win_cfg2.dta", "net_cfg1.dta", "net_cfg2.dta"};

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    Env env;
    int status;
    std::string out;
    std::vector<std::string> files;  // written, each as in data/expected
};

const Env kManual = {{"KS_NOS_TYPE", "VINES 5.5"},
                     {"KS_DRV_TYPE", "VINES_IP"},
                     {"KS_NET_USER", "J DOE"},
                     {"KS_NET_ADDR", "10.1.2.3"}};

Env without(const Env& env, const std::string& key) {
    Env e = env;
    e.erase(key);
    return e;
}

std::string missing(const char* var) { return std::string("\nYou Must Set the '") + var + "' Variable\n"; }

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, WriteExactlyTheFilesTheyAskFor) {
    const OptionCase& c = GetParam();
    TempDir out;
    Env env = c.env;
    env["PCSWEEP_FACTS"] = dataDir() + "/netware.facts";
    env["PCSWEEP_DRIVE_C"] = dataDir() + "/c";
    env["KS_COLLECTION_PATH"] = out.str();
    Result r = run(c.args, env, out.str());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    for (const char* f : kAllFiles) {
        bool wanted = std::find(c.files.begin(), c.files.end(), f) != c.files.end();
        ASSERT_EQ(fs::exists(out.path() / f), wanted) << f;
        if (wanted)
            EXPECT_EQ(readFile(out.path() / f), readFile(dataDir() + "/expected/" + f)) << f;
    }
}

const std::vector<std::string> kDos = {"pcmib.dta", "dos_cfg1.dta", "dos_cfg2.dta"};

// The cases with status 255 list no files: arguments and variables have to be checked before
// anything is written. In invalid_after_valid the good -d comes first and still must leave nothing
// behind. With -m and no variables at all, only KS_NOS_TYPE is reported, so the run stops at the
// first one missing. usage_goes_on expects the help text and then a normal -d run with status 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(
        OptionCase{"none", {}, {}, 0, "", {"pcmib.dta"}},
        OptionCase{"debug", {"-debug"}, {}, 0, "\nDebugging ON\n------------\n\n", {"pcmib.dta"}},
        OptionCase{"usage_goes_on", {"-?", "-d"}, {}, 0, kUsage, kDos},
        OptionCase{"dos_repeated", {"-d", "-d"}, {}, 0, "", kDos},
        OptionCase{"win_skips_missing_system_ini", {"-w"}, {}, 0, "", {"pcmib.dta", "win_cfg1.dta"}},
        OptionCase{"net", {"-n"}, {}, 0, "", {"pcmib.dta", "net_cfg1.dta", "net_cfg2.dta"}},
        OptionCase{"all",
                   {"-n", "-w", "-d"},
                   {},
                   0,
                   "",
                   {"pcmib.dta", "dos_cfg1.dta", "dos_cfg2.dta", "win_cfg1.dta", "net_cfg1.dta", "net_cfg2.dta"}},
        OptionCase{"upper_case_is_invalid", {"-D"}, {}, 255, "\nERROR: Invalid Argument: -D\n\n", {}},
        OptionCase{"invalid_after_valid", {"-d", "-?x"}, {}, 255, "\nERROR: Invalid Argument: -?x\n\n", {}},
        OptionCase{"manual_without_any", {"-m"}, {}, 255, missing("KS_NOS_TYPE"), {}},
        OptionCase{"manual_without_nos", {"-m"}, without(kManual, "KS_NOS_TYPE"), 255, missing("KS_NOS_TYPE"), {}},
        OptionCase{"manual_without_drv", {"-m"}, without(kManual, "KS_DRV_TYPE"), 255, missing("KS_DRV_TYPE"), {}},
        OptionCase{"manual_without_user", {"-m", "-d"}, without(kManual, "KS_NET_USER"), 255,
                   missing("KS_NET_USER"), {}},
        OptionCase{"manual_without_addr", {"-m"}, without(kManual, "KS_NET_ADDR"), 255, missing("KS_NET_ADDR"), {}}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

struct NetworkCase {
    const char* name;
    const char* facts;   // lines over the NetWare PC's facts
    const char* start;   // the line's first four fields
};

class NetworkFields : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(NetworkFields, FollowTheNetworkSoftwareFound) {
    const NetworkCase& c = GetParam();
    TempDir out;
    // The case's lines go after the base facts, so a case that sets a key again, such as
    // netware.version = 0.0, relies on the later line winning.
    std::string facts = readFile(dataDir() + "/netware.facts") + c.facts;
    std::ofstream(out.path() / "pc.facts") << facts;
    Env env = {{"PCSWEEP_FACTS", (out.path() / "pc.facts").string()}, {"KS_COLLECTION_PATH", out.str()}};
    Result r = run({}, env, out.str());
    ASSERT_EQ(r.status, 0) << r.out;
    std::string line = readFile(out.path() / "pcmib.dta");
    // Cuts the first four fields, 41 characters with the blank after IPX, so the tail starts at
    // the fifth field and each start in the table must end with its own blank.
    std::string expectedTail = readFile(dataDir() + "/expected/pcmib.dta").substr(
        std::strlen("00-00-1B-12-34-56 USER1 NetWare_3.12 IPX "));
    EXPECT_EQ(line, c.start + expectedTail);
}

// An empty field still keeps the blank after it: nothing found gives four blanks, and NetWare
// without a login gives two before NetWare_3.12. The cases also fix precedence: NetBIOS replaces
// the NetWare fields when it answers, the LAN requester replaces both, and a NetBIOS that hangs
// leaves the NetWare fields standing. Release 2 must appear as NetBIOS_2.x but 9 as NetBIOS_9, and
// the long login name must be cut to 29 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkFields,
    ::testing::Values(
        NetworkCase{"netware", "", "00-00-1B-12-34-56 USER1 NetWare_3.12 IPX "},
        NetworkCase{"nothing", "netware.version = 0.0\n", "    "},
        NetworkCase{"netware_not_logged_in", "netware.connection = 0\n", "  NetWare_3.12 IPX "},
        NetworkCase{"netbios_over_netware", "netbios = present\nnetbios.release = 2\nnetbios.card = 00-00-1D-0A-0B-0C\n",
                    "00-00-1D-0A-0B-0C <none> NetBIOS NetBIOS_2.x "},
        NetworkCase{"netbios_release_unknown", "netware.version = 0.0\nnetbios = present\nnetbios.release = 9\n",
                    "00-00-00-00-00-00 <none> NetBIOS NetBIOS_9 "},
        NetworkCase{"netbios_never_answers", "netbios = hangs\n", "00-00-1B-12-34-56 USER1 NetWare_3.12 IPX "},
        NetworkCase{"lan_requester_last", "netbios = present\ndlr.user = OPERATOR1\n",
                    "PC-ROOM-12 OPERATOR1 DOS_Lan_Requestor MS-Networks "},
        NetworkCase{"host_network", "netware.version = 0.0\nhost.nos = Linux\nhost.transport = TCP/IP\nhost.user = alice\nhost.mac = 02-FC-00-00-00-01\n",
                    "02-FC-00-00-00-01 alice Linux TCP/IP "},
        NetworkCase{"host_without_route", "netware.version = 0.0\nhost.nos = Linux\nhost.transport = TCP/IP\n",
                    "  Linux TCP/IP "},
        NetworkCase{"long_login_name_cut", "netware.user = A-LOGIN-NAME-OF-FORTY-SEVEN-CHARACTERS-IS-LONG\n",
                    "00-00-1B-12-34-56 A-LOGIN-NAME-OF-FORTY-SEVEN-C NetWare_3.12 IPX "}),
    [](const ::testing::TestParamInfo<NetworkCase>& info) { return std::string(info.param.name); });

Env fixedEnv() {
    return {{"PCSWEEP_FACTS", dataDir() + "/netware.facts"}, {"PCSWEEP_DRIVE_C", dataDir() + "/c"}};
}

TEST(Run, PutsTheManualNetworkFieldsIntoTheLineAndTheCopies) {
    TempDir out;
    Env env = fixedEnv();
    env.insert(kManual.begin(), kManual.end());
    env["KS_COLLECTION_PATH"] = out.str();
    Result r = run({"-m", "-d"}, env, out.str());
    ASSERT_EQ(r.status, 0);
    std::string expected = readFile(dataDir() + "/expected/pcmib.dta");
    expected.replace(0, std::strlen("00-00-1B-12-34-56 USER1 NetWare_3.12 IPX"), "10.1.2.3 J DOE VINES 5.5 VINES_IP");
    EXPECT_EQ(readFile(out.path() / "pcmib.dta"), expected);
    std::string copy = readFile(out.path() / "dos_cfg2.dta");
    EXPECT_EQ(copy.substr(0, 11), "10.1.2.3001");
    EXPECT_NE(copy.find("\r\n10.1.2.3003BUFFERS=20\r\nESTREAM\r\n"), std::string::npos);
}

TEST(Run, AppendsALineAndABlockOnEveryRun) {
    TempDir out;
    Env env = fixedEnv();
    env["KS_COLLECTION_PATH"] = out.str();
    ASSERT_EQ(run({"-d"}, env, out.str()).status, 0);
    ASSERT_EQ(run({"-d"}, env, out.str()).status, 0);
    std::string line = readFile(dataDir() + "/expected/pcmib.dta");
    std::string block = readFile(dataDir() + "/expected/dos_cfg1.dta");
    EXPECT_EQ(readFile(out.path() / "pcmib.dta"), line + line);
    EXPECT_EQ(readFile(out.path() / "dos_cfg1.dta"), block + block);
}

TEST(Run, WritesInTheCurrentDirectoryWithoutACollectionPath) {
    TempDir cwd;
    Result r = run({}, fixedEnv(), cwd.str());
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(readFile(cwd.path() / "pcmib.dta"), readFile(dataDir() + "/expected/pcmib.dta"));
}

TEST(Run, MapsADosFormCollectionPathThroughTheDriveMap) {
    TempDir share;
    fs::create_directory(share.path() / "COLLECT");
    TempDir cwd;
    Env env = fixedEnv();
    // F: stands for the share directory, so the files must land in its COLLECT subdirectory, and
    // the working directory must stay empty.
    env["PCSWEEP_DRIVE_F"] = share.str();
    env["KS_COLLECTION_PATH"] = "F:\\COLLECT";
    ASSERT_EQ(run({"-n"}, env, cwd.str()).status, 0);
    EXPECT_EQ(readFile(share.path() / "COLLECT" / "pcmib.dta"), readFile(dataDir() + "/expected/pcmib.dta"));
    EXPECT_TRUE(fs::exists(share.path() / "COLLECT" / "net_cfg2.dta"));
    EXPECT_TRUE(fs::is_empty(cwd.path()));
}

TEST(Run, ReportsAnOutputFileThatCannotBeOpened) {
    TempDir cwd;
    // Drive Q has no PCSWEEP_DRIVE_Q, as start() removes an inherited one; the second path needs
    // no mapping but does not exist. Both must end in the same status and message.
    const char* const paths[] = {"Q:\\COLLECT", "/nonexistent/pcsweep/collect"};
    for (const char* p : paths) {
        Env env = fixedEnv();
        env["KS_COLLECTION_PATH"] = p;
        Result r = run({"-d"}, env, cwd.str());
        EXPECT_EQ(r.status, 28) << p;
        EXPECT_EQ(r.out, "Could not open output file.\n") << p;
    }
    EXPECT_TRUE(fs::is_empty(cwd.path()));
}

TEST(Run, RefusesAnOverLongCollectionPath) {
    TempDir cwd;
    Env env = fixedEnv();
    env["KS_COLLECTION_PATH"] = cwd.str() + "/" + std::string(1100, 'p');
    Result r = run({}, env, cwd.str());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "\nERROR: KS_COLLECTION_PATH is longer than 1024 characters\n\n");
    EXPECT_TRUE(fs::is_empty(cwd.path()));
}

TEST(Run, RefusesABadFactsFile) {
    TempDir cwd;
    std::ofstream(cwd.path() / "bad.facts") << "cpu.family = many\n";
    Env env = {{"PCSWEEP_FACTS", (cwd.path() / "bad.facts").string()}, {"KS_COLLECTION_PATH", cwd.str()}};
    Result r = run({}, env, cwd.str());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("bad.facts:1: bad value for cpu.family"), std::string::npos) << r.out;
    // bad.facts itself lies in this directory, so the test looks for the one output file instead
    // of an empty directory.
    EXPECT_FALSE(fs::exists(cwd.path() / "pcmib.dta"));
}

TEST(Run, KeepsLinesAndBlocksWholeWhenManyPcsShareTheDirectory) {
    TempDir out;
    TempDir c;
    // A long autoexec.bat makes each copy block large enough to need many
    // writes if it were written record by record.
    {
        std::ofstream a(c.path() / "autoexec.bat");
        for (int i = 1; i <= 2000; ++i)
            a << "SET VARIABLE" << i << "=" << std::string(60, 'v') << "\n";
    }
    Env env = fixedEnv();
    env["PCSWEEP_DRIVE_C"] = c.str();
    env["KS_COLLECTION_PATH"] = out.str();
    constexpr int kPcs = 8;
    std::vector<Child> children;
    // All eight are started before the first is waited for, so their writes can overlap. They
    // share the same facts, so their lines and blocks are identical and the order in which they
    // finish does not matter.
    for (int i = 0; i < kPcs; ++i)
        children.push_back(start({"-d"}, env, out.str()));
    for (Child& ch : children)
        EXPECT_EQ(finish(ch).status, 0);
    std::string line = readFile(dataDir() + "/expected/pcmib.dta");
    std::string lines;
    for (int i = 0; i < kPcs; ++i)
        lines += line;
    EXPECT_EQ(readFile(out.path() / "pcmib.dta"), lines);
    std::string copies = readFile(out.path() / "dos_cfg1.dta");
    std::string block;
    for (int i = 1; i <= 2000; ++i) {
        char num[8];
        // %03d is a minimum width: record 7 is numbered 007 and record 1000 keeps its four digits.
        // The source lines end in LF alone, the expected copies in CR LF.
        std::snprintf(num, sizeof num, "%03d", i);
        block += std::string("00-00-1B-12-34-56") + num + "SET VARIABLE" + std::to_string(i) + "=" +
                 std::string(60, 'v') + "\r\n";
    }
    block += "ESTREAM\r\n";
    std::string blocks;
    for (int i = 0; i < kPcs; ++i)
        blocks += block;
    // EXPECT_TRUE keeps a failure from printing both strings, about 1.6 MB each.
    EXPECT_TRUE(copies == blocks) << "the blocks of " << kPcs << " runs are interleaved or cut";
}

TEST(Run, CollectsThisMachineInTheFixedShape) {
    TempDir out;
    Env env = {{"KS_COLLECTION_PATH", out.str()}};
    Result r = run({}, env, out.str());
    ASSERT_EQ(r.status, 0) << r.out;
    std::string line = readFile(out.path() / "pcmib.dta");
    // Groups count by opening parenthesis: the optional fraction inside group 4 is group 5, so the
    // three numbers checked below are groups 6, 7 and 8. A group added before them would shift
    // those indexes.
    static const std::regex shape(
        "((?:[0-9A-F]{2}-){5}[0-9A-F]{2})? (\\S*) Linux TCP/IP (80088|80286|80386|80486) ([0-9]+(\\.[0-9]+)?) "
        "([0-9]+) ([0-9]+) ([0-9]+) MS-DOS\\([0-9]+\\.[0-9]+\\) ([0-9]+)k ([0-4]) ([0-3]) ([0-4]) ([0-9]+) N/A N/A "
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] "
        "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] [0-9]{4} [0-9]+x[0-9]+ "
        "(VGA|Unknown) (Analog_Color|Unknown) N/A\r\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    EXPECT_GT(std::stoul(m[6].str()), 0u);  // the speed loop ran
    unsigned long base = std::stoul(m[7].str());
    EXPECT_TRUE(base > 0 && base <= 640) << base;
    EXPECT_GT(std::stoull(m[8].str()), 0u);  // memory above 1 MB
    // With a default route the address is its interface's MAC.
    std::ifstream routes("/proc/net/route");
    std::string text((std::istreambuf_iterator<char>(routes)), std::istreambuf_iterator<char>());
    // Looks for a row whose destination and mask are both 00000000, the default route; the leading
    // newline skips the header, and excluding newlines in the middle keeps the match within one
    // row. Without such a row an empty address is accepted.
    if (std::regex_search(text, std::regex("\\n\\w+\\t00000000\\t[0-9A-F]{8}\\t[0-9A-F]{4}\\t[^\\n]*\\t00000000\\t")))
        EXPECT_TRUE(m[1].matched) << line;
}

}  // namespace
