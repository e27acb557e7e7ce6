// The device registry in the platform's ini file, and the references and
// community lookups that read it.
#include <gtest/gtest.h>
#include <windows.h>
#include <wintest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "devreg.h"
#include "tempdir.h"
#include "qvalink.h"

namespace {

// Gives each test its own directory in place of the Windows directory, and two new windows that
// hold no reference yet. OV.INI is named in WIN.INI but not created, so a test starts without any
// registered device.
class Qvalink : public ::testing::Test {
protected:
    Qvalink() : tmp_("qvalink_test"), dir_(tmp_.str()) {
        setenv("HUBDESK_WINDIR", dir_.c_str(), 1);
        std::ofstream(dir_ + "/WIN.INI") << "[OpenView]\novinistring=" << dir_ << "/OV.INI\n";
        // The fallback switch lives in the process environment, and a test may leave it at "0".
        // Removing it here brings the next test back to the default.
        unsetenv("HUBDESK_COMMUNITYFALLBACK");
        status = make();
        child = make();
    }
    ~Qvalink() override { unsetenv("HUBDESK_WINDIR"); }

    // Notes the wParam of each reference message and then lets the default procedure handle it. It
    // is static because a window procedure gets no object, so the record has to be static too.
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == QVLM_REFERENCE)
            posted().push_back(w);
        return DefWindowProc(h, m, w, l);
    }
    // One list serves the windows of all tests in the process. A test that compares it has to
    // clear it first, or it sees messages of an earlier test.
    static std::vector<WPARAM>& posted() {
        static std::vector<WPARAM> p;
        return p;
    }
    // Registers the class on the first call only. If registration fails the flag stays false, so
    // the next call tries again.
    HWND make() {
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc = {};
            wc.lpfnWndProc = proc;
            wc.lpszClassName = "QvalinkTestWindow";
            registered = RegisterClass(&wc) != 0;
        }
        return CreateWindow("QvalinkTestWindow", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    }
    // The buffer is filled with 'x' rather than zeros, so the text only ends where QVLGETCMTYNAME
    // wrote a terminator itself. The call is given no size; 32 bytes is what it must keep to.
    std::string community(HWND w, uint16_t index, uint16_t* result = nullptr) {
        char buf[32];
        std::memset(buf, 'x', sizeof buf);
        uint16_t r = QVLGETCMTYNAME(w, index, buf);
        if (result)
            *result = r;
        return buf;
    }

    // Declared first, so it exists before the constructor body creates windows and is destroyed
    // after the other members.
    wintest::Session session;
    testkit::TempDir tmp_;
    // Must stay below tmp_: members are built in the order of declaration, and this one is taken
    // from tmp_.
    std::string dir_;
    HWND status = 0, child = 0;
};

// The sample device. The lowest byte of its id is the first part of the address: 0x0A, 0x01, 0x02,
// 0x03 give 10.1.2.3. Its communities cover the special cases: index 5 is present but empty, index
// 11 is longer than a 32-byte buffer, and index 4 is absent.
devreg::Device hub() {
    devreg::Device d;
    d.id = 0x0302010A; // 10.1.2.3 as stored
    d.reference = 12;
    d.ipv4 = 0x0302010A;
    const uint8_t mac[6] = {0, 0, 0x81, 0x12, 0x34, 0x56};
    std::memcpy(d.mac, mac, 6);
    d.name = "hub-7";
    d.communities = {{2, "device"}, {3, "network-a"}, {5, ""}, {11, std::string(40, 'r')}};
    return d;
}

TEST_F(Qvalink, TheRegistryKeepsDevicesInThePlatformsIniFile) {
    ASSERT_TRUE(devreg::save(hub()));
    ASSERT_TRUE(std::filesystem::exists(dir_ + "/OV.INI"));
    auto perms = std::filesystem::status(dir_ + "/OV.INI").permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << "communities are for the owner's eyes only";
    devreg::Device byId, byRef;
    ASSERT_TRUE(devreg::findById(0x0302010A, byId));
    ASSERT_TRUE(devreg::findByReference(12, byRef));
    // Both ways of finding the device must give the same content, so one set of checks runs over
    // both copies.
    for (const auto* d : {&byId, &byRef}) {
        EXPECT_EQ(d->ipv4, 0x0302010Au);
        EXPECT_EQ(d->name, "hub-7");
        EXPECT_EQ(d->mac[2], 0x81);
        EXPECT_EQ(d->communities, hub().communities) << "an empty community is kept as one";
    }
    // The same id is saved with another reference word and one community fewer. Merging into the
    // old entry would leave word 12 or community 3 behind, which the next checks would notice.
    devreg::Device moved = hub();
    moved.reference = 13;
    moved.communities.erase(3);
    ASSERT_TRUE(devreg::save(moved));
    EXPECT_FALSE(devreg::findByReference(12, byRef)) << "the old reference word is gone";
    ASSERT_TRUE(devreg::findById(0x0302010A, byId));
    EXPECT_EQ(byId.communities.count(3), 0u) << "a save replaces the whole device";
    EXPECT_TRUE(devreg::remove(0x0302010A));
    EXPECT_FALSE(devreg::findById(0x0302010A, byId));
    EXPECT_FALSE(devreg::findByReference(13, byRef));
}

// Traced through the steps: the first two devices get 1 and 2, the first keeps 1 when enrolled
// again, and the third gets 3. Removing the second frees 2, which the fourth device takes, so the
// second comes back with 4.
TEST_F(Qvalink, ReferenceWordsAreTheLowestFreeAndKeptByTheirDevice) {
    auto device = [](uint32_t id) {
        devreg::Device d;
        d.id = d.ipv4 = id;
        d.communities[2] = "public";
        return d;
    };
    struct Step {
        uint32_t id;
        // Such a step only removes the device; its expected word is not looked at.
        bool removeFirst;
        uint16_t expected;
    } steps[] = {
        {0x0100000A, false, 1}, {0x0200000A, false, 2}, {0x0100000A, false, 1}, // kept
        {0x0300000A, false, 3}, {0x0200000A, true, 0},  {0x0400000A, false, 2}, // a freed word
        {0x0200000A, false, 4},
    };
    for (const Step& s : steps) {
        if (s.removeFirst) {
            EXPECT_TRUE(devreg::remove(s.id));
            continue;
        }
        // Built afresh in each step, so a word that is kept can only have come from the registry.
        devreg::Device d = device(s.id);
        ASSERT_TRUE(devreg::enroll(d));
        EXPECT_EQ(d.reference, s.expected) << std::hex << s.id;
        devreg::Device back;
        ASSERT_TRUE(devreg::findByReference(s.expected, back));
        EXPECT_EQ(back.id, s.id);
    }
    // Words 1 to 4 are in use by now.
    EXPECT_EQ(devreg::freeReference(), 5);
}

TEST_F(Qvalink, ARegistryFileOthersCouldReadIsMadePrivateWhenADeviceIsWritten) {
    // A file that others could read, as an editor might leave it.
    std::ofstream(dir_ + "/OV.INI") << "[OpenView]\nip_address=0.0.0.0\n";
    // Sets the mode outright to 0644, so the starting point does not depend on the umask of the
    // process.
    std::filesystem::permissions(dir_ + "/OV.INI", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
    devreg::Device d = hub();
    ASSERT_TRUE(devreg::enroll(d));
    auto perms = std::filesystem::status(dir_ + "/OV.INI").permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    // No temporary copy of it is left readable either.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_TRUE(entry.path().filename() == "OV.INI" || entry.path().filename() == "WIN.INI")
            << entry.path();
}

// Index 5 tells an empty community from a missing one: it is in the entry, so it must answer
// QVL_OK although its text is empty.
TEST_F(Qvalink, WithoutTheFallbackAnIndexTheEntryLacksIsAnError) {
    setenv("HUBDESK_COMMUNITYFALLBACK", "0", 1);
    devreg::Device d = hub(); // indexes 2, 3, 5 and 11
    ASSERT_TRUE(devreg::save(d));
    ASSERT_EQ(QVLNEWREFERENCE(status, d.id, "platform", 0, 0), QVL_OK);
    for (uint16_t index : devreg::kCommunityIndexes) {
        uint16_t r = 0;
        std::string got = community(status, index, &r);
        if (d.communities.count(index)) {
            EXPECT_EQ(r, QVL_OK) << index;
        } else {
            EXPECT_EQ(r, QVL_NO_COMMUNITY) << index;
            EXPECT_EQ(got, "") << index;
        }
    }
    // The same reference is used on, so the lookup has to follow the variable as it stands at the
    // call. Index 14 then gives the text of index 2, not the "platform" passed with the reference.
    unsetenv("HUBDESK_COMMUNITYFALLBACK");
    uint16_t r = 0;
    EXPECT_EQ(community(status, 14, &r), "device") << "with the fallback: the device's own";
    EXPECT_EQ(r, QVL_OK);
}

TEST_F(Qvalink, ReferencesChainAndCommunitiesComeByIndex) {
    ASSERT_TRUE(devreg::save(hub()));
    posted().clear();
    EXPECT_EQ(QVLNEWREFERENCE(status, 0x0302010A, "platform", QVLM_REFERENCE, QVLM_REFERENCE), QVL_OK);
    EXPECT_TRUE(posted().empty()) << "posted, not sent";
    wintest::pumpUntilIdle();
    EXPECT_EQ(posted(), (std::vector<WPARAM>{1}));

    EXPECT_EQ(QVLNEWWNDREFERENCE(child, status), QVL_OK);
    EXPECT_EQ(QVLNEWWNDREFERENCE(child, status), QVL_OK) << "a second chain changes nothing";
    HWND orphan = make();
    EXPECT_EQ(QVLNEWWNDREFERENCE(orphan, make()), QVL_OPENER_NO_REFERENCE);

    // Index 11 holds 40 letters, of which 31 and the terminator fit into 32 bytes. Index 4 is not
    // in the entry and falls back to index 2, while the empty index 5 must not.
    const struct {
        uint16_t index;
        const char* expected;
    } cases[] = {
        {2, "device"},
        {3, "network-a"},
        {5, ""},
        {4, "device"},                       // none for B: the device's own
        {11, "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr"}, // cut to its 32-byte buffer
    };
    DestroyWindow(status); // a chained window outlives its opener
    for (const auto& c : cases) {
        uint16_t r = 0;
        EXPECT_EQ(community(child, c.index, &r), c.expected) << c.index;
        EXPECT_EQ(r, QVL_OK) << c.index;
    }
    setenv("HUBDESK_COMMUNITYFALLBACK", "0", 1);
    uint16_t r = 0;
    EXPECT_EQ(community(child, 4, &r), "") << "a failure leaves an empty text";
    EXPECT_EQ(r, QVL_NO_COMMUNITY);
    // Only missing indexes depend on the switch; one that the entry has is still answered.
    EXPECT_EQ(community(child, 3), "network-a");
    EXPECT_EQ(community(orphan, 2, &r), "");
    EXPECT_EQ(r, QVL_NO_REFERENCE);

    // The first call gives up the window's reference, so the second finds none to delete.
    EXPECT_EQ(QVLDELETEREFERENCE(child), QVL_OK);
    EXPECT_EQ(QVLDELETEREFERENCE(child), QVL_NO_REFERENCE);
}

// No device is saved here, so the community passed with the reference answers for whichever index
// is asked, here 2 and 6.
TEST_F(Qvalink, AnUnregisteredDeviceUsesThePlatformsCommunity) {
    ASSERT_EQ(QVLNEWREFERENCE(status, 0x0100007F, "given", QVLM_REFERENCE, QVLM_REFERENCE), QVL_OK);
    EXPECT_EQ(community(status, 2), "given");
    EXPECT_EQ(community(status, 6), "given");
    // Takes the message of the new reference off the queue before the list is cleared; otherwise
    // it would be counted with that of the update.
    wintest::pumpUntilIdle();
    posted().clear();
    QVLUPDATEREFERENCE(status);
    wintest::pumpUntilIdle();
    EXPECT_EQ(posted(), (std::vector<WPARAM>{1})) << "a changed device starts the window over";
}

TEST_F(Qvalink, ErrorCodesHaveTexts) {
    char buf[255];
    QVLTRANSLATEERROR(QVL_OPENER_NO_REFERENCE, buf, sizeof buf);
    EXPECT_STREQ(buf, "The opening window holds no device reference.");
    QVLTRANSLATEERROR(77, buf, sizeof buf);
    EXPECT_STREQ(buf, "Device reference error 77.");
    // Eight bytes hold seven characters and the terminator, so the text must be cut after "The
    // dev".
    char small[8];
    QVLTRANSLATEERROR(QVL_NO_COMMUNITY, small, sizeof small);
    EXPECT_STREQ(small, "The dev");
}

} // namespace
