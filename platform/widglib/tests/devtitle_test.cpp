/*
 * Exercises the device title control: what it takes from the device registry by reference number,
 * how it stores and copies its texts and physical address, how it is drawn, and how a rename is
 * reported. The fixture saves one device and creates a holder window before a test body runs, so
 * the titles find both in place. Rename notices travel from the title to holderProc, which appends
 * them to a static list that the fixture empties for each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devreg.h"
#include "dialog_steps.h"
#include "handylib.h"
#include "snapshot_expect.h"
#include "tempdir.h"
#include "widglib.h"
#include "wintest.h"

namespace {

constexpr WORD kReference = 12;

// The list is static because a window procedure cannot reach the fixture object. It outlives a
// single test, so the constructor clears it.
std::vector<std::pair<WPARAM, LPARAM>>& notices() {
    static std::vector<std::pair<WPARAM, LPARAM>> n;
    return n;
}

LRESULT CALLBACK holderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WIDGNAMECHANGED) notices().emplace_back(wParam, lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Members are built before the constructor body runs, so the session is up before the holder is
// created and the temporary directory exists before its path is used. The directory is declared
// last and so goes first, after the destructor body has unset the variable that names it.
class DeviceTitleTest : public ::testing::Test {
protected:
    DeviceTitleTest() {
        setenv("HUBDESK_WINDIR", dir_.str().c_str(), 1);
        devreg::Device d;
        // The lowest byte is the first part of the address: 0x0A, 0x01, 0x02, 0x03 from low to
        // high. WIDGTITLEGETIPADDR is expected to give the reverse, 0x0A010203.
        d.id = 0x0302010A;
        d.reference = kReference;
        d.ipv4 = 0x0302010A;  // 10.1.2.3 as stored
        d.name = "hub-7";
        // WIDGGETCOMMUNITY is expected to return this entry; the different text in entry 3 would
        // show up a wrong index.
        d.communities[2] = "public";
        d.communities[3] = "network-a";
        EXPECT_TRUE(devreg::save(d));
        notices().clear();
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = holderProc;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "DevTitleHolder";
        RegisterClass(&wc);
        holder = CreateWindow("DevTitleHolder", "DUNR Status", WS_POPUP | WS_VISIBLE, 0, 0, 240,
                              80, 0, 0, 0, nullptr);
    }
    ~DeviceTitleTest() override { unsetenv("HUBDESK_WINDIR"); }
    wintest::Session session;
    HWND holder = 0;

private:
    testkit::TempDir dir_{"devtitle"};
};

TEST_F(DeviceTitleTest, AddressAndCommunityComeWithTheReference) {
    HWND title = WIDGCREATEDEVICETITLE(0, holder, 3, kReference, 6, 2);
    ASSERT_NE(title, 0);
    EXPECT_EQ(WIDGTITLEGETDEVICE(title), kReference);
    EXPECT_EQ(WIDGTITLEGETIPADDR(title), 0x0A010203u);
    EXPECT_EQ(HANDYSWAPLONG(WIDGTITLEGETIPADDR(title)), 0x0302010Au) << "swapped into wire order";
    // Room for the 32 characters a title keeps, and a NUL.
    char name[33];
    WIDGTITLEGETNAME(title, name, sizeof name);
    EXPECT_STREQ(name, "hub-7") << "the registry's name";
    devreg::Device known;
    known.id = known.ipv4 = 0x0402010A;
    known.reference = 13;
    const BYTE kKnownMac[6] = {0x00, 0x00, 0x81, 0x0A, 0x0B, 0x0C};
    memcpy(known.mac, kKnownMac, 6);
    ASSERT_TRUE(devreg::save(known));
    BYTE mac[6] = {};
    // This title is created after the second device is saved, so the address must come from the
    // registry and not from WIDGTITLESETMAC.
    WIDGTITLEGETMAC(WIDGCREATEDEVICETITLE(0, holder, 5, 13, 6, 80), mac);
    EXPECT_EQ(memcmp(mac, kKnownMac, 6), 0) << "a physical address the platform knows";
    char community[32];
    // The filler makes sure that the text found afterwards, and its NUL, were written by the call.
    memset(community, 'x', sizeof community);
    WIDGGETCOMMUNITY(kReference, community);
    EXPECT_STREQ(community, "public");
    WIDGGETCOMMUNITY(99, community);
    EXPECT_STREQ(community, "") << "a reference the registry lacks";
    // A reference without a device still gives a window, with an address of 0.
    HWND unknown = WIDGCREATEDEVICETITLE(0, holder, 4, 99, 6, 40);
    ASSERT_NE(unknown, 0);
    EXPECT_EQ(WIDGTITLEGETIPADDR(unknown), 0u);
    EXPECT_EQ(WIDGTITLEWIDTH(), 228);
    RECT r;
    GetWindowRect(title, &r);
    EXPECT_EQ(r.right - r.left, WIDGTITLEWIDTH());
}

TEST_F(DeviceTitleTest, TextsAreKeptTo32CharactersAndCopiedWithinTheCallersSize) {
    HWND title = WIDGCREATEDEVICETITLE(0, holder, 3, kReference, 6, 2);
    const char kLong[] = "A device name far longer than thirty-two characters";
    WIDGTITLESETNAME(title, kLong);
    WIDGTITLESETTYPE(title, "DUNR chassis hub with a long type text");
    struct Case {
        int size;
        size_t nameLength;
    };
    // The sizes cover a full name (32 characters and a NUL), a cut one (20 and a NUL) and a size
    // with room for the NUL alone. The 40-byte buffer keeps buffer[c.size] in range even for 33.
    for (const Case& c : {Case{33, 32}, Case{21, 20}, Case{1, 0}}) {
        char buffer[40];
        memset(buffer, 'x', sizeof buffer);
        WIDGTITLEGETNAME(title, buffer, c.size);
        EXPECT_EQ(strlen(buffer), c.nameLength) << c.size;
        EXPECT_EQ(strncmp(buffer, kLong, c.nameLength), 0);
        EXPECT_EQ(buffer[c.size], 'x') << "nothing past the size";
    }
    char type[20];
    EXPECT_TRUE(WIDGTITLEGETTYPE(title, type, sizeof type));
    // Nineteen characters and a NUL fill the 20 bytes.
    EXPECT_STREQ(type, "DUNR chassis hub wi");
    EXPECT_EQ(HANDYSTRNCMP(type, "DUNR", 4), 0);
    EXPECT_FALSE(WIDGTITLEGETTYPE(0, type, sizeof type));
    // The buffer still held the text of the call before, so an empty string shows that the failing
    // call cleared it.
    EXPECT_STREQ(type, "");

    BYTE mac[6];
    WIDGTITLEGETMAC(title, mac);
    EXPECT_TRUE(HANDYISEMPTYADDRESS(mac)) << "no address until the first reply sets one";
    const BYTE reply[6] = {0x00, 0x00, 0x81, 0x12, 0x34, 0x56};
    WIDGTITLESETMAC(title, reply);
    WIDGTITLEGETMAC(title, mac);
    EXPECT_EQ(memcmp(mac, reply, 6), 0);
}

TEST_F(DeviceTitleTest, BothFormsMatchTheirReferencePictures) {
    HWND title = WIDGCREATEDEVICETITLE(0, holder, 3, kReference, 6, 4);
    WIDGTITLESETNAME(title, "Engineering hub");
    WIDGTITLESETTYPE(title, "DUNR");
    WIDGTITLESETSHORTTEXT(title, "v2.10abcXYZ");  // eight bytes of a reply
    WIDGTITLESETFLAG(title, 0);
    HWND alt = WIDGCREATEDEVICETITLEALT(0, holder, 4, kReference, 6, 42);
    WIDGTITLESETTYPE(alt, "BRIDGE");
    // Pending paint messages have to be handled before the picture is taken.
    wintest::pumpUntilIdle();
    std::string ref = std::string(std::getenv("HUBDESK_SOURCE_DIR")) + "/platform/widglib/tests/reference";
    EXPECT_TRUE(wintest::matchesReference(holder, ref, "device_title"));
}

TEST_F(DeviceTitleTest, RenameTellsTheHolderAndKeepsTheNewName) {
    HWND title = WIDGCREATEDEVICETITLE(0, holder, 3, kReference, 6, 2);
    WIDGTITLESETNAME(title, "hub-7");
    std::string offered;
    // The steps are queued before the double-click because the rename box is modal. The first
    // reads the offered name before typing over it; the second presses OK.
    dialogsteps::whenIdle({[&](HWND box) {
                               offered = wintest::childText(box, dialogsteps::kEditField);
                               dialogsteps::type("core-hub")(box);
                           },
                           dialogsteps::press(IDOK)});
    PostMessage(title, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(30, 8));
    wintest::pumpUntilIdle();
    EXPECT_EQ(offered, "hub-7");
    ASSERT_EQ(notices().size(), 1u);
    // The notice carries the control id given at creation, 3, in wParam and the title's handle in
    // the low word of lParam.
    EXPECT_EQ(notices()[0].first, 3);
    EXPECT_EQ(static_cast<HWND>(LOWORD(notices()[0].second)), title);
    char name[33];
    WIDGTITLEGETNAME(title, name, sizeof name);
    EXPECT_STREQ(name, "core-hub");
}

}  // namespace
