// Fixed answers for every PC service, set by a test or read from a facts
// file, so that a collector run is the same on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dosfacts.h"

namespace pcdos {

// What a drive letter answers to the absolute disk read and free space call.
enum class DriveKind {
    None,         // no such drive: both calls fail
    Fat,          // a FAT volume that the short read reaches
    LargeFat,     // a FAT volume above 32 MB: only the packet form reads it
    NotFat,       // readable, but its first sector is no FAT boot sector
    Unreadable,   // a network or CD-ROM drive: the read fails
    NoFreeSpace,  // a FAT volume whose free space call answers FFFFh
};

class FixedFacts : public Facts {
public:
    // A 486 with 640 KB and 7 MB, DOS 6.22, VGA, two serial ports, one
    // printer port, two diskettes, drive C:, no network software.
    FixedFacts();

    VideoConfig videoConfig() override { return video; }
    int cpuFamily() override { return family; }
    double cpuClockMhz() override { return clockMhz; }
    uint32_t biosTicks() override;
    uint16_t conventionalKb() override { return conventional; }
    uint32_t extendedKb() override { return extended; }
    DosVersion dosVersion() override { return dos; }
    uint16_t biosDataWord(uint16_t offset) override;
    uint16_t equipmentList() override { return equipment; }
    RegResult absRead(uint8_t drive, uint16_t count, uint16_t first,
                      std::span<uint8_t> buffer) override;
    RegResult absReadPacket(uint8_t drive, uint32_t first, uint16_t count,
                            std::span<uint8_t> buffer) override;
    uint16_t diskFreeAx(uint8_t driveNumber) override;
    bool machineName(char (&name)[16]) override;
    uint16_t netwareShellVersion() override { return netwareBx; }
    uint8_t netwareConnection() override { return connection; }
    uint8_t netwareConnectionInfo(uint8_t subfunction, uint8_t connection,
                                  std::span<uint8_t> reply) override;
    bool netbiosVector() override { return netbiosVectorSet; }
    uint8_t netbios(Ncb& ncb, std::span<uint8_t> buffer) override;
    void netbiosPoll(Ncb& ncb, std::span<uint8_t> buffer) override;
    uint16_t dosLanRequester(std::span<char> user) override;
    HostNetwork hostNetwork() override { return host; }
    hubclock::DateTime localTime() override { return time; }

    VideoConfig video;
    int family;
    double clockMhz;
    // The tick count starts at tickStart and moves on by one every
    // readsPerTick reads; 0 keeps it still.
    uint32_t tickStart;
    uint32_t readsPerTick;
    uint16_t conventional;
    uint32_t extended;
    DosVersion dos;
    std::array<uint16_t, 4> serialPorts;
    std::array<uint16_t, 3> parallelPorts;
    uint16_t equipment;
    std::array<DriveKind, 26> drives;
    std::string machine;  // empty: no machine name defined
    uint16_t netwareBx;
    uint8_t connection;
    std::string netwareUser;
    std::array<uint8_t, 4> netwareNetwork;
    std::array<uint8_t, 6> netwareNode;
    bool netbiosVectorSet;
    uint8_t netbiosProbeCode;  // 3 (invalid command) when NetBIOS answers
    bool netbiosCompletes;     // false: the adapter status never finishes
    uint8_t netbiosRelease;
    std::array<uint8_t, 6> netbiosCard;
    bool dlrPresent;
    std::string dlrUser;
    HostNetwork host;
    hubclock::DateTime time;

    // Counters a test can read back.
    uint32_t tickReads = 0;
    uint32_t netbiosPolls = 0;
    uint32_t netbiosCommands = 0;
};

// Reads "key = value" lines ('#' starts a comment) over the defaults of
// facts. On a bad line, returns false with a message naming it.
bool loadFixedFacts(const std::string& path, FixedFacts& facts, std::string& error);

}  // namespace pcdos
