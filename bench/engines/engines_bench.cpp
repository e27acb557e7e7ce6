// POLLKIT polling agentd on loopback: one window polling 50 attributes
// continuously, and 100 comm classes polling at once. Reports values
// delivered per second (real time) and CPU time per delivered value.
//
// First, walks side by side in one run against Debian's snmpd on loopback:
// snmpwalk, a plain get-next loop over a raw socket, and POLLKIT's walk
// steps, each over mib-2 (one value a step) and over the interfaces
// table's columns (POLLKIT: one step asks every column of a row). Printed
// as values per second and CPU per value, with POLLKIT's ratios to the
// other two.
//
// agentd's probe objects are named by a small MIB module compiled into a
// database of the benchmark's own, so that the engine resolves them as it
// resolves every name.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <hubwin.h>
#include <mibnames.h>
#include <pollkit.h>
#include <snmpcore.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Message numbers handed to NEWREQUEST and matched in the window procedures below. A number
// changed here changes on both sides at once.
constexpr UINT kComplete = 3000, kValue = 3001, kEnd = 3002;

const char kModule[] = R"(HUBDESK-BENCH-PROBES DEFINITIONS ::= BEGIN
IMPORTS enterprises, Counter, Gauge, TimeTicks FROM RFC1155-SMI;
benchVelmora OBJECT IDENTIFIER ::= { enterprises 64999 }
benchProbes OBJECT IDENTIFIER ::= { benchVelmora 9 }
probeInteger OBJECT-TYPE SYNTAX INTEGER ACCESS read-write STATUS mandatory ::= { benchProbes 1 }
probeString OBJECT-TYPE SYNTAX OCTET STRING ACCESS read-write STATUS mandatory ::= { benchProbes 2 }
probeCounter OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { benchProbes 5 }
probeGauge OBJECT-TYPE SYNTAX Gauge ACCESS read-write STATUS mandatory ::= { benchProbes 9 }
probeTicks OBJECT-TYPE SYNTAX TimeTicks ACCESS read-write STATUS mandatory ::= { benchProbes 10 }
END
)";
// These names must match the objects declared in kModule. poll() indexes the array with a % 5, so
// a sixth name needs that divisor changed too.
const char* const kProbes[] = {"probeInteger", "probeString", "probeCounter", "probeGauge", "probeTicks"};

// readlink does not end its result with a zero, so the string is built from the returned length.
// If the link cannot be read, paths are taken relative to the current directory.
std::string selfDir() {
    char buf[4096] = {};
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path().string() : ".";
}

// The port an agent writes to its port file once bound (0 after 2 s).
uint16_t portFrom(const std::string& portFile) {
    // 200 tries 10 ms apart make the 2 s. A file that is missing or still empty fails the
    // extraction and is tried again.
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(portFile);
        unsigned p = 0;
        if (in >> p)
            return static_cast<uint16_t>(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// The agent and settings the polling benchmarks share. ok turns true as the constructor's last
// step, so an early return leaves it false, and the destructor still stops and removes whatever
// was started or made.
struct World {
    std::string dir;
    pid_t agentd = -1;
    uint16_t port = 0;
    bool ok = false;

    World() {
        char tmpl[] = "/tmp/engines_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        std::string bin = selfDir() + "/../bin";
        std::ofstream(dir + "/probes.mib") << kModule;
        std::string db = dir + "/DBMIB.DBD";
        std::string mibc = bin + "/mibc";
        // The two mibc calls are joined with &&, so a failed create skips the compile and either
        // failure gives a non-zero status.
        if (std::system((mibc + " create " + db + " >/dev/null && " + mibc + " compile --warnings=log " + db + " " +
                         dir + "/probes.mib >/dev/null")
                            .c_str()) != 0) {
            std::fprintf(stderr, "engines_bench: the probe module does not compile\n");
            return;
        }
        // WIN.INI sends the data path to the directory that holds the new DBMIB.DBD, and
        // HUBDESK_WINDIR names the directory of WIN.INI itself. Both are in place before the
        // settings are reloaded below.
        std::ofstream(dir + "/WIN.INI") << "[Openview]\nDefaultDataPath=" << dir << "\n";
        setenv("HUBDESK_WINDIR", dir.c_str(), 1);
        std::string portFile = dir + "/port";
        agentd = fork();
        if (agentd == 0) {
            std::string exe = bin + "/agentd";
            execl(exe.c_str(), exe.c_str(), "--address", "127.0.0.1", "--port", "0", "--port-file", portFile.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child without running the exit
            // handlers and static destructors it inherited from the benchmark.
            _exit(127);
        }
        port = portFrom(portFile);
        if (!port) {
            std::fprintf(stderr, "engines_bench: agentd did not start\n");
            return;
        }
        setenv("HUBDESK_PORT_127_0_0_1", std::to_string(port).c_str(), 1);
        setenv("HUBDESK_POLLINTERVAL", "0.001", 1);
        hubsnmp::reloadSettings(); // the walks before may have read them
        ok = true;
    }
    ~World() {
        // The test matters: pid -1, the value before fork and after a failed one, would make kill
        // signal every process it may reach. Waiting for agentd before remove_all keeps it from
        // using the directory while it is deleted.
        if (agentd > 0) {
            kill(agentd, SIGTERM);
            waitpid(agentd, nullptr, 0);
        }
        std::filesystem::remove_all(dir);
    }
};

// Built at the first call, not at program start, so that compareWalks can run first with settings
// of its own. Destroyed at normal exit, which stops agentd.
World& world() {
    static World w;
    return w;
}

// Grows through the whole run and is never reset; pumpValues works with differences.
long g_values = 0;

// Counts value messages alone. Complete and end messages go to DefWindowProc, since a polling
// request needs no answer from the window to go on.
LRESULT CALLBACK counterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kValue) {
        ++g_values;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND counterWindow() {
    // A window class can be registered once per process under a name, while this function runs for
    // every benchmark run. A failed registration leaves the flag false and is tried again at the
    // next call.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = counterProc;
        wc.lpszClassName = "EnginesBenchCounter";
        registered = RegisterClass(&wc) != 0;
    }
    return CreateWindow("EnginesBenchCounter", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
}

// User plus system time of this process with all its threads. agentd and snmpd are processes of
// their own, so their work is not in it.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the loop until `target` more values have been delivered.
void pumpValues(long target) {
    // The goal is relative to the count so far: with 250 values seen and a target of 5000, the
    // loop runs until 5250. It ends early if GetMessage returns 0 for a quit message.
    long until = g_values + target;
    MSG msg;
    while (g_values < until && GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
}

// Sets up the classes untimed, then lets each benchmark iteration pump 5000 values. Within this
// namespace the name hides the system's poll, which is why rawLoop has to write ::poll.
void poll(benchmark::State& state, int classes, int attributes) {
    if (!world().ok) {
        state.SkipWithError("no agentd");
        return;
    }
    HWND hwnd = counterWindow();
    AgentAddress address = {};
    address.ip[0] = 127;
    address.ip[3] = 1;
    std::vector<CommClass> all;
    for (int c = 0; c < classes; ++c) {
        CommClass cls = NEWCOMMCLSSTRUCT(1, "public", &address);
        uint16_t existed = 0;
        NEWREQUEST(cls, hwnd, 1, &existed, "BENCH", -1, kComplete, kValue, 0, kEnd);
        // Attribute ids count up from 0 while the probe names repeat every five: ids 0 and 5 both
        // name probeInteger, with a % 2 giving 0 for the first and 1 for the second.
        for (int a = 0; a < attributes; ++a)
            ADDATTRIBUTE(cls, 1, static_cast<uint16_t>(a), kProbes[a % 5], 0, a % 2, 0, nullptr, 0, 0);
        STARTREQUEST(cls, 1, "BENCH", 0);
        all.push_back(cls);
    }
    const long perIteration = 5000;
    // One value for each attribute of each class, 50 or 500 in the two benchmarks, is taken before
    // timing starts, so the start-up of the requests stays out of the figures.
    pumpValues(attributes * classes); // the first round
    double cpu = 0;
    long values = 0;
    for (auto _ : state) {
        double before = cpuSeconds();
        pumpValues(perIteration);
        cpu += cpuSeconds() - before;
        values += perIteration;
    }
    // The classes go before the window, because their requests send their messages to it.
    for (CommClass cls : all)
        DELETECOMMCLS(cls);
    DestroyWindow(hwnd);
    state.SetItemsProcessed(values);
    // kIsRate divides the count by the elapsed time, which is real time here because both
    // benchmarks are registered with UseRealTime.
    state.counters["values_per_s"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_value"] = values ? cpu * 1e6 / static_cast<double>(values) : 0;
}

void BM_OneWindowFiftyAttributes(benchmark::State& state) { poll(state, 1, 50); }
void BM_HundredClassesAtOnce(benchmark::State& state) { poll(state, 100, 5); }

// Much of a poll is waiting for the agent. Real time includes that wait; the library's default,
// CPU time, would leave it out of the rate.
BENCHMARK(BM_OneWindowFiftyAttributes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HundredClassesAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Walks side by side ---------------------------------------------------------

const char kSnmpd[] = "/usr/sbin/snmpd";

// RUSAGE_CHILDREN covers children that have ended and been waited for. std::system waits, so a
// finished snmpwalk is included, while the still running snmpd and hubsim are not.
double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Binding with port 0 lets the kernel choose, and getsockname reads the choice back. The socket is
// closed again so that snmpd can bind the number, which has to be known early because it goes into
// snmpd.conf.
uint16_t freeUdpPort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// What the two test agents have in common. The derived constructors fill in dir, port and pid,
// answers() alone sets ok, and the destructor here cleans up for both, also after a constructor
// that returned early.
struct Peer {
    std::string dir;
    uint16_t port = 0;
    pid_t pid = -1;
    bool ok = false;
    bool answers() {
        // Up to 100 tries with a pause of 50 ms after each failure. One snmpget waits at most a
        // second and does not retry, so an agent that is still starting is asked again soon.
        for (int i = 0; i < 100 && !ok; ++i) {
            ok = std::system(("MIBS= snmpget -v1 -c public -t 1 -r 0 -Ovq 127.0.0.1:" + std::to_string(port) +
                              " 1.3.6.1.2.1.1.3.0 >/dev/null 2>&1")
                                 .c_str()) == 0;
            if (!ok)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ok;
    }
    ~Peer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
};

// The simulator of the maker's hub, its whole MIB.
struct Hubsim : Peer {
    Hubsim() {
        std::string exe = selfDir() + "/../bin/hubsim";
        // Without the program the constructor leaves ok false, and compareWalks then omits the
        // hubsim rows.
        if (access(exe.c_str(), X_OK) != 0)
            return;
        char tmpl[] = "/tmp/engines_bench_hubsim_XXXXXX";
        dir = mkdtemp(tmpl);
        std::string portFile = dir + "/port";
        pid = fork();
        if (pid == 0) {
            execl(exe.c_str(), exe.c_str(), "--address", "127.0.0.1", "--port", "0", "--port-file", portFile.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        port = portFrom(portFile);
        if (port)
            answers();
    }
};

struct Snmpd : Peer {
    Snmpd() {
        if (access(kSnmpd, X_OK) != 0)
            return;
        char tmpl[] = "/tmp/engines_bench_snmpd_XXXXXX";
        dir = mkdtemp(tmpl);
        port = freeUdpPort();
        std::ofstream(dir + "/snmpd.conf") << "agentAddress udp:127.0.0.1:" << port << "\nrocommunity public 127.0.0.1\n";
        pid = fork();
        if (pid == 0) {
            // Set in the child alone, so snmpd keeps its persistent state in the temporary
            // directory and the benchmark's own environment stays as it was.
            setenv("SNMP_PERSISTENT_DIR", dir.c_str(), 1);
            std::string conf = dir + "/snmpd.conf", log = dir + "/snmpd.log", pidf = dir + "/snmpd.pid";
            // -f keeps snmpd in the foreground. Otherwise it would fork into the background, and
            // pid would name a process that has already ended, out of reach of the destructor's
            // kill. -C with -c makes it read this configuration and not the system's.
            execl(kSnmpd, kSnmpd, "-f", "-Lf", log.c_str(), "-C", "-c", conf.c_str(), "-p", pidf.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        answers();
    }
};

// Sums over all rounds of one walk. 2000 values in 0.5 s of wall time with 0.1 s of CPU give 4000
// values/s and 50 us per value. Without values or time the results are 0, not a division by zero.
struct Figure {
    long values = 0;
    double wall = 0;
    double cpu = 0;
    double rate() const { return wall > 0 ? values / wall : 0; }
    double cpuPerValue() const { return values ? cpu * 1e6 / values : 0; }
};

// snmpwalk, numeric and without MIB files, its CPU from the child's usage.
Figure snmpwalk(const Peer& d, const char* subtree, int rounds) {
    Figure f;
    std::string out = d.dir + "/walk.txt";
    for (int r = 0; r < rounds; ++r) {
        // Both clocks are read around the whole command, so the shell and the start of snmpwalk
        // are included. The output is counted after the times are taken, one line as one value.
        double c0 = childCpuSeconds(), w0 = wallSeconds();
        std::system(("MIBS= snmpwalk -v1 -c public -t 2 -r 1 -On -Oq 127.0.0.1:" + std::to_string(d.port) + " " +
                     subtree + " >" + out + " 2>/dev/null")
                        .c_str());
        f.wall += wallSeconds() - w0;
        f.cpu += childCpuSeconds() - c0;
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line))
            ++f.values;
    }
    return f;
}

// A plain C get-next loop over a raw socket: the request built by hand
// from the identifier's bytes, the answer's identifier taken as it came.
namespace raw {
// Reads a BER tag and length and returns how many bytes they take, or 0 if they are cut short or
// of an unsupported form. For 30 82 01 2C it sets length to 300 and returns 4. Whether the content
// fits in the buffer is left to the caller.
size_t header(const uint8_t* p, size_t n, size_t& length) {
    if (n < 2)
        return 0;
    if (p[1] < 0x80) {
        length = p[1];
        return 2;
    }
    // The low seven bits tell how many length bytes follow. Zero would be the indefinite form and
    // is refused, as are more than two.
    size_t k = p[1] & 0x7F;
    if (k < 1 || k > 2 || n < 2 + k)
        return 0;
    length = k == 1 ? p[2] : (size_t{p[2]} << 8) | p[3];
    return 2 + k;
}
// Content below 128 bytes gets a one-byte length, anything longer the two-byte form: 200 bytes are
// written as 82 00 C8. Lengths above 65535 do not fit.
void put(std::vector<uint8_t>& out, uint8_t tag, const std::vector<uint8_t>& content) {
    out.push_back(tag);
    if (content.size() < 0x80) {
        out.push_back(static_cast<uint8_t>(content.size()));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<uint8_t>(content.size() >> 8));
        out.push_back(static_cast<uint8_t>(content.size()));
    }
    out.insert(out.end(), content.begin(), content.end());
}
// Built from the inside out, because every wrapper's length must be known before its content is
// written: name and null, binding, binding list, PDU, message.
std::vector<uint8_t> getNext(int32_t id, const std::vector<uint8_t>& oid) {
    std::vector<uint8_t> vb, list, pdu, msg, out;
    std::vector<uint8_t> name;
    put(name, 0x06, oid);
    name.push_back(0x05);
    name.push_back(0x00);
    put(vb, 0x30, name);
    put(list, 0x30, vb);
    // The request-id takes four bytes whatever its value, 300 being 00 00 01 2C. After it come
    // error-status and error-index, both zero in a request.
    std::vector<uint8_t> body = {0x02, 0x04, static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                                 static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0x02, 0x01, 0x00,
                                 0x02, 0x01, 0x00};
    body.insert(body.end(), list.begin(), list.end());
    put(pdu, 0xA1, body);
    msg = {0x02, 0x01, 0x00, 0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c'};
    msg.insert(msg.end(), pdu.begin(), pdu.end());
    put(out, 0x30, msg);
    return out;
}
// The first binding's identifier bytes and whether the agent answered
// without error.
bool answer(const uint8_t* p, size_t n, std::vector<uint8_t>& oid) {
    // p and n form a cursor over the rest of the datagram. enter steps over a header into its
    // content and leaves the content's length in len; skip steps over the content as well. Both
    // fail on another tag or on too few bytes.
    size_t len = 0, h;
    auto enter = [&](uint8_t tag) {
        if (n < 2 || p[0] != tag || !(h = header(p, n, len)))
            return false;
        p += h;
        n -= h;
        return true;
    };
    auto skip = [&](uint8_t tag) {
        if (!enter(tag) || len > n)
            return false;
        p += len;
        n -= len;
        return true;
    };
    if (!enter(0x30) || !skip(0x02) || !skip(0x04) || !enter(0xA2) || !skip(0x02))
        return false;
    // Exactly 02 01 00 is accepted. An SNMPv1 agent reports the end of its MIB as an error-status,
    // so this test also ends a walk that reaches it.
    if (n < 3 || p[0] != 0x02 || p[1] != 1 || p[2] != 0)
        return false; // an error-status
    if (!skip(0x02) || !skip(0x02) || !enter(0x30) || !enter(0x30) || !enter(0x06) || len > n)
        return false;
    oid.assign(p, p + len);
    return true;
}
} // namespace raw

// Keeps one request in flight: the identifier in each answer becomes the name in the next request.
// A round ends at a timeout, an unusable answer or the first identifier outside the subtree.
Figure rawLoop(const Peer& d, const std::vector<uint8_t>& subtree, int rounds) {
    Figure f;
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(d.port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connecting a UDP socket fixes its peer, so send needs no address and recv gets datagrams
    // from this agent alone.
    connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::vector<uint8_t> buf(65536);
    int32_t id = 1;
    for (int r = 0; r < rounds; ++r) {
        double c0 = cpuSeconds(), w0 = wallSeconds();
        std::vector<uint8_t> oid = subtree;
        for (;;) {
            auto req = raw::getNext(++id, oid);
            send(s, req.data(), req.size(), 0);
            pollfd pfd{s, POLLIN, 0};
            // Two seconds without an answer end the round, and that wait is part of its wall time.
            if (::poll(&pfd, 1, 2000) <= 0)
                break;
            ssize_t n = recv(s, buf.data(), buf.size(), 0);
            std::vector<uint8_t> next;
            if (n <= 0 || !raw::answer(buf.data(), static_cast<size_t>(n), next))
                break;
            // The size is tested first because std::equal reads as many bytes from next as subtree
            // has. Comparing encoded bytes is enough: 2B 06 01 02 01 leads every name in mib-2,
            // while 2B 06 01 04 already lies outside.
            if (next.size() < subtree.size() || !std::equal(subtree.begin(), subtree.end(), next.begin()))
                break;
            ++f.values;
            oid = std::move(next);
        }
        f.wall += wallSeconds() - w0;
        f.cpu += cpuSeconds() - c0;
    }
    close(s);
    return f;
}

// POLLKIT: one walk request whose window takes the next step on each
// complete, until the walk's end.
long g_walkValues = 0;
// The window procedure shares this state with pollkitWalk, so one walk can run at a time.
bool g_walkDone = false;
CommClass g_walkClass = 0;

LRESULT CALLBACK walkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kValue) {
        ++g_walkValues;
        return 0;
    }
    if (msg == kComplete) {
        // The next step starts only when the last one is complete, which keeps one request in
        // flight as in rawLoop. The final 1 is the same as in the walk's first STARTREQUEST;
        // poll() passes 0 there.
        STARTREQUEST(g_walkClass, 1, nullptr, 1);
        return 0;
    }
    if (msg == kEnd) {
        g_walkDone = true;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

Figure pollkitWalk(const Peer& d, const std::vector<const char*>& columns, int rounds) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = walkProc;
        wc.lpszClassName = "EnginesBenchWalk";
        registered = RegisterClass(&wc) != 0;
    }
    HWND hwnd = CreateWindow("EnginesBenchWalk", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
    setenv("HUBDESK_PORT_127_0_0_1", std::to_string(d.port).c_str(), 1);
    hubsnmp::reloadSettings();
    AgentAddress address = {};
    address.ip[0] = 127;
    address.ip[3] = 1;
    Figure f;
    for (int r = 0; r < rounds; ++r) {
        // A new class for every round, so that the walk starts again from its columns and not
        // where the last round ended.
        g_walkClass = NEWCOMMCLSSTRUCT(1, "public", &address);
        uint16_t existed = 0;
        NEWREQUEST(g_walkClass, hwnd, 1, &existed, "WALK", 0, kComplete, kValue, 0, kEnd);
        // One column walks from its bare identifier; several walk as a
        // table, every column from row 0.
        uint32_t zero = 0;
        uint16_t count = columns.size() > 1 ? 1 : 0;
        for (size_t a = 0; a < columns.size(); ++a)
            ADDATTRIBUTE(g_walkClass, 1, static_cast<uint16_t>(a), columns[a], 0, 0, count, count ? &zero : nullptr, 0,
                         0);
        // Reset before the start, as the loop below waits on g_walkDone: a true left from the
        // previous round would end it at once.
        g_walkValues = 0;
        g_walkDone = false;
        double c0 = cpuSeconds(), w0 = wallSeconds();
        STARTREQUEST(g_walkClass, 1, "WALK", 1);
        MSG msg;
        while (!g_walkDone && GetMessage(&msg, 0, 0, 0))
            DispatchMessage(&msg);
        f.wall += wallSeconds() - w0;
        f.cpu += cpuSeconds() - c0;
        f.values += g_walkValues;
        DELETECOMMCLS(g_walkClass);
    }
    DestroyWindow(hwnd);
    return f;
}

void printRow(const char* what, const Figure& f) {
    std::printf("  %-44s %8ld values %10.0f values/s %8.1f us CPU/value\n", what, f.values, f.rate(),
                f.cpuPerValue());
}

// A rate above 1 means POLLKIT delivers more values per second; a CPU figure below 1 means it
// spends less on each. 3000 against 1500 values/s prints 2.00x. A missing figure on the other side
// prints 0.
void printRatios(const char* what, const Figure& mine, const Figure& walk, const Figure& rawf) {
    std::printf("  %-44s rate %.2fx snmpwalk, %.2fx raw loop; CPU/value %.2fx snmpwalk, %.2fx raw loop\n", what,
                walk.rate() ? mine.rate() / walk.rate() : 0, rawf.rate() ? mine.rate() / rawf.rate() : 0,
                walk.cpuPerValue() ? mine.cpuPerValue() / walk.cpuPerValue() : 0,
                rawf.cpuPerValue() ? mine.cpuPerValue() / rawf.cpuPerValue() : 0);
}

void compareWalks() {
    Snmpd d;
    if (!d.ok) {
        std::printf("walks side by side: snmpd is not installed or did not start; skipped\n");
        return;
    }
    // Names from the build's default MIB database.
    char tmpl[] = "/tmp/engines_bench_names_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string db = selfDir() + "/../mibdb/";
    std::filesystem::create_directory(dir + "/mibdb");
    // The walks use a copy of the database in the temporary directory. copy_file throws if either
    // file is absent from the build.
    for (const char* name : {"DBMIB.DBD", "DBMIB.d01"})
        std::filesystem::copy_file(db + name, dir + "/mibdb/" + name);
    std::ofstream(dir + "/WIN.INI") << "[Openview]\nDefaultDataPath=" << dir << "/mibdb\n";
    setenv("HUBDESK_WINDIR", dir.c_str(), 1);
    const int rounds = std::getenv("ENGINES_BENCH_ROUNDS") ? std::atoi(std::getenv("ENGINES_BENCH_ROUNDS")) : 8;
    // BER packs the first two arcs into one byte, 1 * 40 + 3 = 43 or 0x2B, so these bytes are
    // 1.3.6.1.2.1, the subtree snmpwalk gets as text.
    const std::vector<uint8_t> mib2 = {0x2B, 6, 1, 2, 1};
    const std::vector<uint8_t> ifEntry = {0x2B, 6, 1, 2, 1, 2, 2, 1};
    const std::vector<const char*> ifColumns = {"ifIndex", "ifDescr", "ifType", "ifMtu", "ifSpeed",
                                                 "ifPhysAddress", "ifAdminStatus", "ifOperStatus"};
    std::printf("walks side by side against snmpd on loopback, %d rounds each, one request in flight:\n", rounds);
    if (std::getenv("ENGINES_BENCH_POLLKIT_ONLY")) { // for profiles
        printRow("mib-2: POLLKIT walk", pollkitWalk(d, {"mib-2"}, rounds));
        return;
    }
    Figure w1 = snmpwalk(d, "1.3.6.1.2.1", rounds);
    Figure r1 = rawLoop(d, mib2, rounds);
    Figure p1 = pollkitWalk(d, {"mib-2"}, rounds);
    printRow("mib-2: snmpwalk", w1);
    printRow("mib-2: raw get-next loop", r1);
    printRow("mib-2: POLLKIT walk", p1);
    Figure w2 = snmpwalk(d, "1.3.6.1.2.1.2.2.1", rounds);
    Figure r2 = rawLoop(d, ifEntry, rounds);
    // This walk asks eight columns, while the other two take everything below ifEntry, and it runs
    // four times the rounds. The value totals therefore differ; compare the rates and the CPU per
    // value.
    Figure p2 = pollkitWalk(d, ifColumns, rounds * 4);
    printRow("ifTable: snmpwalk", w2);
    printRow("ifTable: raw get-next loop", r2);
    printRow("ifTable, 8 columns a step: POLLKIT walk", p2);
    // Started only after the snmpd walks, so it takes no CPU time away from them.
    Hubsim h;
    Figure w3, r3, p3;
    if (h.ok) {
        const std::vector<uint8_t> internet = {0x2B, 6, 1};
        w3 = snmpwalk(h, "1.3.6.1", rounds * 4);
        r3 = rawLoop(h, internet, rounds * 4);
        p3 = pollkitWalk(h, {"internet"}, rounds * 4);
        printRow("hubsim, whole MIB: snmpwalk", w3);
        printRow("hubsim, whole MIB: raw get-next loop", r3);
        printRow("hubsim, whole MIB: POLLKIT walk", p3);
    }
    printRatios("mib-2, POLLKIT:", p1, w1, r1);
    printRatios("ifTable, POLLKIT:", p2, w2, r2);
    if (h.ok)
        printRatios("hubsim, POLLKIT:", p3, w3, r3);
    std::printf("  (snmpwalk's figures include its process start)\n\n");
    std::fflush(stdout);
    // The polling benchmarks use another database and port. The variables go first, then the names
    // resolved so far and the settings read from them, and the directory they pointed to is
    // removed last.
    unsetenv("HUBDESK_WINDIR");
    unsetenv("HUBDESK_PORT_127_0_0_1");
    hubsnmp::forgetNames();
    hubsnmp::reloadSettings();
    std::filesystem::remove_all(dir);
}

} // namespace

int main(int argc, char** argv) {
    // Runs ahead of the library's argument handling, so the walks are compared whatever benchmark
    // filter is given, and before world() starts agentd and sets its variables.
    compareWalks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
