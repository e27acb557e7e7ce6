// The engines against Debian's snmpd, started on a free loopback port:
// POLLKIT and DORIC read sysName and walk ifDescr, and must read what
// snmpget and snmpwalk print.
#include "testagent.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "doric.h"

namespace {

using namespace enginetest;

constexpr const char kSnmpd[] = "/usr/sbin/snmpd";

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

std::string unquoted(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

class Snmpd {
public:
    explicit Snmpd(const std::string& dir) : dir_(dir), port_(freePort()) {
        std::ofstream(dir + "/snmpd.conf") << "agentAddress udp:127.0.0.1:" << port_ << "\n"
                                           << "rocommunity public 127.0.0.1\n";
        pid_ = fork();
        if (pid_ == 0) {
            setenv("SNMP_PERSISTENT_DIR", dir.c_str(), 1);
            std::string conf = dir + "/snmpd.conf", pid = dir + "/snmpd.pid", log = dir + "/snmpd.log";
            execl(kSnmpd, kSnmpd, "-f", "-Lf", log.c_str(), "-C", "-c", conf.c_str(), "-p", pid.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Snmpd() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    uint16_t port() const { return port_; }
    std::string target() const { return "127.0.0.1:" + std::to_string(port_); }
    // The agent answers once it has read its configuration.
    bool ready() {
        for (int i = 0; i < 100; ++i) {
            if (!unquoted(tool("snmpget", "-Ovq", "1.3.6.1.2.1.1.3.0")).empty())
                return true;
            usleep(50000);
        }
        return false;
    }
    std::string tool(const char* name, const char* options, const char* oid) const {
        return run(std::string("MIBS= ") + name + " -v1 -c public -t 1 -r 2 " + options + " " + target() + " " + oid +
                   " 2>/dev/null");
    }

private:
    std::string dir_;
    uint16_t port_;
    pid_t pid_ = -1;
};

TEST(SnmpdPeer, BothEnginesReadWhatTheSnmpToolsRead) {
    if (access(kSnmpd, X_OK) != 0)
        GTEST_SKIP() << "snmpd is not installed";
    char tmpl[] = "/tmp/snmpd_peer_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    {
        Snmpd snmpd(dir);
        ASSERT_TRUE(snmpd.ready());
        std::string name = unquoted(snmpd.tool("snmpget", "-Ovq", "1.3.6.1.2.1.1.5.0"));
        std::vector<std::string> descrs;
        std::istringstream walk(snmpd.tool("snmpwalk", "-Ovq", "1.3.6.1.2.1.2.2.1.2"));
        for (std::string line; std::getline(walk, line);)
            descrs.push_back(unquoted(line));
        ASSERT_FALSE(name.empty());
        ASSERT_FALSE(descrs.empty());

        wintest::Session session;
        useTestEnvironment(snmpd.port());
        Recorder rec;
        constexpr UINT kComplete = 3000, kValue = 3001, kEnd = 3002;
        rec.valueMessage = kValue;
        rec.kinds[1] = 's';
        AgentAddress address = {};
        uint32_t ip = loopback();
        std::memcpy(address.ip, &ip, 4);

        // POLLKIT: the name by a get, the descriptions by a walk.
        CommClass cls = NEWCOMMCLSSTRUCT(1, "public", &address);
        uint16_t existed = 0;
        NEWREQUEST(cls, rec.hwnd(), 1, &existed, "SYSNAME", 0, kComplete, kValue, 0, kEnd);
        ADDATTRIBUTE(cls, 1, 1, "sysName", 0, 0, 0, nullptr, 0, 0);
        NEWREQUEST(cls, rec.hwnd(), 2, &existed, "IFDESCR", 0, kComplete, kValue, 0, kEnd);
        uint32_t zero = 0;
        ADDATTRIBUTE(cls, 2, 1, "ifDescr", 0, 0, 1, &zero, 0, 0);
        rec.onMessage = [&](const Received& m) {
            if (m.msg == kComplete && m.wParam == 2)
                STARTREQUEST(cls, 2, nullptr, 1);
        };
        STARTREQUEST(cls, 1, "SYSNAME", 0);
        STARTREQUEST(cls, 2, "IFDESCR", 1);
        wintest::pumpUntilIdle();
        std::string pollName;
        std::vector<std::string> pollDescrs;
        bool walkEnded = false;
        for (const auto& m : rec.messages) {
            if (m.msg == kValue && pollName.empty())
                pollName = bytesText(m);
            else if (m.msg == kValue)
                pollDescrs.push_back(bytesText(m));
            walkEnded = walkEnded || (m.msg == kEnd && m.wParam == 2 && static_cast<LONG>(m.lParam) == -1);
        }
        EXPECT_EQ(pollName, name);
        EXPECT_EQ(pollDescrs, descrs);
        EXPECT_TRUE(walkEnded);
        DELETECOMMCLS(cls);

        // DORIC: the same through templates, the walk led by the tail of
        // each answer.
        HINSTANCE module = LoadLibrary("DORICTESTTEMPLATES.DLL");
        ASSERT_NE(module, 0);
        rec.messages.clear();
        rec.onMessage = nullptr;
        rec.fixedBlocks[DORICM_DATA] = 64;
        ASSERT_EQ(DORICGET(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(700), nullptr), 0);
        wintest::pumpUntilIdle();
        ASSERT_EQ(rec.messages.size(), 1u);
        ASSERT_EQ(rec.messages[0].msg, static_cast<UINT>(DORICM_DATA));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.messages[0].block.data())), name);

        std::vector<std::string> doricDescrs;
        uint8_t instance[1] = {0};
        rec.fixedBlocks[DORICM_DATA] = 64 + 3;
        for (int step = 0; step < 256; ++step) {
            rec.messages.clear();
            ASSERT_EQ(DORICGETNEXT(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(701), instance), 0);
            wintest::pumpUntilIdle();
            ASSERT_EQ(rec.messages.size(), 1u);
            if (rec.messages[0].msg != DORICM_DATA)
                break;
            const auto& b = rec.messages[0].block;
            if (b[64] != 2 || b[65] != 2 || b[66] <= instance[0])
                break; // left the column (or an index beyond a byte)
            doricDescrs.push_back(std::string(reinterpret_cast<const char*>(b.data())));
            instance[0] = b[66];
        }
        EXPECT_EQ(doricDescrs, descrs);
        FreeLibrary(module);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
