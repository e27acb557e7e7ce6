// hubdesk, the platform host: "hubdesk rmon ADDRESS COMMUNITY" registers
// the agent as a device of the platform and starts the RMON console on it
// with the command line the console expects ("ADDRESS COMMUNITY OV"),
// then answers the console's exit code.
#include <devreg.h>
#include <handylib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

const char kUsage[] = "usage: hubdesk rmon ADDRESS COMMUNITY\n";
const char kPlatformIni[] = "OV.INI";

// The folder of this program: the console lives beside it.
std::string programFolder() {
    char path[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string p(path, size_t(n));
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

// WIN.INI names the platform's ini file; the host makes one of its own in
// the windows folder when none is named yet.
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
bool registerDevice(const char* address, const char* community) {
    DWORD value = 0;
    if (!HANDYPARSEIPADDRESS(address, &value))
        return false;
    devreg::Device device;
    devreg::findById(HANDYSWAPLONG(value), device);
    device.id = HANDYSWAPLONG(value);
    device.ipv4 = device.id;
    if (device.name.empty())
        device.name = address;
    device.communities[2] = community;
    return devreg::save(device);
}

int runConsole(const char* address, const char* community) {
    std::string program = programFolder() + "/RMON";
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("hubdesk: fork");
        return 2;
    }
    if (pid == 0) {
        execl(program.c_str(), "RMON", address, community, "OV", static_cast<char*>(nullptr));
        std::fprintf(stderr, "hubdesk: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 2;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::fprintf(stderr, "hubdesk: the console ended by signal %d\n", WTERMSIG(status));
    return 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "rmon") != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ensurePlatformIni();
    // An address the platform cannot keep is still handed to the console,
    // which refuses it in its own way.
    if (!registerDevice(argv[2], argv[3]))
        std::fprintf(stderr, "hubdesk: \"%s\" is not an IPv4 address; not registered\n", argv[2]);
    return runConsole(argv[2], argv[3]);
}
