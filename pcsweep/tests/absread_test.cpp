/*
 * Checks sector reading, the boot sector test and DriveExists without a real disk. FixedFacts
 * answers by the DriveKind set in its drives table, and BigSectorFacts replaces the read itself to
 * see the buffer that is handed down.
 */
#include "absread.h"

#include <gtest/gtest.h>

#include <array>

#include "bootsector.h"
#include "fixed_facts.h"

namespace pcsweep {
namespace {

using pcdos::DriveKind;

TEST(AbsRead, ReadsThroughThePacketFormWhenTheVolumeIsTooLarge) {
    const std::pair<DriveKind, int16_t> cases[] = {
        {DriveKind::Fat, 0},         {DriveKind::LargeFat, 0}, {DriveKind::NotFat, 0},
        {DriveKind::Unreadable, -1}, {DriveKind::None, -1},
    };
    // AbsRead reports only whether the sector could be read, so a NotFat drive gives 0 here just
    // as a FAT one does.
    for (const auto& [kind, result] : cases) {
        pcdos::FixedFacts facts;
        facts.drives[3] = kind;
        std::array<uint8_t, kSectorBufferBytes> sector{};
        EXPECT_EQ(AbsRead(facts, 3, 1, 0, sector), result) << static_cast<int>(kind);
    }
}

TEST(BootSector, PassesOnlyWithJumpTwoFatsHeadsAndSectorsPerTrack) {
    std::array<uint8_t, 512> good{};
    ASSERT_TRUE(pcdos::fillBootSector(good, 40000));
    ASSERT_TRUE(IsFatBootSector(good));
    struct Change {
        size_t at;
        uint8_t value;
        bool passes;
    };
    const Change changes[] = {
        {0, 0xE9, true}, {0, 0x00, false}, {16, 1, false}, {16, 3, false},
        {26, 1, false},  {26, 2, true},    {24, 8, false}, {24, 9, true},
    };
    for (const Change& c : changes) {
        std::array<uint8_t, 512> s = good;
        s[c.at] = c.value;
        // Offsets 24 and 26 hold 16-bit counts with the low byte first; clearing the high byte
        // makes the value under test the whole count.
        if (c.at == 24 || c.at == 26)
            s[c.at + 1] = 0;
        EXPECT_EQ(IsFatBootSector(s), c.passes) << c.at << " " << int(c.value);
    }
}

// A drive with 4096-byte sectors writes a whole sector into the buffer.
class BigSectorFacts : public pcdos::FixedFacts {
public:
    pcdos::RegResult absRead(uint8_t, uint16_t, uint16_t, std::span<uint8_t> buffer) override {
        seen = buffer.size();
        std::fill(buffer.begin(), buffer.end(), uint8_t{0});
        pcdos::fillBootSector(buffer, 1000);
        return {false, 0};
    }
    size_t seen = 0;
};

TEST(DriveExists, HandsTheDriveRoomForALargeSector) {
    BigSectorFacts facts;
    EXPECT_EQ(DriveExists(facts, 3), 0);
    EXPECT_GE(facts.seen, 4096u);
}

TEST(DriveExists, RefusesNonFatAndUnreadableDrivesAndBadNumbers) {
    pcdos::FixedFacts facts;
    facts.drives[3] = DriveKind::NotFat;
    facts.drives[4] = DriveKind::Unreadable;
    // DriveExists counts from 1 while drives is indexed from 0: 3 reaches drives[2], 4 the NotFat
    // drive and 5 the Unreadable one. The numbers 0 and 27 are out of range.
    EXPECT_EQ(DriveExists(facts, 3), 0);
    EXPECT_EQ(DriveExists(facts, 4), -1);
    EXPECT_EQ(DriveExists(facts, 5), -1);
    EXPECT_EQ(DriveExists(facts, 0), -1);
    EXPECT_EQ(DriveExists(facts, 27), -1);
}

}  // namespace
}  // namespace pcsweep
