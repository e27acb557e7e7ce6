/*
 * Builds windows from templates in the resources and compares what came out with expected values.
 * The TemplateTest constructor registers two control classes and one host class, whose procedures
 * note in created() and hostMessages() what arrives with WM_CREATE; the tests read those lists
 * after the build call returns. Both lists outlive a single test, so the constructor empties them.
 * The failure test also compares the counts of top-level windows and global blocks with those
 * taken at its start. The last test reads strings from a named module and needs only the plain
 * HandyTest fixture.
 */
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "resources/templates_ids.h"

namespace {

using handytest::HandyTest;

// What the controls were created with, as their class saw it.
struct Created {
    std::string className;
    // Keeps a null window name apart from an empty one, as text is "" for both.
    bool hasText;
    std::string text;
    DWORD style;
    // Relative to the parent's client area, with right and bottom worked out as position plus
    // size.
    RECT rect;
    WORD id;
};

// A window procedure gets no pointer to the fixture, so the record lives in a function-local
// static that both sides can reach.
std::vector<Created>& created() {
    static std::vector<Created> c;
    return c;
}

std::vector<UINT>& hostMessages() {
    static std::vector<UINT> m;
    return m;
}

LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        // The strings behind these pointers are only sure to exist while WM_CREATE is handled, so
        // the record takes copies.
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        created().push_back(Created{cs->lpszClass, cs->lpszName != nullptr,
                                    cs->lpszName ? cs->lpszName : "", static_cast<DWORD>(cs->style),
                                    RECT{cs->x, cs->y, cs->x + cs->cx, cs->y + cs->cy},
                                    static_cast<WORD>(GetDlgCtrlID(hwnd))});
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        hostMessages().push_back(msg);
        // Children come after the caller's own WM_CREATE.
        EXPECT_EQ(GetWindow(hwnd, GW_CHILD), 0);
        // Marks word 0 of the class's extra bytes. The first test reads it back to prove that this
        // class was used and that nothing later in the build overwrote the word.
        SetWindowWord(hwnd, 0, 0x1234);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class TemplateTest : public HandyTest {
protected:
    TemplateTest() {
        created().clear();
        hostMessages().clear();
        for (const char* name : {"tpllabel", "tplbutton"}) {
            WNDCLASS wc{};
            // No hInstance is set for the control classes; CS_GLOBALCLASS makes them available
            // whatever instance a window is created with.
            wc.style = CS_GLOBALCLASS;
            wc.lpfnWndProc = controlProc;
            wc.lpszClassName = name;
            RegisterClass(&wc);
        }
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = hostProc;
        wc.cbWndExtra = 14;
        wc.hInstance = self();
        wc.lpszClassName = "ORLNSumStats";
        RegisterClass(&wc);
    }
    static HINSTANCE self() { return GetModuleHandle(nullptr); }
    // Fixes the position at 30, 40 and passes no module name, so the lookup by file name stays out
    // of the tests that use it. It returns the new window, or 0 on failure.
    HWND build(WORD id, DWORD style = 0) {
        return HANDYCREATEFROMTEMPLATE(0, self(), 30, 40, id, style, "ORLNSumStats", nullptr);
    }
};

TEST_F(TemplateTest, BuildsTheWindowAndEveryControlByteForByte) {
    HWND w = build(IDT_SUMMARY);
    ASSERT_NE(w, 0);
    EXPECT_EQ(hostMessages(), std::vector<UINT>{WM_CREATE});
    EXPECT_EQ(GetWindowWord(w, 0), 0x1234) << "the caller's class and extra bytes";
    EXPECT_EQ(wintest::text(w), "ORLN Summary Statistics");
    EXPECT_FALSE(IsWindowVisible(w));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    // The size has to come from the template, because build() passes only a position.
    EXPECT_EQ(r.right - r.left, 299);
    EXPECT_EQ(r.bottom - r.top, 270);
    // 0x80C80000 is WS_POPUP, WS_CAPTION and WS_SYSMENU, the frame used when the style argument is
    // 0. The low word is masked out here and has a test of its own.
    EXPECT_EQ(wintest::style(w) & 0xFFFF0000u, 0x80C80000u);

    struct Expected {
        const char* className;
        bool hasText;
        const char* text;
        DWORD style;
        RECT rect;
        WORD id;
    };
    // Rows stand in creation order, since created() is compared index by index. Edges are
    // absolute: {4, 5, 104, 17} is a control at 4, 5 that is 100 wide and 12 high. The first row
    // has no text at all, the second a single blank. 0x40000000 is WS_CHILD, and 0x48000000 adds
    // WS_DISABLED. The id 65535 checks that ids stay unsigned 16-bit values.
    static const Expected kControls[] = {
        {"tpllabel", false, "", 0x40000000, {4, 5, 104, 17}, 201},
        {"tpllabel", true, " ", 0x40800001, {-3, 20, 57, 34}, 202},
        {"tplbutton", true, "Help", 0x48000000, {200, 230, 240, 250}, 221},
        {"tpllabel", true, "Line one\r\nLine two", 0x40800002, {10, 40, 130, 70}, 65535},
    };
    // This must stop the test on a mismatch, because the loop below indexes created() by the
    // length of the table.
    ASSERT_EQ(created().size(), std::size(kControls)) << "the count decides, padding is not read";
    for (size_t i = 0; i < std::size(kControls); ++i) {
        const Expected& e = kControls[i];
        const Created& c = created()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.className, e.className);
        EXPECT_EQ(c.hasText, e.hasText);
        EXPECT_EQ(c.text, e.text);
        EXPECT_EQ(c.style, e.style);
        EXPECT_EQ(c.rect.left, e.rect.left);
        EXPECT_EQ(c.rect.top, e.rect.top);
        EXPECT_EQ(c.rect.right, e.rect.right);
        EXPECT_EQ(c.rect.bottom, e.rect.bottom);
        EXPECT_EQ(c.id, e.id);
        HWND control = GetDlgItem(w, e.id);
        ASSERT_NE(control, 0);
        EXPECT_EQ(GetParent(control), w);
        // False for any child of a hidden window; that the control itself lacks WS_VISIBLE shows
        // in the style compared above.
        EXPECT_FALSE(IsWindowVisible(control));
    }
}

TEST_F(TemplateTest, StyleArgumentKeepsItsLowWordAndExplicitFramesPassUnchanged) {
    struct Case {
        DWORD style;
        DWORD expected;
    };
    // 0, 1 and 2 have an empty high word, so the default frame is put in and the low word kept: 1
    // gives 0x80C80001. A high word that is set replaces the default, as 0x00CF0000 does.
    // 0x10CF0000 also carries WS_VISIBLE, which is dropped, so the window still starts hidden.
    static const Case kCases[] = {
        {0, 0x80C80000},         {1, 0x80C80001},          {2, 0x80C80002},
        {0x80C80000, 0x80C80000}, {0x00CF0000, 0x00CF0000}, {0x10CF0000, 0x00CF0000},
    };
    for (const Case& c : kCases) {
        HWND w = build(IDT_SUMMARY, c.style);
        ASSERT_NE(w, 0);
        // Windows adds WS_CLIPSIBLINGS to top-level windows by itself, so that bit is left out of
        // the comparison.
        EXPECT_EQ(wintest::style(w) & ~static_cast<DWORD>(WS_CLIPSIBLINGS), c.expected)
            << std::hex << c.style;
        EXPECT_EQ(LOWORD(GetWindowLong(w, GWL_STYLE)), LOWORD(c.expected));
        DestroyWindow(w);
    }
}

// Having no controls counts as success: the window exists, has its caption and simply has no
// children.
TEST_F(TemplateTest, EmptyTemplateGivesAnEmptyWindow) {
    HWND w = build(IDT_EMPTY);
    ASSERT_NE(w, 0);
    EXPECT_EQ(wintest::text(w), "Empty");
    EXPECT_TRUE(wintest::children(w).empty());
}

TEST_F(TemplateTest, FailuresGiveZeroAndLeaveNoWindowBehind) {
    // Both counts are taken before the first attempt, so the comparison at the end covers all the
    // failures together.
    size_t windows = wintest::topLevelWindows().size();
    size_t blocks = hubwin::liveGlobalBlocks();
    EXPECT_EQ(build(0), 0);
    EXPECT_EQ(build(1499), 0);  // no such template
    EXPECT_EQ(build(IDT_SHORT), 0);
    EXPECT_TRUE(created().empty()) << "a template that ends early builds nothing";
    // This build fails halfway, when one control already exists, so the host window has to be
    // destroyed again. created() is not cleared between the calls; a size of 1 therefore also
    // confirms that the earlier attempts made no control.
    EXPECT_EQ(build(IDT_BADCLASS), 0);
    EXPECT_EQ(created().size(), 1u) << "the first control was made, then the build undone";
    EXPECT_EQ(HANDYCREATEFROMTEMPLATE(0, self(), 0, 0, IDT_SUMMARY, 0, "NoSuchClass", nullptr), 0);
    // With instance 0 and no file name there is no module to take the template from.
    EXPECT_EQ(HANDYCREATEFROMTEMPLATE(0, 0, 0, 0, IDT_SUMMARY, 0, "ORLNSumStats", nullptr), 0);
    EXPECT_EQ(wintest::topLevelWindows().size(), windows);
    EXPECT_EQ(hubwin::liveGlobalBlocks(), blocks) << "every loaded resource released";
}

TEST_F(TemplateTest, FileNameFindsTheLoadedModuleWhenTheInstanceLacksTheTemplate) {
    HINSTANCE module = LoadLibrary("handytestmod.dll");
    // LoadLibrary reports errors as values below 32, so a test against 0 would miss them.
    ASSERT_GE(module, 32);
    for (HINSTANCE instance : {HINSTANCE(0), self()}) {
        // Neither instance has template 1420, so the file name has to lead to the module. That
        // works while the test itself keeps the module loaded, up to FreeLibrary below.
        HWND w = HANDYCREATEFROMTEMPLATE(0, instance, 0, 0, 1420, 0, "ORLNSumStats", "handytestmod.dll");
        ASSERT_NE(w, 0);
        EXPECT_EQ(wintest::text(w), "Device Frame Sizes");
        EXPECT_EQ(wintest::childText(w, 7), "from the module");
        DestroyWindow(w);
    }
    FreeLibrary(module);
    EXPECT_EQ(HANDYCREATEFROMTEMPLATE(0, 0, 0, 0, 1420, 0, "ORLNSumStats", "handytestmod.dll"), 0)
        << "a module that is not loaded is not loaded for it";
}

TEST_F(HandyTest, ModuleStringsComeFromTheNamedLibrary) {
    char buffer[100];
    EXPECT_EQ(HANDYLOADMODULESTRING("handytestmod.dll", 0x12, buffer, sizeof buffer), 28);
    EXPECT_STREQ(buffer, "Dual Token Ring Media Module");
    // Five bytes hold four characters and the NUL, and the answer counts the characters copied,
    // not the full length of 28. The name in capitals shows that case does not matter.
    char small[5];
    EXPECT_EQ(HANDYLOADMODULESTRING("HANDYTESTMOD.DLL", 0x12, small, sizeof small), 4);
    EXPECT_STREQ(small, "Dual");
    // String numbers are 16 bits: a 32-bit code reads the string of its low word.
    EXPECT_EQ(HANDYLOADMODULESTRING("handytestmod.dll", 0x10012, buffer, sizeof buffer), 28);
    EXPECT_STREQ(buffer, "Dual Token Ring Media Module");
    // The buffer still holds the previous text, so reading "" afterwards proves that a string that
    // is not found empties it.
    EXPECT_EQ(HANDYLOADMODULESTRING("handytestmod.dll", 99, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(HANDYLOADMODULESTRING("nosuchmodule.dll", 7, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
