/*
 * Checks how DOS paths become host paths, with drive letters resolved through environment
 * variables. Each mapping test first pins the variables it depends on with ScopedDrive, then hands
 * a table of paths to expectMapped(), which compares the mapPath() results. The guards must
 * outlive that call, because the mapping is expected to follow the environment.
 */
#include "drivemap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace pcdos {
namespace {

// Sets PCSWEEP_DRIVE_<letter> for one test and puts the old value back.
class ScopedDrive {
public:
    ScopedDrive(char letter, const char* value) : name_(std::string("PCSWEEP_DRIVE_") + letter) {
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        if (value)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
    }
    ~ScopedDrive() {
        // An unset variable and an empty one are kept apart, so each returns to its former state.
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

struct MapCase {
    const char* path;
    const char* expected;  // nullptr: the drive does not exist
};

template <size_t N>
void expectMapped(const MapCase (&cases)[N]) {
    for (const MapCase& m : cases) {
        std::optional<std::string> got = mapPath(m.path);
        if (!m.expected) {
            EXPECT_FALSE(got.has_value()) << m.path;
            continue;
        }
        // ASSERT leaves this helper at once, so the dereference below is not reached without a
        // value; the calling test goes on.
        ASSERT_TRUE(got.has_value()) << m.path;
        EXPECT_EQ(*got, m.expected) << m.path;
    }
}

TEST(DriveMap, MapsDosPathsThroughTheDefaultDrives) {
    ScopedDrive c('C', nullptr);
    ScopedDrive d('D', nullptr);
    // With its variable unset, C: stands for the root while D: does not exist. Doubled slashes
    // shrink to one, but a trailing slash stays.
    const MapCase cases[] = {
        {"c:\\autoexec.bat", "/autoexec.bat"},
        {"C:\\WINDOWS\\WIN.INI", "/WINDOWS/WIN.INI"},
        {"c:autoexec.bat", "/autoexec.bat"},
        {"d:\\net.cfg", nullptr},
        {"collect\\pcs", "collect/pcs"},
        {"/var/spool//pcs/", "/var/spool/pcs/"},
        {"", ""},
    };
    expectMapped(cases);
}

TEST(DriveMap, TakesEachDriveFromItsVariable) {
    ScopedDrive c('C', "/srv/pc/c/");
    ScopedDrive e('E', "/mnt/share");
    // A root gives the same join with or without its final slash. A digit is no drive letter, so
    // "1:" stays part of the name.
    const MapCase cases[] = {
        {"c:\\windows\\system.ini", "/srv/pc/c/windows/system.ini"},
        {"C:\\\\CONFIG.SYS", "/srv/pc/c/CONFIG.SYS"},
        {"c:", "/srv/pc/c/"},
        {"e:\\COLLECT", "/mnt/share/COLLECT"},
        {"E:x", "/mnt/share/x"},
        {"f:\\x", nullptr},
        {"1:\\x", "1:/x"},
    };
    expectMapped(cases);
    EXPECT_EQ(driveRoot('e').value_or("?"), "/mnt/share");
    EXPECT_FALSE(driveRoot('#').has_value());
}

TEST(DriveMap, JoinsWithOneSeparator) {
    EXPECT_EQ(joinPath("/tmp/x", "pcmib.dta"), "/tmp/x/pcmib.dta");
    EXPECT_EQ(joinPath("/tmp/x/", "pcmib.dta"), "/tmp/x/pcmib.dta");
    // An empty directory must not add a slash, which would turn a relative name into one at the
    // root.
    EXPECT_EQ(joinPath("", "pcmib.dta"), "pcmib.dta");
}

}  // namespace
}  // namespace pcdos
