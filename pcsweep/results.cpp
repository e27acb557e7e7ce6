/*
 * Turns an Inventory into the fixed-size text fields of a PcMib and appends them as one line to
 * pcmib.dta, with copies of the chosen configuration files beside it. ProcessResults drives the
 * run: it reads the manual values, opens the inventory file, fills the record, makes the copies
 * and appends the line last. The network address is settled before the copies because each of
 * their records begins with it. Both kinds of output go through AppendAsOneUnit, which tries to
 * lock the file while it writes.
 */
#include "results.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "drivemap.h"

namespace pcsweep {

namespace {

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Ties an option to a source file, its copy and a type number. ConfigFileCopy finds the row again
// by that number, so each type must stay unique in kCopies.
struct CopySpec {
    int16_t Options::*flag;
    const char* source;
    const char* copy;
    int type;
};

// In the order the copies are made.
const CopySpec kCopies[] = {
    {&Options::DosConfig, "c:\\autoexec.bat", "dos_cfg1.dta", 1004},
    {&Options::DosConfig, "c:\\config.sys", "dos_cfg2.dta", 1005},
    {&Options::WinConfig, "c:\\windows\\win.ini", "win_cfg1.dta", 1002},
    {&Options::WinConfig, "c:\\windows\\system.ini", "win_cfg2.dta", 1003},
    {&Options::NetConfig, "c:\\net.cfg", "net_cfg1.dta", 1000},
    {&Options::NetConfig, "c:\\shell.cfg", "net_cfg2.dta", 1001},
};

// Must keep the order of the fields array in ReadManualNetwork, which matches the two by index.
const char* const kManualVariables[] = {"KS_NOS_TYPE", "KS_DRV_TYPE", "KS_NET_USER", "KS_NET_ADDR"};

constexpr size_t kLinePiece = 254;  // a 255-byte line buffer
constexpr char kCtrlZ = 0x1A;
constexpr int kLockAttempts = 500;
constexpr long kLockRetryNs = 10'000'000;  // 10 ms: 5 s in all

std::string number(unsigned long long v) { return std::to_string(v); }

std::string netbiosRelease(uint8_t level) {
    switch (level) {
    case 0:
        return "NetBIOS_1.x";
    case 2:
        return "NetBIOS_2.x";
    case 3:
        return "NetBIOS_3.x";
    default:
        return "NetBIOS_" + number(level);
    }
}

// Writes the four fields together, so a later rule leaves nothing of an earlier one behind, even
// where its own value is empty.
void setNetwork(PcMib& mib, std::string_view nos, std::string_view xport, std::string_view user,
                std::string_view address) {
    SetField(mib.NosType, nos);
    SetField(mib.XportVersion, xport);
    SetField(mib.NetUserId, user);
    SetField(mib.NetAddress, address);
}

// Later rules override earlier ones: the machine's own networking, then
// NetWare, NetBIOS and the DOS LAN Requester.
void applyNetworkRules(const Inventory& inv, PcMib& mib) {
    if (inv.host.present)
        setNetwork(mib, inv.host.nosType, inv.host.transport, inv.host.user,
                   inv.host.hasMac ? HexAddress(inv.host.mac) : std::string());
    if (inv.NetWare) {
        char nos[32];
        std::snprintf(nos, sizeof nos, "NetWare_%d.%d", inv.NetWare_Major, inv.NetWare_Minor);
        // Without a connection there is no node address to report.
        setNetwork(mib, nos, "IPX", inv.userid, inv.NetWare_Connection ? HexAddress(inv.node) : std::string());
    }
    // The first six bytes of the adapter data are the card address and byte 6 is the release
    // level.
    if (inv.NetBIOS)
        setNetwork(mib, "NetBIOS", netbiosRelease(inv.ADAPTER_DATA[6]), "<none>", HexAddress(inv.ADAPTER_DATA));
    if (inv.DLR)
        setNetwork(mib, "DOS_Lan_Requestor", "MS-Networks", inv.DLR_user, inv.machine);
}

// Locks the whole file, as a start and length of zero cover it however far it grows. F_SETLK
// returns at once when another process holds the lock, so the attempts here bound the wait. An
// error other than a held lock or an interrupted call ends it at once, and an unlock is tried just
// once.
bool lockForWriting(int fd, short type) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &fl) == 0)
            return true;
        if (errno != EACCES && errno != EAGAIN && errno != EINTR)
            return false;
        if (type == F_UNLCK)
            return false;
        timespec wait{0, kLockRetryNs};
        nanosleep(&wait, nullptr);
    }
    return false;
}

// O_APPEND places writes at the end of the file, so existing records are kept.
int openForAppend(const std::string& path, int attempts) {
    for (int i = 0; i < attempts; ++i) {
        int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
    }
    return -1;
}

}  // namespace

std::string CollectionDir::fileName(std::string_view name) const {
    if (!set)
        return std::string(name);
    return pcdos::joinPath(dir, name);
}

std::string AuditTime(const hubclock::DateTime& t) {
    char text[64];
    // A weekday or month out of range falls back to the first name, so the table index stays
    // valid. Month 3 becomes index 2, "Mar".
    int wd = t.dayOfWeek >= 0 && t.dayOfWeek < 7 ? t.dayOfWeek : 0;
    int mo = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kWeekdays[wd], kMonths[mo], t.day, t.hour,
                  t.minute, t.second, t.year);
    return text;
}

std::string HexAddress(const uint8_t* b) {
    char text[24];
    std::snprintf(text, sizeof text, "%2.2X-%2.2X-%2.2X-%2.2X-%2.2X-%2.2X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

void FillPcMib(const Inventory& inv, const hubclock::DateTime& now, PcMib& mib) {
    // Clearing first leaves an empty string in the fields nothing here sets, such as BiosCopyright
    // and ServerName, and in the network fields when no rule applies.
    std::memset(&mib, 0, sizeof mib);
    SetField(mib.LastAudit, AuditTime(now));
    SetField(mib.CpuType, number(80000ul + static_cast<unsigned long>(inv.Processor)));
    SetField(mib.CpuSpeed, inv.CPU_Speed);
    SetField(mib.CpuIndex, number(inv.Index));
    SetField(mib.BaseMemory, number(inv.total_conventional));
    SetField(mib.ExtendedMemory, number(inv.total_extended));
    SetField(mib.DosVersion, inv.DOS_Version);
    char text[32];
    std::snprintf(text, sizeof text, "%dx%d", inv.video.textCols, inv.video.textRows);
    SetField(mib.VideoTextMode, text);
    SetField(mib.VideoAdapter, inv.VideoAdapter);
    SetField(mib.VideoMonitor, inv.VideoMonitor);
    std::snprintf(text, sizeof text, "%dk", inv.video.memoryKb);
    SetField(mib.VideoMemory, text);
    SetField(mib.NumSerialPorts, std::to_string(inv.SerialPorts));
    SetField(mib.NumPrinterPorts, std::to_string(inv.ParallelPorts));
    SetField(mib.NumDisketteDrives, std::to_string(inv.DisketteDrives));
    SetField(mib.NumFixedDrives, std::to_string(inv.NumFixedDrives));
    SetField(mib.FixedDiskSizes, "N/A");
    applyNetworkRules(inv, mib);
}

void ApplyManualNetwork(const ManualNetwork& manual, PcMib& mib) {
    setNetwork(mib, manual.nos, manual.drv, manual.user, manual.addr);
}

// Stops at the first missing variable, with the fields before it already filled. A variable set to
// an empty string counts as present.
bool ReadManualNetwork(ManualNetwork& manual) {
    std::string* fields[] = {&manual.nos, &manual.drv, &manual.user, &manual.addr};
    for (size_t i = 0; i < 4; ++i) {
        const char* value = std::getenv(kManualVariables[i]);
        if (!value) {
            std::printf("\nYou Must Set the '%s' Variable\n", kManualVariables[i]);
            return false;
        }
        *fields[i] = value;
    }
    return true;
}

std::string InventoryLine(const PcMib& mib) {
    const char* const fields[] = {
        mib.NetAddress,     mib.NetUserId,         mib.NosType,        mib.XportVersion,
        mib.CpuType,        mib.CpuSpeed,          mib.CpuIndex,       mib.BaseMemory,
        mib.ExtendedMemory, mib.DosVersion,        mib.VideoMemory,    mib.NumSerialPorts,
        mib.NumPrinterPorts, mib.NumDisketteDrives, mib.NumFixedDrives, mib.FixedDiskSizes,
        "N/A",              mib.LastAudit,         mib.VideoTextMode,  mib.VideoAdapter,
        mib.VideoMonitor,
    };
    // An empty field still gets its blank, so without a network the line starts with four blanks.
    std::string line;
    for (const char* f : fields) {
        line += f;
        line += ' ';
    }
    line += "N/A\r\n";
    return line;
}

std::string CopyRecords(std::FILE* source, std::string_view netAddress) {
    std::string out;
    std::string piece;
    int lineNumber = 0;
    // Starts true so that an empty source gives the trailer alone, with no line end before it.
    bool endsInNewline = true;
    // Writes one record: the address, the number and the piece. The number counts records, not
    // source lines, and takes a fourth digit after 999.
    auto emit = [&]() {
        char num[16];
        std::snprintf(num, sizeof num, "%03d", ++lineNumber);
        out += netAddress;
        out += num;
        endsInNewline = !piece.empty() && piece.back() == '\n';
        if (endsInNewline) {
            piece.pop_back();
            out += piece;
            out += "\r\n";
        } else {
            out += piece;
        }
        piece.clear();
    };
    for (;;) {
        int c = std::getc(source);
        if (c == EOF || c == kCtrlZ)
            break;
        // CR LF becomes a single newline. A CR before anything else stays in the text, and the
        // byte read ahead goes back so that the loop sees it, Ctrl-Z included.
        if (c == '\r') {
            int next = std::getc(source);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, source);
        }
        piece += static_cast<char>(c);
        // A line of 300 characters gives pieces of 254 and 46, and only the last one carries the
        // line end. A line of exactly 254 fills a piece before its newline is read, so the newline
        // makes a second record with no text.
        if (c == '\n' || piece.size() == kLinePiece)
            emit();
    }
    if (!piece.empty())
        emit();
    // A last line without its line end would run into the trailer, and a
    // reader would never find the end of the block.
    if (!endsInNewline)
        out += "\r\n";
    out += "ESTREAM\r\n";
    return out;
}

bool AppendAsOneUnit(int fd, std::string_view bytes) {
    bool locked = lockForWriting(fd, F_WRLCK);
    // Without the lock (a directory that refuses locks, or a holder that
    // never lets go) the bytes still go out, in one append.
    size_t done = 0;
    bool ok = true;
    // One write may take only part of the bytes, so the loop goes on from done. A result of zero
    // counts as a failure, since repeating it might never end.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (locked)
        lockForWriting(fd, F_UNLCK);
    return ok;
}

void ConfigFileCopy(const char* source, const char* netAddress, int type, const CollectionDir& out) {
    const CopySpec* spec = nullptr;
    for (const CopySpec& c : kCopies) {
        if (c.type == type)
            spec = &c;
    }
    if (!spec || !out.usable)
        return;
    std::optional<std::string> path = pcdos::mapPath(source);
    if (!path)
        return;
    // The source is opened before the copy file, so that a missing source creates no empty copy.
    std::FILE* in = std::fopen(path->c_str(), "rb");
    if (!in)
        return;
    int fd = openForAppend(out.fileName(spec->copy), 1);
    if (fd < 0) {
        std::fclose(in);
        return;
    }
    std::string block = CopyRecords(in, netAddress);
    std::fclose(in);
    AppendAsOneUnit(fd, block);
    close(fd);
}

int ProcessResults(const Options& options, const Inventory& inv, pcdos::Facts& facts,
                   const CollectionDir& out) {
    // The manual values are read before the inventory file is touched, so
    // that a run that stops for a missing one leaves no empty file behind.
    ManualNetwork manual;
    if (options.ManConfig && !ReadManualNetwork(manual))
        return kStatusBadArgument;

    // An unusable directory takes the same way out as a failed open. The inventory file is opened
    // before the copies are made, so a run that cannot open it makes no copies.
    int fd = out.usable ? openForAppend(out.fileName("pcmib.dta"), kOpenAttempts) : -1;
    if (fd < 0) {
        std::printf("Could not open output file.\n");
        return kStatusOpenFailed;
    }
    PcMib mib;
    FillPcMib(inv, facts.localTime(), mib);
    if (options.ManConfig)
        ApplyManualNetwork(manual, mib);

    // Runs after the manual values are in place, so the copies carry the same address as the
    // inventory line.
    for (const CopySpec& c : kCopies) {
        if (options.*c.flag)
            ConfigFileCopy(c.source, mib.NetAddress, c.type, out);
    }

    bool written = AppendAsOneUnit(fd, InventoryLine(mib));
    // Some file systems report a failed write only at close.
    if (close(fd) != 0)
        written = false;
    if (!written) {
        std::printf("Could not write output file.\n");
        return kStatusWriteFailed;
    }
    return 0;
}

}  // namespace pcsweep
