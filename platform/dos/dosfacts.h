// The PC services the inventory collector reads: the video query, the
// processor, the BIOS data area and equipment word, the CMOS-backed memory
// sizes, DOS, the absolute disk read, NetWare, NetBIOS and the DOS LAN
// Requester. Each operation answers the raw value the service gives; the
// collector applies its own rules on top, so two providers (the machine's
// true values, fixed values for tests) stand behind the same calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "clock.h"

namespace pcdos {

// Error codes of the absolute disk read (AX with carry set).
inline constexpr uint16_t kErrorUnknownUnit = 0x0201;
inline constexpr uint16_t kErrorNotReady = 0x0202;
inline constexpr uint16_t kErrorVolumeTooLarge = 0x0207;  // use the packet form

// NetBIOS commands and codes.
inline constexpr uint8_t kNetbiosProbe = 0x7F;           // an invalid command
inline constexpr uint8_t kNetbiosAdapterStatus = 0xB3;   // adapter status, no wait
inline constexpr uint8_t kNetbiosInvalidCommand = 3;     // the answer of a present NetBIOS
inline constexpr uint8_t kNetbiosPending = 0xFF;

// The graphics library's video configuration.
struct VideoConfig {
    int16_t textCols = 0;
    int16_t textRows = 0;
    int16_t adapter = 0;   // 1 Monochrome ... 136 Super_VGA; 0 none
    int16_t monitor = 0;   // 1 Monochrome ... 24 Analog_Color; 0 none
    int16_t memoryKb = 0;
};

struct DosVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
};

// Outcome of a register-level service: carry set means it failed, and ax
// then holds the error code.
struct RegResult {
    bool carry = true;
    uint16_t ax = 0;
};

// The 64-byte network control block, field by field. The buffer's far
// address has no meaning here; the buffer travels beside the block.
struct Ncb {
    uint8_t command = 0;
    uint8_t retcode = 0;
    uint8_t lsn = 0;
    uint8_t num = 0;
    uint32_t bufferAddress = 0;
    uint16_t length = 0;
    char callname[16] = {};
    char name[16] = {};
    uint8_t rto = 0;
    uint8_t sto = 0;
    uint32_t post = 0;
    uint8_t lanaNum = 0;
    uint8_t cmplt = 0;
    uint8_t reserve[14] = {};
};

// The machine's own networking, for a machine that runs no DOS network
// software (a Linux host): what it calls itself and the address of the
// interface that carries its default route.
struct HostNetwork {
    bool present = false;
    std::string nosType;
    std::string transport;
    std::string user;
    bool hasMac = false;
    uint8_t mac[6] = {};
};

class Facts {
public:
    virtual ~Facts() = default;

    virtual VideoConfig videoConfig() = 0;
    // x86 family number: 0 for the 8086/8088, 2 the 80286, 3 the 80386,
    // 4 and above the 80486 and everything later; -1 for another processor.
    virtual int cpuFamily() = 0;
    // The processor's rated clock in MHz when the machine can tell, else 0.
    virtual double cpuClockMhz() = 0;
    // The BIOS timer count at 0040:006C, about 18.2 ticks a second.
    virtual uint32_t biosTicks() = 0;
    // Interrupt 12h.
    virtual uint16_t conventionalKb() = 0;
    // Memory above the first megabyte, in KB.
    virtual uint32_t extendedKb() = 0;
    // Interrupt 21h AH = 30h.
    virtual DosVersion dosVersion() = 0;
    // A word of the BIOS data area at 0040:offset.
    virtual uint16_t biosDataWord(uint16_t offset) = 0;
    // Interrupt 11h.
    virtual uint16_t equipmentList() = 0;
    // Interrupt 25h, short form (drive from 0 = A:).
    virtual RegResult absRead(uint8_t drive, uint16_t count, uint16_t first,
                              std::span<uint8_t> buffer) = 0;
    // Interrupt 25h with CX = FFFFh and a request packet.
    virtual RegResult absReadPacket(uint8_t drive, uint32_t first, uint16_t count,
                                    std::span<uint8_t> buffer) = 0;
    // Interrupt 21h AH = 36h (drive number from 1 = A:): AX, FFFFh for no drive.
    virtual uint16_t diskFreeAx(uint8_t driveNumber) = 0;
    // Interrupt 21h AX = 5E00h: the 15-character name, blank-padded and
    // NUL-terminated; false when no name is defined.
    virtual bool machineName(char (&name)[16]) = 0;
    // Interrupt 21h AX = EA01h: BX, 0 when no NetWare shell is loaded.
    virtual uint16_t netwareShellVersion() = 0;
    // Interrupt 21h AH = DCh: AL.
    virtual uint8_t netwareConnection() = 0;
    // Interrupt 21h AH = E3h with a connection request for subfunction
    // 13h or 16h; the reply is written into reply. Returns AL (0 success).
    virtual uint8_t netwareConnectionInfo(uint8_t subfunction, uint8_t connection,
                                          std::span<uint8_t> reply) = 0;
    // Whether the interrupt 5Ch vector is set.
    virtual bool netbiosVector() = 0;
    // Issues a control block through interrupt 5Ch; returns AL. A no-wait
    // command leaves cmplt at FFh until the adapter has finished.
    virtual uint8_t netbios(Ncb& ncb, std::span<uint8_t> buffer) = 0;
    // Lets a pending no-wait command progress: on DOS the adapter writes
    // cmplt by itself; here the caller looks again after each call.
    virtual void netbiosPoll(Ncb& ncb, std::span<uint8_t> buffer) = 0;
    // Interrupt 2Ah AX = 7802h: AX afterwards (0 when present); the user
    // name is written into user, NUL-terminated within it.
    virtual uint16_t dosLanRequester(std::span<char> user) = 0;
    virtual HostNetwork hostNetwork() = 0;
    virtual hubclock::DateTime localTime() = 0;
};

}  // namespace pcdos
