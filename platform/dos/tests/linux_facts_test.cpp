/*
 * Checks LinuxFacts against a made-up machine: a temporary directory is filled with the /proc and
 * /sys files of a PC, and LinuxFacts is given that directory as its root. The tests compare its
 * answers with values worked out from those files, then with an empty tree, where the fallbacks
 * show. The tick test alone runs without a tree, against the real clock.
 */
#include "linux_facts.h"

#include <gtest/gtest.h>
#include <tempdir.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace pcdos {
namespace {

namespace fs = std::filesystem;

// A scratch root directory. Paths are given as on a real machine, with a leading slash, which
// substr(1) removes: joining an absolute path with operator/ would drop root_ and reach the real
// /proc or /sys.
class Tree {
public:
    Tree() {
        root_ = tmp_.path();
    }
    void file(const std::string& rel, const std::string& text) {
        fs::path p = root_ / rel.substr(1);
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    void dir(const std::string& rel) { fs::create_directories(root_ / rel.substr(1)); }
    // The target is stored as given, so a relative one resolves from the link's own directory:
    // ../../devices seen from /sys/dev/block is /sys/devices.
    void link(const std::string& rel, const std::string& target) {
        fs::path p = root_ / rel.substr(1);
        fs::create_directories(p.parent_path());
        fs::create_directory_symlink(target, p);
    }
    std::string root() const { return root_.string(); }

private:
    testkit::TempDir tmp_{"hubdos"};
    fs::path root_;
};

void buildMachine(Tree& t) {
    t.file("/proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\ncpu MHz\t\t: 2893.204\n");
    t.file("/proc/meminfo", "MemTotal:       16384000 kB\nMemFree:         1000 kB\n");
    t.file("/proc/sys/kernel/osrelease", "6.8.0-45-generic\n");
    t.file("/proc/sys/kernel/hostname", "workstation-with-a-long-name\n");
    t.file("/sys/class/tty/ttyS0/port", "0x3F8\n");
    t.file("/sys/class/tty/ttyS0/type", "4\n");
    t.file("/sys/class/tty/ttyS1/port", "0x2F8\n");
    t.file("/sys/class/tty/ttyS1/type", "0\n");  // no UART answered
    t.file("/sys/class/tty/ttyS3/port", "0x2E8\n");
    t.file("/sys/class/tty/ttyS3/type", "4\n");
    // The kernel gives this base in decimal: 888 is 0x378.
    t.file("/proc/sys/dev/parport/parport0/base-addr", "888\t1912\n");
    t.dir("/sys/block/fd0");
    t.dir("/sys/block/fd1");
    t.dir("/sys/block/vda");
    // The end address is inclusive: 0x9fbff + 1 is 654336 bytes, which makes 639 KB of
    // conventional memory.
    t.file("/sys/firmware/memmap/0/start", "0x0\n");
    t.file("/sys/firmware/memmap/0/end", "0x9fbff\n");
    t.file("/sys/firmware/memmap/0/type", "System RAM\n");
    t.file("/sys/firmware/memmap/1/start", "0x100000\n");
    t.file("/sys/firmware/memmap/1/end", "0xbfffffff\n");
    t.file("/sys/firmware/memmap/1/type", "System RAM\n");
    t.dir("/sys/class/drm/card0");
    t.file("/sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    t.file("/sys/class/graphics/fb0/virtual_size", "1024,768\n");
    t.file("/sys/class/graphics/fb0/bits_per_pixel", "32\n");
    // Two default routes (destination 0) compete. The one through eth0 has the lower metric, 100
    // against 600, so its MAC is the one expected although wlan0 is listed first. The other eth0
    // line is a plain network route.
    t.file("/proc/net/route",
           "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
           "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
           "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
           "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    t.file("/sys/class/net/eth0/address", "52:54:00:ab:cd:ef\n");
    t.file("/sys/class/net/wlan0/address", "11:22:33:44:55:66\n");
    // Block devices: a large disk with a partition, a small disk, a loop
    // device and a removable stick.
    t.file("/sys/devices/pci0/vda/removable", "0\n");
    t.file("/sys/devices/pci0/vda/size", "41943040\n");
    // Sizes are in 512-byte sectors: this partition is about 20 GB, while vdc with 40000 sectors
    // is under 20 MB. The partition has no removable file of its own; that is found in the disk's
    // directory above it.
    t.file("/sys/devices/pci0/vda/vda1/size", "41940000\n");
    t.file("/sys/devices/pci0/vdc/removable", "0\n");
    t.file("/sys/devices/pci0/vdc/size", "40000\n");
    // The loop device also says 0 here, so this flag alone does not tell a fixed disk.
    t.file("/sys/devices/virtual/loop0/removable", "0\n");
    t.file("/sys/devices/usb/sdb/removable", "1\n");
    t.link("/sys/dev/block/254:0", "../../devices/pci0/vda");
    t.link("/sys/dev/block/254:1", "../../devices/pci0/vda/vda1");
    t.link("/sys/dev/block/254:32", "../../devices/pci0/vdc");
    t.link("/sys/dev/block/7:0", "../../devices/virtual/loop0");
    t.link("/sys/dev/block/8:16", "../../devices/usb/sdb");
    // Of these mounts two count as drives. /home repeats device 254:1, /proc has no block device,
    // and the loop device and the removable stick are left out. The last line tests the parsing:
    // \040 is an octal escape for a blank, and the number of optional fields before the dash
    // varies.
    t.file("/proc/self/mountinfo",
           "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
           "28 1 254:1 / / rw,relatime - ext4 /dev/vda1 rw\n"
           "29 28 254:1 /home /home rw,relatime - ext4 /dev/vda1 rw\n"
           "30 28 7:0 / /snap/core rw - squashfs /dev/loop0 ro\n"
           "31 28 8:16 / /media/usb rw shared:5 - vfat /dev/sdb rw\n"
           "32 28 254:32 / /data\\040dir rw shared:7 master:2 - xfs /dev/vdc rw\n");
    // The second volume's mount point must exist for its free space to be measured.
    t.dir("/data dir");
}

TEST(LinuxFacts, ReadsTheMachineFromProcAndSys) {
    Tree t;
    buildMachine(t);
    LinuxFacts f(t.root());
    VideoConfig v = f.videoConfig();
    EXPECT_EQ(v.textCols, 80);
    EXPECT_EQ(v.textRows, 25);
    EXPECT_EQ(v.adapter, 8);
    EXPECT_EQ(v.monitor, 16);
    // 1024 x 768 pixels at 4 bytes each are 3145728 bytes, or 3072 KB.
    EXPECT_EQ(v.memoryKb, 3072);
    EXPECT_EQ(f.cpuFamily(), 6);
    EXPECT_DOUBLE_EQ(f.cpuClockMhz(), 2893.204);
    EXPECT_EQ(f.conventionalKb(), 639);
    // MemTotal less the first megabyte; the memory map's upper range would give a different
    // figure.
    EXPECT_EQ(f.extendedKb(), 16384000u - 1024u);
    EXPECT_EQ(f.dosVersion().major, 6);
    EXPECT_EQ(f.dosVersion().minor, 8);
    // A port keeps the place of its number: ttyS3 stays fourth, with zeros for the silent ttyS1
    // and the absent ttyS2. The parallel ports follow from the fifth word.
    const std::array<uint16_t, 7> ports = {0x3F8, 0, 0, 0x2E8, 0x378, 0, 0};
    for (uint16_t i = 0; i < ports.size(); ++i)
        EXPECT_EQ(f.biosDataWord(static_cast<uint16_t>(2 * i)), ports[i]) << i;
    // Bit 0 says there are floppy drives, and bits 6 and 7 hold their number less one: two drives
    // give 0x01 + 0x40.
    EXPECT_EQ(f.equipmentList(), 0x0041);
    char name[16];
    ASSERT_TRUE(f.machineName(name));
    EXPECT_STREQ(name, "workstation-wit");
    HostNetwork net = f.hostNetwork();
    EXPECT_EQ(net.nosType, "Linux");
    EXPECT_EQ(net.transport, "TCP/IP");
    ASSERT_TRUE(net.hasMac);
    const uint8_t mac[6] = {0x52, 0x54, 0x00, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(std::memcmp(net.mac, mac, 6), 0);
}

TEST(LinuxFacts, ShowsEachMountedFixedVolumeOnceAsADrive) {
    Tree t;
    buildMachine(t);
    LinuxFacts f(t.root());
    const auto& vols = f.volumes();
    ASSERT_EQ(vols.size(), 2u);
    EXPECT_EQ(vols[0].device, "vda1");
    EXPECT_EQ(vols[0].mountPoint, "/");
    EXPECT_EQ(vols[1].device, "vdc");
    EXPECT_EQ(vols[1].mountPoint, "/data dir");

    std::array<uint8_t, 512> sector{};
    // C: is above 32 MB: the short read refuses it, the packet read answers.
    RegResult r = f.absRead(2, 1, 0, sector);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 0x0207);
    EXPECT_FALSE(f.absReadPacket(2, 0, 1, sector).carry);
    // 0xEB is the short jump that opens a DOS boot sector; the tree holds no disk image to supply
    // it.
    EXPECT_EQ(sector[0], 0xEB);
    EXPECT_FALSE(f.absRead(3, 1, 0, sector).carry);
    EXPECT_TRUE(f.absRead(4, 1, 0, sector).carry);
    EXPECT_NE(f.diskFreeAx(3), 0xFFFF);
    EXPECT_NE(f.diskFreeAx(4), 0xFFFF);
    EXPECT_EQ(f.diskFreeAx(5), 0xFFFF);
}

// With an empty root the fallbacks are not all zero: the CPU family is -1, conventional memory is
// the full 640 KB, and the network still counts as present, though without a MAC.
TEST(LinuxFacts, ReportsTheNoneValuesOnAMachineWithoutTheHardware) {
    Tree t;
    LinuxFacts f(t.root());
    VideoConfig v = f.videoConfig();
    EXPECT_EQ(v.adapter, 0);
    EXPECT_EQ(v.monitor, 0);
    EXPECT_EQ(v.memoryKb, 0);
    EXPECT_EQ(f.cpuFamily(), -1);
    EXPECT_EQ(f.cpuClockMhz(), 0.0);
    EXPECT_EQ(f.conventionalKb(), 640);
    EXPECT_EQ(f.extendedKb(), 0u);
    for (uint16_t off = 0; off <= 12; off += 2)
        EXPECT_EQ(f.biosDataWord(off), 0) << off;
    EXPECT_EQ(f.equipmentList(), 0);
    EXPECT_TRUE(f.volumes().empty());
    EXPECT_EQ(f.diskFreeAx(3), 0xFFFF);
    char name[16];
    EXPECT_FALSE(f.machineName(name));
    HostNetwork net = f.hostNetwork();
    EXPECT_TRUE(net.present);
    EXPECT_FALSE(net.hasMac);
}

// cpuinfo_max_freq is in kHz, so 3600000 gives 3600 MHz and wins over the 2893.204 of cpuinfo. The
// new route table leaves tun0 as the sole default route; its zero address counts as none, and
// eth0's address is not taken instead.
TEST(LinuxFacts, TakesTheRatedClockFromCpufreqAndSkipsAZeroMac) {
    Tree t;
    buildMachine(t);
    t.file("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3600000\n");
    t.file("/proc/net/route",
           "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
           "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");
    t.file("/sys/class/net/tun0/address", "00:00:00:00:00:00\n");
    LinuxFacts f(t.root());
    EXPECT_DOUBLE_EQ(f.cpuClockMhz(), 3600.0);
    EXPECT_FALSE(f.hostNetwork().hasMac);
}

TEST(LinuxFacts, TicksAtTheBiosRate) {
    LinuxFacts f;
    // The ticks and the milliseconds are read one after the other, hence the tolerance of two
    // ticks. The rate is 1193182 / 65536 a second, so 10000 ms make about 182 ticks.
    uint32_t a = f.biosTicks();
    uint64_t ms = hubclock::realMonotonicMs();
    // 18.2 ticks a second of the real monotonic clock.
    EXPECT_NEAR(static_cast<double>(a), static_cast<double>(ms) * 1193182.0 / 65536000.0, 2.0);
}

}  // namespace
}  // namespace pcdos
