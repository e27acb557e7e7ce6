// The PC services answered with the true values of the Linux machine we run
// on, read from /proc and /sys beneath a root directory (the real root, or a
// fixture tree in tests).
#pragma once

#include <string>
#include <vector>

#include "dosfacts.h"

namespace pcdos {

class LinuxFacts : public Facts {
public:
    explicit LinuxFacts(std::string root = "/");

    VideoConfig videoConfig() override;
    int cpuFamily() override;
    double cpuClockMhz() override;
    uint32_t biosTicks() override;
    uint16_t conventionalKb() override;
    uint32_t extendedKb() override;
    DosVersion dosVersion() override;
    uint16_t biosDataWord(uint16_t offset) override;
    uint16_t equipmentList() override;
    RegResult absRead(uint8_t drive, uint16_t count, uint16_t first,
                      std::span<uint8_t> buffer) override;
    RegResult absReadPacket(uint8_t drive, uint32_t first, uint16_t count,
                            std::span<uint8_t> buffer) override;
    uint16_t diskFreeAx(uint8_t driveNumber) override;
    bool machineName(char (&name)[16]) override;
    uint16_t netwareShellVersion() override { return 0; }
    uint8_t netwareConnection() override { return 0; }
    uint8_t netwareConnectionInfo(uint8_t, uint8_t, std::span<uint8_t>) override { return 0xFF; }
    bool netbiosVector() override { return false; }
    uint8_t netbios(Ncb&, std::span<uint8_t>) override { return 0xFF; }
    void netbiosPoll(Ncb&, std::span<uint8_t>) override {}
    uint16_t dosLanRequester(std::span<char>) override { return 0x7802; }
    HostNetwork hostNetwork() override;
    hubclock::DateTime localTime() override;

    // A mounted local volume on a fixed disk: what drives C: onwards stand for.
    struct Volume {
        std::string device;      // block device name, e.g. "vda1"
        std::string mountPoint;  // as mounted, e.g. "/"
        uint64_t sectors = 0;    // 512-byte sectors
    };
    const std::vector<Volume>& volumes();

private:
    std::string path(const std::string& rel) const;
    const Volume* volumeOfDrive(uint8_t drive);

    std::string root_;
    bool volumesRead_ = false;
    std::vector<Volume> volumes_;
};

}  // namespace pcdos
