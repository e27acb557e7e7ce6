// DORIC against agentd, the framework's agent host, in a process of its
// own: every syntax code read from its probe objects, and a set read back.
#include "testagent.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "doric.h"

namespace {

using namespace enginetest;

// Runs agentd as a child process for the lifetime of the object. port() stays 0 if the child did
// not start or did not write its port file in time, so a test checks it before use.
class Agentd {
public:
    explicit Agentd(const std::string& dir) {
        const char* bin = std::getenv("HUBDESK_BINDIR");
        std::string exe = std::string(bin ? bin : ".") + "/agentd";
        std::string portFile = dir + "/port";
        pid_ = fork();
        if (pid_ == 0) {
            execl(exe.c_str(), exe.c_str(), "--address", "127.0.0.1", "--port", "0", "--read-community", "public",
                  "--write-community", "private", "--store-dir", dir.c_str(), "--port-file", portFile.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only if execl failed. _exit ends the child without running the parent's exit
            // handlers or flushing its copied buffers.
            _exit(127);
        }
        // Port 0 lets the child take a free port, which it reports through the file. Up to 200
        // tries 10 ms apart wait about two seconds; a missing or still empty file just counts as
        // another try.
        for (int i = 0; i < 200 && !port_; ++i) {
            std::ifstream in(portFile);
            unsigned p = 0;
            if (in >> p)
                port_ = static_cast<uint16_t>(p);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Agentd() {
        // A failed fork leaves -1, and kill with -1 would signal every process it may reach.
        // waitpid then holds the destructor until the child is gone, before the TempDir goes.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

TEST(AgentdPeer, EverySyntaxCodeIsReadAndASetReadBack) {
    const testkit::TempDir dir("agentd_peer");
    {
        Agentd agentd(dir.str());
        ASSERT_NE(agentd.port(), 0) << "agentd did not start";
        wintest::Session session;
        useTestEnvironment(agentd.port());
        Recorder rec;
        AgentAddress address = {};
        uint32_t ip = loopback();
        std::memcpy(address.ip, &ip, 4);
        HINSTANCE module = LoadLibrary("DORICTESTTEMPLATES.DLL");
        ASSERT_NE(module, 0);

        // 37 bytes in template order. The octets field of 8 takes the five letters of probe and
        // keeps packAll's zeros; the text field of 4 takes only three letters, as its last byte
        // stays NUL. The name's last four arcs follow their count, with 64999 cut to its low byte
        // 0xE7.
        const std::vector<uint8_t> expected = {
            42, 0, 0, 0,                            // probeInteger
            'p', 'r', 'o', 'b', 'e', 0, 0, 0,       // probeString as octets, zero-filled
            0xFF, 0xFF, 0xFF, 0xFF,                 // probeCounter
            100, 0, 0, 0,                           // probeTicks
            10, 1, 2, 3,                            // probeAddress, network order
            4, 0xE7, 9, 6, 0,                       // the tail of probeOid's name
            7, 0, 0, 0,                             // probeGauge into an integer
            'p', 'r', 'o', 0,                       // probeString as a text keeps its NUL
        };
        rec.fixedBlocks[DORICM_DATA] = expected.size();
        ASSERT_EQ(DORICGET(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(710), nullptr), 0);
        wintest::pumpUntilIdle();
        ASSERT_EQ(rec.messages.size(), 1u);
        ASSERT_EQ(rec.messages[0].msg, static_cast<UINT>(DORICM_DATA)) << rec.messages[0].lParam;
        EXPECT_EQ(rec.messages[0].block, expected);

        rec.messages.clear();
        const uint8_t seven[4] = {7, 0, 0, 0};
        rec.fixedBlocks[DORICM_DATA] = 4;
        ASSERT_EQ(DORICSET(0, module, rec.hwnd(), 32, &address, "private", MAKEINTRESOURCE(711), seven, nullptr), 0);
        // Sent before the set's reply is pumped, so messages[0] answers the set and messages[1]
        // the get.
        ASSERT_EQ(DORICGET(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(711), nullptr), 0);
        wintest::pumpUntilIdle();
        ASSERT_EQ(rec.messages.size(), 2u);
        EXPECT_EQ(rec.messages[0].msg, static_cast<UINT>(DORICM_DATA));
        EXPECT_EQ(rec.messages[1].block, std::vector<uint8_t>(seven, seven + 4)) << "the get after the set sees it";
        FreeLibrary(module);
    }
}

} // namespace
