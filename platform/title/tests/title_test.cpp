// The banners against the engines' loopback agent.
#include "devreg.h"
#include "testagent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mibnames.h"
#include "pollkit.h"
#include "snapshot_expect.h"
#include "title.h"
#include "widglib.h"

namespace {

using namespace enginetest;

const char kSysName[] = "1.3.6.1.2.1.1.5";

// Joins the arcs with dots, or gives an empty string when the name does not resolve.
std::string oidOf(const char* name) {
    hubsnmp::MibObject o;
    if (!hubsnmp::resolveName(name, o)) return "";
    std::string text;
    for (uint32_t arc : o.oid) text += (text.empty() ? "" : ".") + std::to_string(arc);
    return text;
}

struct Notice {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Static because the window procedure has no access to the fixture. The fixture's constructor
// empties it, so one test does not see another's notices.
std::vector<Notice>& notices() {
    static std::vector<Notice> n;
    return n;
}

// Run by the holder when it gets kRunStep: a step taken inside a modal loop
// without waiting for the loop to run dry (the engines' sockets keep it
// waiting on real time).
constexpr UINT kRunStep = WM_USER + 1;
std::function<void()>& step() {
    static std::function<void()> s;
    return s;
}

LRESULT CALLBACK holderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // An empty std::function throws when called, hence the check first.
    if (msg == kRunStep && step()) step()();
    if (msg == WIDGNAMECHANGED) notices().push_back(Notice{msg, wParam, lParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Members are initialised in the order they are declared, so the session and the agent exist
// before the objects and columns that follow. Moving a declaration changes that order.
class TitleTest : public ::testing::Test {
protected:
    TitleTest()
        : sysName(CFOID(kSysName), MO_READWRITE, CFSTRING("hub-7")),
          sysUpTime(CFOID("1.3.6.1.2.1.1.3"), MO_READONLY, CFTIMETICKS(123456u)),
          boardOid([this] {
              // Done inside this initialiser because the agent must already have its port, and the
              // environment must be set before the first name is resolved.
              useTestEnvironment(agent.port());
              return oidOf("boardName");
          }()),
          portOid(oidOf("commonP.portName")),
          boardName(boardOid.c_str()),
          portName(portOid.c_str()) {
        EXPECT_FALSE(boardOid.empty());
        // Rows are keyed by the index the banner asks for: {3} is board 3 and {3, 5} is port 5 on
        // it.
        boardName.rows[{3}] = CFTV(CFSTRING("Engineering"));
        portName.rows[{3, 5}] = CFTV(CFSTRING("Lab uplink"));
        notices().clear();
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = holderProc;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "TitleHolder";
        RegisterClass(&wc);
        holder = CreateWindow("TitleHolder", "Status", WS_POPUP | WS_VISIBLE, 0, 0, 240, 60, 0, 0,
                              0, nullptr);
    }
    std::string name(HWND banner, int size = 21) {
        // The junk text would show up in a comparison if the getter left the buffer alone. The
        // default size of 21 holds the 20-character limit and a NUL.
        char buffer[64] = "junk";
        TITLEGETNAME(banner, buffer, size);
        return buffer;
    }
    const uint32_t agentIp = loopback();  // 127.0.0.1, network order in memory
    wintest::Session session;
    Agent agent;
    MO_STRING sysName;
    MO_TIMETICKS sysUpTime;
    std::string boardOid, portOid;
    Column boardName, portName;
    HWND holder = 0;
};

TEST_F(TitleTest, DeviceBannerReadsTheNameOnceAndKeepsAddressAndCommunity) {
    HWND banner = TITLECREATEDEVICE(1, holder, -1, 6, 2, 100, &agentIp, 0, "public", "sysName");
    ASSERT_NE(banner, 0);
    // No messages have been pumped yet, so no answer can have been stored.
    EXPECT_EQ(name(banner), "127.0.0.1") << "the address shows until the agent answers";
    wintest::pumpUntilIdle();
    EXPECT_EQ(name(banner), "hub-7");
    EXPECT_EQ(name(banner, 4), "hub");
    uint8_t address[10];
    // The fill proves that the six zero bytes of an unknown physical address are really written.
    memset(address, 0xAA, sizeof address);
    TITLEGETADDRESS(banner, address);
    const uint8_t expected[10] = {0, 0, 0, 0, 0, 0, 127, 0, 0, 1};
    EXPECT_EQ(memcmp(address, expected, 10), 0);
    char community[32];
    TITLEGETCOMMUNITY(banner, community);
    EXPECT_STREQ(community, "public");
    // The link was given as -1, and its low word is what the banner keeps.
    EXPECT_EQ(TITLEGETWORD(banner), 0xFFFF);
    // A device the platform knows brings its physical address.
    devreg::Device known;
    known.id = known.ipv4 = agentIp;
    const uint8_t kMac[6] = {0x00, 0x00, 0x81, 0x12, 0x34, 0x56};
    memcpy(known.mac, kMac, 6);
    known.communities[2] = "public";
    // The registry is consulted at creation, so the saved device shows in a new banner and not in
    // the first one.
    ASSERT_TRUE(devreg::save(known));
    TITLEGETADDRESS(TITLECREATEDEVICE(1, holder, 0, 6, 40, 101, &agentIp, 0, "public", "sysName"), address);
    EXPECT_EQ(memcmp(address, kMac, 6), 0);
    EXPECT_EQ(memcmp(address + 6, expected + 6, 4), 0);
    RECT r;
    GetWindowRect(banner, &r);
    EXPECT_EQ(r.right - r.left, 210) << "it leaves room for the labels at x 220";
    EXPECT_EQ(r.bottom - r.top, 34);
    // Read once: a changed name on the agent does not show by itself.
    sysName.MO_SET(CFTV(CFSTRING("renamed elsewhere")));
    // Long past the two-second reread, which runs after a rename and not by itself.
    wintest::advance(60000);
    EXPECT_EQ(name(banner), "hub-7");
}

TEST_F(TitleTest, PortBannerShowsDeviceBoardAndPortNames) {
    HWND banner = TITLECREATEPORT(1, holder, 0, 6, 4, 100, &agentIp, 0, "public", "sysName",
                                  "public", 3, "boardName", "public", 5, "commonP.portName");
    ASSERT_NE(banner, 0);
    wintest::pumpUntilIdle();
    RECT r;
    GetWindowRect(banner, &r);
    EXPECT_EQ(r.bottom - r.top, 50);
    std::string ref = std::string(std::getenv("HUBDESK_SOURCE_DIR")) + "/platform/title/tests/reference";
    EXPECT_TRUE(wintest::matchesReference(holder, ref, "port_banner"));
}

TEST_F(TitleTest, NameTheAgentCannotGiveLeavesTheAddress) {
    // The device object does not resolve, and the board column has no row for board 4.
    HWND banner = TITLECREATEBOARD(1, holder, 7, 6, 2, 100, &agentIp, 0, "public", "noSuchObjectName",
                                   "public", 4, "boardName");
    ASSERT_NE(banner, 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(name(banner), "127.0.0.1");
    EXPECT_EQ(TITLEGETWORD(banner), 7);
    EXPECT_EQ(TITLECREATEDEVICE(1, 0, 0, 0, 0, 1, &agentIp, 0, "public", "sysName"), 0)
        << "no parent, no banner";
}

TEST_F(TitleTest, ObjectThatIsANumberShowsAsOneAndIsNeverReadAsText) {
    // The object is a TimeTicks number, so the value message carries a 32-bit integer and the
    // banner shows its decimal digits.
    HWND banner = TITLECREATEDEVICE(1, holder, 0, 6, 2, 100, &agentIp, 0, "public", "sysUpTime");
    ASSERT_NE(banner, 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(name(banner), "123456");
}

TEST_F(TitleTest, RenameTellsTheHolderAndTheAgentsNameReturnsUnlessItWasSent) {
    HWND banner = TITLECREATEDEVICE(1, holder, 0, 6, 2, 100, &agentIp, 0, "public", "sysName");
    wintest::pumpUntilIdle();
    ASSERT_EQ(name(banner), "hub-7");
    std::string offered;
    // Runs inside the prompt's own message loop, while the double click is still being handled.
    step() = [&]() {
        HWND box = wintest::findTopLevel("#32770");
        ASSERT_NE(box, 0) << "the prompt is up";
        offered = wintest::childText(box, 101);
        SetDlgItemText(box, 101, "core-hub");
        // Posted, so this step returns before the box handles OK and closes.
        PostMessage(box, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(box, IDOK), BN_CLICKED));
    };
    // A third name, different from both "hub-7" and "core-hub", shows that the last check sees a
    // fresh read and not a restored old text.
    sysName.MO_SET(CFTV(CFSTRING("hub-7b")));  // what the agent will hold by then
    // y 8 lies in the device row, above the limit of 17. This message is queued ahead of the step,
    // so the prompt is open when its loop delivers the step to the holder.
    PostMessage(banner, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 8));
    PostMessage(holder, kRunStep, 0, 0);
    wintest::pumpUntilIdle();
    // The function holds references to this test's locals and must not outlive them.
    step() = nullptr;
    EXPECT_EQ(offered, "hub-7");
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0].wParam, 100);
    // The banner's handle travels in the low word of lParam.
    EXPECT_EQ(static_cast<HWND>(LOWORD(notices()[0].lParam)), banner);
    EXPECT_EQ(name(banner), "core-hub");
    // This holder sent nothing: two seconds on, the agent's name is back.
    wintest::advance(1999);
    // One millisecond short of the 2000 the timer waits, so the typed name still stands.
    EXPECT_EQ(name(banner), "core-hub");
    wintest::advance(1);
    EXPECT_EQ(name(banner), "hub-7b");
}

}  // namespace
