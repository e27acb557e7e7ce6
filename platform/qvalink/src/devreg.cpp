// The device registry in the platform's ini file (see devreg.h).
#include "devreg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace devreg {
namespace {

// Keeps each device as one section of a profile file, with a second section that leads from
// reference words back to device identifiers. Nothing is cached: each lookup reads the file again
// through the profile calls, and the path itself is looked up each time. The two sections must
// agree, so save and remove change both, and findByReference accepts an entry only when the
// device's own section names the same word. freeReference and enroll build on these lookups.
constexpr int kValueSize = 256;
constexpr const char kReferences[] = "Device References";
// Both findById and save keep to 1 through 64; a community under index 0 or 65 is left out without
// an error.
constexpr int kMaxCommunityIndex = 64;

std::string sectionOf(uint32_t id) {
    char buf[32];
    // Eight digits with leading zeros, so 0x0302010A gives "Device 0302010A". Reading and writing
    // both take the name from here and so meet in the same section.
    std::snprintf(buf, sizeof buf, "Device %08X", id);
    return buf;
}

std::string read(const std::string& section, const char* key) {
    char buf[kValueSize] = {};
    // An absent key and an empty value both come back as "", and a value is cut at 255 characters.
    GetPrivateProfileString(section.c_str(), key, "", buf, sizeof buf, iniPath().c_str());
    return buf;
}

bool write(const std::string& section, const char* key, const char* value) {
    // A null value deletes the key and a null key deletes the whole section; save and remove rely
    // on both.
    return WritePrivateProfileString(section.c_str(), key, value, iniPath().c_str()) != 0;
}

bool parseIp(const std::string& text, uint32_t& out) {
    unsigned a, b, c, d;
    char extra;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 255 || b > 255 || c > 255 ||
        d > 255)
        return false;
    out = a | (b << 8) | (c << 16) | (d << 24);
    return true;
}

bool parseMac(const std::string& text, uint8_t out[6]) {
    unsigned v[6];
    char extra;
    if (std::sscanf(text.c_str(), "%x-%x-%x-%x-%x-%x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &extra) != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        if (v[i] > 255)
            return false;
        // Bytes are stored as they pass, so a failure at a later one leaves out partly filled;
        // findById clears it then.
        out[i] = static_cast<uint8_t>(v[i]);
    }
    return true;
}

std::string resolvedPath() {
    std::string path = iniPath();
    // A path with a slash is taken as it stands. A bare name is looked for under HUBDESK_WINDIR,
    // then XDG_CONFIG_HOME, then HOME; an empty variable counts as unset.
    if (path.find('/') != std::string::npos)
        return path;
    // A bare name lives in the windows directory, as the profile calls put it.
    const char* dir = std::getenv("HUBDESK_WINDIR");
    if (dir && *dir)
        return std::string(dir) + "/" + path;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return std::string(xdg) + "/hubdesk/" + path;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/hubdesk/" + path;
}

// Only the owner may read the file: it holds communities. Made so before
// anything is written, so that no community is ever in a file others can
// read (the profile layer keeps a file's mode when it rewrites it).
void keepPrivate() {
    std::string path = resolvedPath();
    // There is no O_TRUNC, so the contents of an existing file stay. The mode given here counts
    // only when the file is created, which is why chmod follows for one that was already there.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        close(fd);
    chmod(path.c_str(), S_IRUSR | S_IWUSR);
}

} // namespace

std::string iniPath() {
    char buf[kValueSize] = {};
    GetProfileString("OpenView", "ovinistring", "", buf, sizeof buf);
    return *buf ? buf : "WIN.INI";
}

// A device exists when its section has an Address that parses. The result is built in a local
// copy, so out is untouched when this returns false.
bool findById(uint32_t id, Device& out) {
    std::string section = sectionOf(id);
    std::string address = read(section, "Address");
    if (address.empty())
        return false;
    Device d;
    d.id = id;
    if (!parseIp(address, d.ipv4))
        return false;
    d.reference = static_cast<uint16_t>(std::strtoul(read(section, "Reference").c_str(), nullptr, 10));
    std::string mac = read(section, "MAC");
    // A malformed MAC does not lose the device; its address is set to zeros instead.
    if (!mac.empty() && !parseMac(mac, d.mac))
        std::memset(d.mac, 0, sizeof d.mac);
    d.name = read(section, "Name");
    for (int i = 1; i <= kMaxCommunityIndex; ++i) {
        std::string key = "Community." + std::to_string(i);
        char buf[kValueSize] = {};
        // A present but empty community is a community too.
        GetPrivateProfileString(section.c_str(), key.c_str(), "\x01", buf, sizeof buf, iniPath().c_str());
        // The "\x01" default comes back for an absent key, which tells it from a key with an empty
        // value.
        if (std::strcmp(buf, "\x01") != 0)
            d.communities[static_cast<uint16_t>(i)] = buf;
    }
    out = d;
    return true;
}

bool findByReference(uint16_t reference, Device& out) {
    if (!reference)
        return false;
    std::string hex = read(kReferences, std::to_string(reference).c_str());
    if (hex.empty())
        return false;
    char* end = nullptr;
    unsigned long id = std::strtoul(hex.c_str(), &end, 16);
    if (end == hex.c_str() || *end)
        return false;
    // An entry whose device now names another word, or is gone, counts as not found, so
    // freeReference can give that word out again. When only the word differs, out has been filled
    // although the result is false.
    return findById(static_cast<uint32_t>(id), out) && out.reference == reference;
}

bool save(const Device& d) {
    std::string section = sectionOf(d.id);
    keepPrivate();
    Device old;
    // The old record goes first: its reference entry if the word changes, then its whole section,
    // so that communities missing from the new record do not linger.
    if (findById(d.id, old)) {
        if (old.reference && old.reference != d.reference)
            write(kReferences, std::to_string(old.reference).c_str(), nullptr);
        write(section, nullptr, nullptr);
    }
    char ip[20], mac[20];
    std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", d.ipv4 & 0xFF, (d.ipv4 >> 8) & 0xFF, (d.ipv4 >> 16) & 0xFF,
                  d.ipv4 >> 24);
    std::snprintf(mac, sizeof mac, "%02X-%02X-%02X-%02X-%02X-%02X", d.mac[0], d.mac[1], d.mac[2], d.mac[3], d.mac[4],
                  d.mac[5]);
    // The && chain stops at the first write that fails, and the later ones are then not tried.
    bool ok = write(section, "Address", ip) && write(section, "MAC", mac) && write(section, "Name", d.name.c_str());
    // With reference 0 neither the Reference line nor the entry that leads back to the device is
    // written.
    if (d.reference) {
        ok = ok && write(section, "Reference", std::to_string(d.reference).c_str());
        char hex[12];
        std::snprintf(hex, sizeof hex, "%08X", d.id);
        ok = ok && write(kReferences, std::to_string(d.reference).c_str(), hex);
    }
    for (const auto& [index, community] : d.communities)
        if (index >= 1 && index <= kMaxCommunityIndex)
            ok = ok && write(section, ("Community." + std::to_string(index)).c_str(), community.c_str());
    return ok;
}

bool remove(uint32_t id) {
    Device old;
    // Read before anything is deleted, since the device's own section tells which reference entry
    // must go with it.
    if (!findById(id, old))
        return false;
    if (old.reference)
        write(kReferences, std::to_string(old.reference).c_str(), nullptr);
    return write(sectionOf(id), nullptr, nullptr);
}

uint16_t freeReference() {
    Device d;
    // The counter is wider than the word: a uint16_t would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (uint32_t r = 1; r <= 0xFFFF; ++r)
        if (!findByReference(static_cast<uint16_t>(r), d))
            return static_cast<uint16_t>(r);
    return 0;
}

bool enroll(Device& device) {
    if (!device.reference) {
        Device old;
        if (findById(device.id, old))
            device.reference = old.reference;
    }
    if (!device.reference)
        device.reference = freeReference();
    // When no word is free the reference is still 0, and nothing is written.
    return device.reference && save(device);
}

} // namespace devreg
