// The inventory record, its line in "pcmib.dta", and the copies of the
// PC's configuration files, all appended to files in the collection
// directory in DOS text form (CR LF line ends).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "clock.h"
#include "dosfacts.h"
#include "inventory.h"

namespace pcsweep {

struct PcMib {
    char LastAudit[40];
    char CpuType[30];
    char CpuSpeed[32];
    char CpuIndex[30];
    char BaseMemory[20];
    char ExtendedMemory[20];
    char DosVersion[20];
    char BiosCopyright[50];
    char AdapterCopyrights[240];
    char VideoTextMode[20];
    char VideoAdapter[20];
    char VideoMonitor[40];
    char VideoMemory[10];
    char NumSerialPorts[5];
    char NumPrinterPorts[5];
    char NumDisketteDrives[5];
    char NumFixedDrives[5];
    char FixedDiskSizes[240];
    char NosType[40];
    char ServerName[40];
    char XportVersion[40];
    char NetUserId[30];
    char NetAddress[36];
};

struct Options {
    int16_t DosConfig = 0;
    int16_t WinConfig = 0;
    int16_t NetConfig = 0;
    int16_t ManConfig = 0;
    int16_t Debug = 0;
};

// Where the output files go: in the current directory under their bare
// names when KS_COLLECTION_PATH is not set; nowhere when it names a drive
// that does not exist.
struct CollectionDir {
    bool set = false;
    bool usable = true;
    std::string dir;
    std::string fileName(std::string_view name) const;
};

struct ManualNetwork {
    std::string nos;
    std::string drv;
    std::string user;
    std::string addr;
};

inline constexpr int kOpenAttempts = 10;
inline constexpr int kStatusOpenFailed = 28;   // characters of its message
inline constexpr int kStatusWriteFailed = 29;  // characters of its message
inline constexpr int kStatusBadArgument = -1;

// Copies text into a field, cut to the field's size with its NUL.
template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < n; ++i)
        field[i] = text[i];
    field[n] = '\0';
}

// "Tue Mar  7 09:05:07 1995".
std::string AuditTime(const hubclock::DateTime& t);

// Six bytes as "00-00-1B-12-34-56".
std::string HexAddress(const uint8_t* bytes);

// Every field from the collected facts, the network fields included.
void FillPcMib(const Inventory& inv, const hubclock::DateTime& now, PcMib& mib);
void ApplyManualNetwork(const ManualNetwork& manual, PcMib& mib);

// Reads KS_NOS_TYPE, KS_DRV_TYPE, KS_NET_USER and KS_NET_ADDR; at the first
// one missing prints its message and returns false.
bool ReadManualNetwork(ManualNetwork& manual);

// The line of "pcmib.dta", CR LF included.
std::string InventoryLine(const PcMib& mib);

// One copy block: a record per source line (a line longer than 254
// characters in pieces), then the trailer. The source is read as DOS text:
// CR LF is one line end and Ctrl-Z ends the file.
std::string CopyRecords(std::FILE* source, std::string_view netAddress);

// Appends bytes to an open append-mode file as one unit, under an advisory
// write lock, so that PCs sharing the directory never interleave. False when
// the bytes could not all be written.
bool AppendAsOneUnit(int fd, std::string_view bytes);

// Copies a DOS-form source path into the copy file of its type; a source
// that is missing or a copy that cannot be opened is skipped.
void ConfigFileCopy(const char* source, const char* netAddress, int type, const CollectionDir& out);

// Writes the files of a run and gives the program's exit status.
int ProcessResults(const Options& options, const Inventory& inv, pcdos::Facts& facts,
                   const CollectionDir& out);

}  // namespace pcsweep
