/*
 * Writes small key = value files to /tmp, loads them with loadFixedFacts and checks what ends up
 * in a FixedFacts. A good file must come back through accessors and fields as numbers, flags and
 * names. Broken files must fail with an error that gives the line and the key.
 */
#include "fixed_facts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace pcdos {
namespace {

// mkstemp fills in the X's in place, so the name has to be a writable array. The caller removes
// the file.
std::string writeFile(const std::string& text) {
    char name[] = "/tmp/hubdos-facts-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // path is handed out.
    std::ofstream(name) << text;
    return name;
}

TEST(FixedFactsFile, SetsEveryServiceItNames) {
    std::string path = writeFile(
        "# a NetWare PC\n"
        "video = 132 43 136 8 1024\n"
        "cpu.family = 3\n"
        "cpu.mhz = 33.3\n"
        "ticks.start = 7\n"
        "ticks.reads = 20\n"
        "memory.conventional = 512\n"
        "memory.extended = 40000\n"
        "dos = 5.0\n"
        "serial = 3F8\n"
        "parallel = 378 278\n"
        "equipment = 0001\n"
        "drive.D = large\n"
        "drive.c = none\n"
        "machine = PC ROOM 12\n"
        "netware.version = 3.26\n"
        "netware.connection = 5\n"
        "netware.user = OPERATOR 1\n"
        "netware.node = 00-00-1B-12-34-56\n"
        "netbios = hangs\n"
        "dlr.user = DLRUSER\n"
        "host.nos = Linux\n"
        "host.mac = 02-FC-00-00-00-01\n"
        "time = 1996-03-05 14:07:09\n");
    FixedFacts f;
    std::string error;
    ASSERT_TRUE(loadFixedFacts(path, f, error)) << error;
    std::remove(path.c_str());
    EXPECT_EQ(f.videoConfig().textCols, 132);
    EXPECT_EQ(f.videoConfig().adapter, 136);
    EXPECT_EQ(f.videoConfig().memoryKb, 1024);
    EXPECT_EQ(f.cpuFamily(), 3);
    EXPECT_DOUBLE_EQ(f.cpuClockMhz(), 33.3);
    EXPECT_EQ(f.biosTicks(), 7u);
    EXPECT_EQ(f.conventionalKb(), 512);
    EXPECT_EQ(f.extendedKb(), 40000u);
    EXPECT_EQ(f.dosVersion().major, 5);
    // Offsets are in bytes, serial ports from 0 and parallel ports from 8, so the second parallel
    // port is at 8 + 2 = 10.
    EXPECT_EQ(f.biosDataWord(0), 0x3F8);
    EXPECT_EQ(f.biosDataWord(2), 0);
    EXPECT_EQ(f.biosDataWord(10), 0x278);
    EXPECT_EQ(f.equipmentList(), 1);
    // Drives count from A = 0, and the letter in the key may be in either case.
    EXPECT_EQ(f.drives[3], DriveKind::LargeFat);
    EXPECT_EQ(f.drives[2], DriveKind::None);
    char name[16];
    ASSERT_TRUE(f.machineName(name));
    // Ten characters are padded with five blanks to 15; the terminator fills the array.
    EXPECT_STREQ(name, "PC ROOM 12     ");
    // Major in the high byte, minor in the low one: 26 is 0x1A.
    EXPECT_EQ(f.netwareShellVersion(), 0x031A);
    EXPECT_EQ(f.netwareUser, "OPERATOR 1");
    EXPECT_EQ(f.netwareNode[2], 0x1B);
    EXPECT_TRUE(f.netbiosVector());
    EXPECT_FALSE(f.netbiosCompletes);
    EXPECT_TRUE(f.dlrPresent);
    EXPECT_TRUE(f.hostNetwork().present);
    EXPECT_TRUE(f.hostNetwork().hasMac);
    EXPECT_EQ(f.localTime().dayOfWeek, 2);  // a Tuesday
    EXPECT_EQ(f.localTime().hour, 14);
}

TEST(FixedFactsFile, NamesTheLineOfABadEntry) {
    const std::pair<const char*, const char*> cases[] = {
        {"dos = 6.22\ncolour = red\n", ":2: unknown key colour"},
        {"netware.node = 00-00-1B\n", ":1: bad value for netware.node"},
        {"time = 1995-13-01 00:00:00\n", ":1: bad value for time"},
        {"drive.C = floppy\n", ":1: bad value for drive.C"},
        {"memory.extended = -5\n", ":1: bad value for memory.extended"},
        {"machine = A-NAME-OF-SIXTEEN!\n", ":1: bad value for machine"},
        {"video\n", ":1: bad value for video"},
    };
    for (const auto& [text, message] : cases) {
        std::string path = writeFile(text);
        FixedFacts f;
        std::string error;
        EXPECT_FALSE(loadFixedFacts(path, f, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
        std::remove(path.c_str());
    }
    FixedFacts f;
    std::string error;
    EXPECT_FALSE(loadFixedFacts("/nonexistent/facts", f, error));
}

}  // namespace
}  // namespace pcdos
