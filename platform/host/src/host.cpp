// hubdesk, the platform host:
//   hubdesk rmon ADDRESS COMMUNITY
// registers the agent as a device of the platform and starts the RMON
// console on it with the command line the console expects ("ADDRESS
// COMMUNITY OV"), then answers the console's exit code;
//   hubdesk open LIBRARY ADDRESS COMMUNITY ...
// registers the device and opens a device library's window on it in this
// process (open.cpp).
#include <handylib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"
#include "windows.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: hubdesk rmon ADDRESS COMMUNITY\n"
    "       hubdesk open LIBRARY ADDRESS COMMUNITY [INDEX=COMMUNITY ...] [--export NAME] [--at X,Y]\n"
    "                    [--pictures DIR] [--name NAME] [--mac MAC] [--station MAC] [--board N]\n"
    "                    [--ring-port N] [--side N] [--kind N] [--port N] [--level N] [--index N]\n"
    "                    [--title TEXT]\n";
const char kPlatformIni[] = "OV.INI";

// The console the launcher started, for the signals it passes on.
volatile sig_atomic_t g_console = 0;
volatile sig_atomic_t g_pendingSignal = 0;

void passOn(int sig) {
    pid_t pid = g_console;
    if (pid > 0)
        kill(pid, sig);
    else
        g_pendingSignal = sig;
}

} // namespace

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

std::string programFolder() {
    char path[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string p(path, size_t(n));
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

void ensurePlatformIni() {
    char named[256] = {};
    GetProfileString("OpenView", "ovinistring", "", named, sizeof named);
    bool blank = true;
    for (const char* p = named; *p; ++p)
        blank = blank && *p == ' ';
    std::string path = named;
    if (blank) {
        char folder[256] = {};
        GetWindowsDirectory(folder, sizeof folder);
        path = std::string(folder) + "/" + kPlatformIni;
        WriteProfileString("OpenView", "ovinistring", path.c_str());
    }
    // The keys every reader of the platform's file expects, where missing:
    // the data folder comes from WIN.INI, else the MIB database built
    // beside this program.
    char text[256] = {};
    GetPrivateProfileString("OpenView", "ip_address", "", text, sizeof text, path.c_str());
    if (!text[0])
        WritePrivateProfileString("OpenView", "ip_address", "0.0.0.0", path.c_str());
    GetPrivateProfileString("OpenView", "BackgroundInterval", "", text, sizeof text, path.c_str());
    if (!text[0])
        WritePrivateProfileString("OpenView", "BackgroundInterval", "1", path.c_str());
    GetPrivateProfileString("OpenView", "DefaultDataPath", "", text, sizeof text, path.c_str());
    if (!text[0]) {
        GetProfileString("OpenView", "DefaultDataPath", "", text, sizeof text);
        std::string data = text[0] ? std::string(text) : programFolder() + "/../mibdb";
        WritePrivateProfileString("OpenView", "DefaultDataPath", data.c_str(), path.c_str());
    }
}

// The device as the platform knows it: its identifier is the IPv4
// address as stored, first octet in the low byte.
bool registerDevice(const DeviceArguments& args, devreg::Device& out) {
    DWORD value = 0;
    if (!HANDYPARSEIPADDRESS(args.address.c_str(), &value)) {
        std::fprintf(stderr, "hubdesk: \"%s\" is not an IPv4 address\n", args.address.c_str());
        return false;
    }
    devreg::Device device;
    uint32_t id = HANDYSWAPLONG(value);
    devreg::findById(id, device);
    device.id = id;
    device.ipv4 = id;
    if (!args.name.empty())
        device.name = args.name;
    else if (device.name.empty())
        device.name = args.address;
    if (args.mac)
        std::memcpy(device.mac, args.macBytes, sizeof device.mac);
    for (uint16_t index : devreg::kCommunityIndexes)
        device.communities[index] = args.community;
    for (const auto& [index, community] : args.communities)
        device.communities[index] = community;
    if (!devreg::enroll(device)) {
        std::fprintf(stderr, "hubdesk: cannot register %s in %s\n", args.address.c_str(),
                     devreg::iniPath().c_str());
        return false;
    }
    out = device;
    return true;
}

int runConsole(const char* address, const char* community) {
    std::string program = programFolder() + "/RMON";
    // Ending the launcher ends the console: what it receives it passes on.
    struct sigaction action = {};
    action.sa_handler = passOn;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("hubdesk: fork");
        return 2;
    }
    if (pid == 0) {
        // The console itself ends as the signals say.
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            signal(sig, SIG_DFL);
        execl(program.c_str(), "RMON", address, community, "OV", static_cast<char*>(nullptr));
        std::fprintf(stderr, "hubdesk: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        _exit(127);
    }
    g_console = pid;
    if (g_pendingSignal)
        kill(pid, g_pendingSignal);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 2;
    g_console = 0;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::fprintf(stderr, "hubdesk: the console ended by signal %d\n", WTERMSIG(status));
    return 128 + WTERMSIG(status);
}

} // namespace host

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "open") == 0)
        return host::openLibrary(argc - 2, argv + 2);
    if (argc != 4 || std::strcmp(argv[1], "rmon") != 0)
        return host::usage();
    host::ensurePlatformIni();
    // An address the platform cannot keep is still handed to the console,
    // which refuses it in its own way.
    host::DeviceArguments device;
    device.address = argv[2];
    device.community = argv[3];
    devreg::Device entry;
    if (!host::registerDevice(device, entry))
        std::fprintf(stderr, "hubdesk: %s not registered\n", argv[2]);
    return host::runConsole(argv[2], argv[3]);
}
