/*
 * Fills one Inventory record with what the machine reports: video, processor, memory, DOS, ports,
 * drives, names and networks. CollectInventory runs the steps in order and draws everything from
 * the Facts object, so no step touches the hardware itself. A step whose subject is absent mostly
 * returns early and leaves its fields alone, so the record should arrive already cleared. The
 * drive count relies on DriveExists, and the speed fields build on each other.
 */
#include "inventory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "absread.h"
#include "cpu.h"

namespace pcsweep {

namespace {

struct CodeText {
    int16_t code;
    const char* text;
};

const CodeText kAdapters[] = {
    {1, "Monochrome"},     {2, "CGA"},           {4, "EGA"},          {8, "VGA"},
    {16, "Multicolor"},    {32, "Hercules"},     {66, "Olivetti_CGA"}, {68, "Olivetti_EGA"},
    {72, "Olivetti_VGA"},  {136, "Super_VGA"},
};

const CodeText kMonitors[] = {
    {1, "Monochrome"},         {2, "Color"},         {4, "Enhanced"},
    {8, "Analog_Monochrome"},  {16, "Analog_Color"}, {24, "Analog_Color"},
};

// The whole code must match, not single bits: a combined value such as 24 needs its own row, and
// one without a row gives "Unknown". The table's size is taken from its type, so rows can be added
// freely.
template <size_t N>
const char* lookup(const CodeText (&table)[N], int16_t code) {
    for (const CodeText& e : table) {
        if (e.code == code)
            return e.text;
    }
    return "Unknown";
}

constexpr uint16_t kSerialOffset = 0x00;
constexpr uint16_t kParallelOffset = 0x08;
constexpr int kFirstFixedDrive = 3;  // C:
constexpr int kLastFixedDrive = 25;  // Y:


constexpr uint8_t kConnectionInternetAddress = 0x13;
constexpr uint8_t kConnectionInformation = 0x16;
constexpr size_t kConnectionInfoReply = 64;
constexpr size_t kInternetAddressReply = 12;
constexpr size_t kObjectNameOffset = 8;  // after length, object id, object type

void GetNetWareUserId(pcdos::Facts& facts, uint8_t connection, char (&userid)[kUserIdChars + 1]) {
    uint8_t reply[kConnectionInfoReply] = {};
    // The length in front does not count its own two bytes: 64 - 2 = 62.
    reply[0] = kConnectionInfoReply - 2;
    // Cleared before the call, so a failed request leaves an empty name.
    std::memset(userid, 0, sizeof userid);
    if (facts.netwareConnectionInfo(kConnectionInformation, connection, reply) != 0)
        return;
    // The name fills its 48 bytes when it is 48 characters long: copy it
    // bounded, and the array keeps its terminator.
    const char* name = reinterpret_cast<const char*>(reply + kObjectNameOffset);
    size_t n = strnlen(name, kUserIdChars);
    std::memcpy(userid, name, n);
}

void GetNetWareInternetAddr(pcdos::Facts& facts, uint8_t connection, uint8_t (&network)[4],
                            uint8_t (&node)[6]) {
    uint8_t reply[kInternetAddressReply] = {};
    reply[0] = kInternetAddressReply - 2;
    if (facts.netwareConnectionInfo(kConnectionInternetAddress, connection, reply) != 0)
        return;
    // After the two length bytes come four of network and six of node, which fill the 12-byte
    // reply exactly. A failed request leaves both arrays untouched.
    std::memcpy(network, reply + 2, 4);
    std::memcpy(node, reply + 6, 6);
}

void CollectNetWare(pcdos::Facts& facts, Inventory& inv) {
    uint16_t bx = facts.netwareShellVersion();
    if (bx == 0)
        return;
    inv.NetWare = 1;
    // The high byte is the major version, the low byte the minor: 0x0314 gives 3 and 20.
    inv.NetWare_Major = static_cast<int16_t>(bx >> 8);
    inv.NetWare_Minor = static_cast<int16_t>(bx & 0xFF);
    // Connection 0 is no connection: the shell is loaded but nobody is
    // logged in, so there is no login name or address to ask for.
    uint8_t connection = facts.netwareConnection();
    inv.NetWare_Connection = connection;
    if (connection == 0)
        return;
    GetNetWareUserId(facts, connection, inv.userid);
    GetNetWareInternetAddr(facts, connection, inv.network, inv.node);
}

void CollectNetBios(pcdos::Facts& facts, Inventory& inv) {
    // Without a vector there is no handler to call, so this test must precede the probe.
    if (!facts.netbiosVector())
        return;
    pcdos::Ncb probe;
    probe.command = pcdos::kNetbiosProbe;
    facts.netbios(probe, {});
    // The probe is a command meant to be refused. "Invalid command" proves that a NetBIOS
    // answered; any other code means that none is there.
    if (probe.retcode != pcdos::kNetbiosInvalidCommand)
        return;
    pcdos::Ncb status;
    status.command = pcdos::kNetbiosAdapterStatus;
    // The name "*" asks for the status of the local adapter.
    status.callname[0] = '*';
    status.length = kAdapterDataBytes;
    facts.netbios(status, inv.ADAPTER_DATA);
    // An adapter that never finishes must not hang the login script: give
    // it two seconds of BIOS ticks and then go on without NetBIOS.
    uint32_t start = facts.biosTicks();
    while (status.cmplt == pcdos::kNetbiosPending) {
        if (facts.biosTicks() - start >= kNetbiosWaitTicks) {
            // Drops a partly filled reply, so the data is never kept without the NetBIOS flag.
            std::memset(inv.ADAPTER_DATA, 0, sizeof inv.ADAPTER_DATA);
            return;
        }
        facts.netbiosPoll(status, inv.ADAPTER_DATA);
    }
    inv.NetBIOS = 1;
}

void CollectMachineName(pcdos::Facts& facts, Inventory& inv) {
    char name[16] = {};
    bool defined = facts.machineName(name);
    // Forces an end to the name whatever was written into the buffer.
    name[15] = '\0';
    std::memset(inv.machine, 0, sizeof inv.machine);
    if (!defined)
        return;
    // DOS pads the name with blanks; the padding is not part of it.
    size_t n = strnlen(name, 15);
    // "PC1" followed by twelve blanks keeps three characters; a name of blanks only ends up empty.
    while (n > 0 && name[n - 1] == ' ')
        --n;
    std::memcpy(inv.machine, name, n);
}

int16_t CountFixedDrives(pcdos::Facts& facts) {
    int16_t count = 0;
    for (int d = kFirstFixedDrive; d <= kLastFixedDrive; ++d) {
        // The boot sector test comes first, and only a drive that passes it is asked for its free
        // space, where 0xFFFF is DOS's answer for an invalid drive. Both calls number drives from
        // 1 = A:.
        if (DriveExists(facts, d) == 0 && facts.diskFreeAx(static_cast<uint8_t>(d)) != 0xFFFF)
            ++count;
    }
    return count;
}

}  // namespace

const char* AdapterText(int16_t code) { return lookup(kAdapters, code); }
const char* MonitorText(int16_t code) { return lookup(kMonitors, code); }

// Each slot is a two-byte port address, zero when no port is fitted. Three slots from 0x08 read
// 0x08, 0x0A and 0x0C; an empty slot does not end the count.
int16_t CountPorts(pcdos::Facts& facts, uint16_t firstOffset, int slots) {
    int16_t count = 0;
    for (int i = 0; i < slots; ++i) {
        if (facts.biosDataWord(static_cast<uint16_t>(firstOffset + 2 * i)) != 0)
            ++count;
    }
    return count;
}

// Bit 0 says whether there are diskette drives at all, and bits 6 and 7 hold their number less
// one. 0x0041 gives 1 + 1 = 2; without bit 0 the other bits mean nothing.
int16_t DisketteCount(uint16_t equipment) {
    if ((equipment & 0x0001) == 0)
        return 0;
    return static_cast<int16_t>(((equipment >> 6) & 0x3) + 1);
}

void CollectInventory(pcdos::Facts& facts, Inventory& inv) {
    inv.video = facts.videoConfig();
    inv.VideoAdapter = AdapterText(inv.video.adapter);
    inv.VideoMonitor = MonitorText(inv.video.monitor);

    // The class comes first, because both the clock lookup and the extended memory step depend on
    // it.
    inv.Processor = GetCpuType(facts);
    inv.Index = MeasureSpeedIndex(facts);
    // A machine that knows its rated clock reports it; the loop table only
    // knows the rates of the 1990s and stops at 50 MHz.
    double rated = facts.cpuClockMhz();
    inv.Mhz = rated > 0.0 ? rated : LookupMhz(inv.Processor, inv.Index);
    inv.CPU_Speed = SpeedText(inv.Mhz);

    inv.total_conventional = facts.conventionalKb();
    // An 8088 cannot address extended memory, so the question is skipped and the field left alone.
    if (inv.Processor != 88)
        inv.total_extended = facts.extendedKb();

    pcdos::DosVersion dos = facts.dosVersion();
    char version[32];
    std::snprintf(version, sizeof version, "MS-DOS(%d.%d)", dos.major, dos.minor);
    inv.DOS_Version = version;

    inv.SerialPorts = CountPorts(facts, kSerialOffset, 4);
    inv.ParallelPorts = CountPorts(facts, kParallelOffset, 3);
    inv.DisketteDrives = DisketteCount(facts.equipmentList());
    inv.NumFixedDrives = CountFixedDrives(facts);

    CollectMachineName(facts, inv);
    CollectNetWare(facts, inv);
    CollectNetBios(facts, inv);

    char user[kDlrUserChars + 1] = {};
    // Zero means the requester is present. The terminator is set before the whole array is copied,
    // so DLR_user ends properly even when the name fills it.
    if (facts.dosLanRequester(user) == 0) {
        inv.DLR = 1;
        user[kDlrUserChars] = '\0';
        std::memcpy(inv.DLR_user, user, sizeof user);
    }
    inv.host = facts.hostNetwork();
}

}  // namespace pcsweep
