// The facts of one PC, gathered before anything is written.
#pragma once

#include <cstdint>
#include <string>

#include "dosfacts.h"

namespace pcsweep {

inline constexpr size_t kAdapterDataBytes = 420;
inline constexpr size_t kUserIdChars = 48;
inline constexpr size_t kDlrUserChars = 15;
// The adapter status wait gives up after this many BIOS ticks (2 s).
inline constexpr uint32_t kNetbiosWaitTicks = 37;

struct Inventory {
    int16_t Processor = 0;
    uint32_t Index = 0;
    double Mhz = 0.0;
    std::string CPU_Speed;
    uint32_t total_conventional = 0;
    uint32_t total_extended = 0;
    std::string DOS_Version;
    int16_t SerialPorts = 0;
    int16_t ParallelPorts = 0;
    int16_t DisketteDrives = 0;
    int16_t NumFixedDrives = 0;
    pcdos::VideoConfig video;
    std::string VideoAdapter;
    std::string VideoMonitor;
    char machine[16] = {};  // trimmed; empty when the PC has no name
    int16_t NetWare = 0;
    int16_t NetWare_Major = 0;
    int16_t NetWare_Minor = 0;
    uint8_t NetWare_Connection = 0;  // 0: the shell is loaded, nobody logged in
    char userid[kUserIdChars + 1] = {};
    uint8_t network[4] = {};
    uint8_t node[6] = {};
    int16_t NetBIOS = 0;
    uint8_t ADAPTER_DATA[kAdapterDataBytes] = {};
    int16_t DLR = 0;
    char DLR_user[kDlrUserChars + 1] = {};
    pcdos::HostNetwork host;
};

// Gathers every fact, in the order the services are asked on a PC.
void CollectInventory(pcdos::Facts& facts, Inventory& inv);

// The texts of the video query's adapter and monitor codes.
const char* AdapterText(int16_t code);
const char* MonitorText(int16_t code);

// Counts the nonzero port words of the BIOS data area.
int16_t CountPorts(pcdos::Facts& facts, uint16_t firstOffset, int slots);

// Diskette drives from the equipment word: none when bit 0 is clear.
int16_t DisketteCount(uint16_t equipment);

}  // namespace pcsweep
