// The library's layout reader: templates of this test program's own
// (tests/layouts.rc) and the library's 1601 and 1608.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopmon.h"
#include "windows.h"
#include "wintest.h"

namespace {

using loopmon::CreateWindowFromLayout;

// What the probe controls were created with.
struct Made {
    // A std::string cannot tell a null pointer from an empty text, so the difference is kept here.
    bool nullText;
    std::string text;
};
// Records stand in creation order: the window built from the layout first, then its probe
// controls.
std::vector<Made> g_made;
int g_destroyed = 0;

// Serves both the parent class and the probe class, so comparing the number of records with
// g_destroyed shows whether everything created was also destroyed.
LRESULT CALLBACK probeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        g_made.push_back({cs->lpszName == nullptr, cs->lpszName ? cs->lpszName : ""});
    }
    if (msg == WM_DESTROY)
        ++g_destroyed;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Each test starts with empty records and an owner window, and its top-level windows are destroyed
// afterwards.
class LayoutReader : public ::testing::Test {
protected:
    void SetUp() override {
        g_made.clear();
        g_destroyed = 0;
        self = GetModuleHandle(nullptr);
        for (const char* name : {"layoutprobe", "layoutwindow"}) {
            WNDCLASS wc{};
            wc.lpfnWndProc = probeProc;
            wc.hInstance = self;
            wc.lpszClassName = name;
            // Classes stay registered from one test to the next, so registration happens only the
            // first time. When the lookup succeeds it fills wc, which is then no longer needed.
            if (!GetClassInfo(self, name, &wc))
                ASSERT_TRUE(RegisterClass(&wc));
        }
        owner = CreateWindow("layoutwindow", "owner", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, self, nullptr);
        // The owner has the probe procedure too and has just added a record. Without this second
        // clear, g_made[0] would be the owner instead of the window under test.
        g_made.clear();
    }
    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
    // Expects exactly one box, so a test with several cases has to clear the boxes before each
    // one. The style is compared whole, icon included.
    void expectBox(const char* text) {
        ASSERT_EQ(wintest::boxes().size(), 1u);
        const auto& box = wintest::boxes()[0];
        EXPECT_EQ(box.text, text);
        EXPECT_FALSE(box.hasCaption);
        EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_ICONHAND));
    }
    wintest::Session session;
    HINSTANCE self = 0;
    HWND owner = 0;
};

// From offset 1 the bytes 34 12 read as 0x1234, and 34 12 78 56 as 0x56781234. Offset 2 takes 12
// 78 56 AA. One of the two offsets is odd wherever the array lies.
TEST(LayoutWords, ReadLowByteFirstAtAnyAddress) {
    const uint8_t bytes[] = {0xFF, 0x34, 0x12, 0x78, 0x56, 0xAA};
    EXPECT_EQ(loopmon::ReadUnalignedWord(bytes + 1), 0x1234);
    EXPECT_EQ(loopmon::ReadUnalignedLong(bytes + 1), 0x56781234u);
    EXPECT_EQ(loopmon::ReadUnalignedLong(bytes + 2), 0xAA567812u);
}

TEST_F(LayoutReader, BuildsAHiddenPopupWithEveryControlOnOddOffsets) {
    HWND w = CreateWindowFromLayout(owner, self, 11, 22, 2001, "layoutwindow");
    ASSERT_TRUE(w);
    EXPECT_TRUE(wintest::boxes().empty());
    EXPECT_FALSE(wintest::visible(w));
    EXPECT_EQ(wintest::text(w), "Even");
    // This is WS_POPUP, WS_CAPTION and WS_SYSMENU. WS_VISIBLE is absent, so the caller has to show
    // the window itself.
    EXPECT_EQ(wintest::style(w), 0x80C80000u);
    EXPECT_EQ(GetWindow(w, GW_OWNER), owner);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 11);
    EXPECT_EQ(r.top, 22);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 150);
    std::vector<HWND> kids = wintest::children(w);
    ASSERT_EQ(kids.size(), 3u);
    // The second row covers the edges of the 16-bit fields: id 65535 must not be lost to sign
    // extension, while x must come out as -3. Its y of 300 puts it below the window's own height,
    // and it must still be created.
    const struct {
        int id;
        DWORD style;
        int x, y, cx, cy;
    } expected[] = {{201, 0x40000001, 7, 9, 101, 17}, {65535, 0x40800002, -3, 300, 60, 14}, {203, 0x40010000, 200, 100, 60, 21}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        HWND c = wintest::child(w, e.id);
        ASSERT_TRUE(c);
        // WS_VISIBLE is masked out, so the comparison covers the remaining style bits only.
        EXPECT_EQ(wintest::style(c) & ~WS_VISIBLE, e.style);
        RECT cr;
        GetWindowRect(c, &cr);
        POINT origin{0, 0};
        // GetWindowRect answers in screen coordinates. Subtracting the client area's origin leaves
        // the position the layout gives, whatever the caption and border measure.
        ClientToScreen(w, &origin);
        EXPECT_EQ(cr.left - origin.x, e.x);
        EXPECT_EQ(cr.top - origin.y, e.y);
        EXPECT_EQ(cr.right - cr.left, e.cx);
        EXPECT_EQ(cr.bottom - cr.top, e.cy);
    }
    EXPECT_EQ(wintest::text(wintest::child(w, 203)), "Press");
    // The empty text is no text at all.
    ASSERT_EQ(g_made.size(), 3u);  // the window and its two probes
    EXPECT_FALSE(g_made[1].nullText);
    EXPECT_EQ(g_made[1].text, "First");
    EXPECT_TRUE(g_made[2].nullText);
}

TEST_F(LayoutReader, ACountOfZeroGivesAnEmptyWindow) {
    HWND w = CreateWindowFromLayout(owner, self, 0, 0, 2002, "layoutwindow");
    // No controls is a valid layout, so it must give a window with its caption and size and not a
    // refusal.
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "Empty");
    EXPECT_TRUE(wintest::children(w).empty());
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 80);
}

// What cannot be built leaves one box and nothing behind.
TEST_F(LayoutReader, RefusesWhatCannotBeBuilt) {
    // The box text tells the stages apart: a failure of the window or its template names the
    // window, and only a refused control gives the child message.
    const struct {
        const char* what;
        HINSTANCE instance;
        WORD number;
        const char* cls;
        const char* box;
    } cases[] = {
        {"number 0", self, 0, "layoutwindow", "Cannot Create ipAddress Window"},
        {"instance 0", 0, 2001, "layoutwindow", "Cannot Create ipAddress Window"},
        {"no such template", self, 2999, "layoutwindow", "Cannot Create ipAddress Window"},
        {"a class the system refuses", self, 2001, "nosuchwindowclass", "Cannot Create ipAddress Window"},
        {"more controls counted than held", self, 2003, "layoutwindow", "Cannot Create ipAddress Window"},
        {"a caption past the end", self, 2005, "layoutwindow", "Cannot Create ipAddress Window"},
        {"a child the system refuses", self, 2004, "layoutwindow", "Cannot Create Child Windows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wintest::clearBoxes();
        g_made.clear();
        g_destroyed = 0;
        // Counted anew for each case and with the owner included, so an equal number afterwards
        // means the refused window is gone.
        size_t before = wintest::topLevelWindows().size();
        EXPECT_EQ(CreateWindowFromLayout(owner, c.instance, 0, 0, c.number, c.cls), HWND(0));
        expectBox(c.box);
        EXPECT_EQ(wintest::topLevelWindows().size(), before);
        // Whatever was made is gone again; the records after a refused
        // child are not read.
        EXPECT_EQ(g_destroyed, static_cast<int>(g_made.size()));
        for (const Made& m : g_made)
            EXPECT_NE(m.text, "never");
    }
}

// The library's own layouts.
TEST_F(LayoutReader, TheLibrarysNetworkInformationAndRingPortLayouts) {
    HINSTANCE library = LoadLibrary("LOOPMON.DLL");
    // LoadLibrary reports failure as a value below 32, so a test against zero would not be enough.
    ASSERT_GE(static_cast<unsigned>(library), 32u);
    // Control ids run without gaps from firstId: 17 controls give 200 to 216, and 15 give 200 to
    // 214.
    const struct {
        WORD number;
        const char* cls;
        const char* caption;
        int width, height, controls;
        int firstId;
    } layouts[] = {{1601, "Loopmon_DeviceInfo", "Network Information", 230, 254, 17, 200},
                   {1608, "Loopmon_TRRingPortStatus", "Ring Port Status", 240, 286, 15, 200}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.number);
        HWND w = CreateWindowFromLayout(owner, library, 5, 5, l.number, l.cls);
        ASSERT_TRUE(w);
        EXPECT_EQ(wintest::text(w), l.caption);
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r.right - r.left, l.width);
        EXPECT_EQ(r.bottom - r.top, l.height);
        EXPECT_EQ(static_cast<int>(wintest::children(w).size()), l.controls);
        for (int id = l.firstId; id < l.firstId + l.controls; ++id)
            EXPECT_TRUE(wintest::child(w, id)) << id;
        // The windows use classes from the library, so they must be gone before FreeLibrary below.
        DestroyWindow(w);
    }
    EXPECT_TRUE(wintest::boxes().empty());
    FreeLibrary(library);
}

}  // namespace
