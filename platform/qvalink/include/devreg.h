// The device registry: what the platform knows of each device it manages
// (its agent's address, physical address, name and communities by
// community index), kept in the platform's ini file, the file that WIN.INI's
// [OpenView] "ovinistring" names (WIN.INI itself when it names none):
//
//     [Device 0302010A]           ; the 32-bit device identifier, in hex
//     Reference=12                ; the platform's device reference word
//     Address=10.1.2.3
//     MAC=00-00-81-12-34-56
//     Name=hub-7
//     Community.2=public          ; one line per community index
//     Community.3=network-a
//
//     [Device References]
//     12=0302010A
//
// A device identifier is the agent's IPv4 address as the platform hands it
// over: the four octets as stored, read as a little-endian number.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace devreg {

// The community indexes the device libraries ask for: 1 bridge, 2 the
// device itself, 3 to 5 the repeater networks A to C, 6 a stand-alone or
// bus board, 11 token ring, 14 a board on no network.
inline constexpr uint16_t kCommunityIndexes[] = {1, 2, 3, 4, 5, 6, 11, 14};

struct Device {
    uint32_t id = 0;
    uint16_t reference = 0; // 0: none
    uint32_t ipv4 = 0;      // as stored: the first octet is the low byte
    uint8_t mac[6] = {};
    std::string name;
    std::map<uint16_t, std::string> communities;
};

std::string iniPath();
bool findById(uint32_t id, Device& out);
bool findByReference(uint16_t reference, Device& out);
// Writes the device (replacing what the file held for its identifier).
bool save(const Device& device);
bool remove(uint32_t id);
// The lowest reference word from 1 that no device holds (0 when all do).
uint16_t freeReference();
// Saves the device with a reference word: the one it brings, else the one
// the registry already holds for its identifier, else the lowest free one.
// The word it gets is left in device.reference.
bool enroll(Device& device);

} // namespace devreg
