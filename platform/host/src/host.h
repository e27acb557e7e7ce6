// The platform host's pieces: the platform's ini file, the device
// registration, and the two commands.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <devreg.h>

namespace host {

// WIN.INI names the platform's ini file; the host makes one of its own in
// the windows folder when none is named yet, with the keys its readers
// expect.
void ensurePlatformIni();

// What the host knows of a device when it opens it.
struct DeviceArguments {
    std::string address;                        // dotted IPv4
    std::string community;                      // for every index not given
    std::map<uint16_t, std::string> communities; // INDEX=COMMUNITY
    std::string name;                           // empty: kept, else the address
    bool mac = false;
    uint8_t macBytes[6] = {};
};

// Registers the device in the registry (its reference word kept, or the
// lowest free one) and answers its entry; false for an address that is
// not IPv4 or a registry that cannot be written (said on stderr).
bool registerDevice(const DeviceArguments& args, devreg::Device& out);

// The folder of this program.
std::string programFolder();

// Prints how the program is called, on stderr; answers 2.
int usage();

int runConsole(const char* address, const char* community);
int openLibrary(int argc, char** argv);

} // namespace host
