// The harness's check for texts wider than their controls: a caption or a
// line is reported from the first pixel it lacks, measured as the control
// draws it, and only where the control cannot show it some other way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hubwin.h"
#include "snapshot_expect.h"
#include "windows.h"
#include "wintest.h"

namespace {

HWND holder() {
    static bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = "TextFitHolder";
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    HWND w = CreateWindow("TextFitHolder", "Holder", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0,
                          nullptr);
    return w;
}

// The width the system font gives `text` on a control.
int extentOf(const std::string& text) {
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE s{};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &s);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return s.cx;
}

HWND control(HWND parent, const char* cls, const char* text, DWORD style, int width, int height) {
    static int id = 100;
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 5, 5, width, height, parent, (HMENU)(++id), 0,
                        nullptr);
}

std::vector<std::string> clippedTexts(HWND w) {
    std::vector<std::string> out;
    for (const hubwin::OverflowingText& t : hubwin::overflowingTexts(w)) out.push_back(t.className + ":" + t.text);
    return out;
}

TEST(TextFit, EachKindOfControlIsReportedFromThePixelItLacks) {
    wintest::Session session;
    const std::string caption = "Alarms/Events";
    const int need = extentOf(caption);
    struct Case {
        const char* cls;
        DWORD style;
        int widthBeyondText;  // what the control's drawing takes besides the text
        int height;
    } const cases[] = {
        {"button", BS_PUSHBUTTON, 2 * 1 + 6, 21},     // frame and bevel
        {"button", BS_DEFPUSHBUTTON, 2 * 2 + 6, 21},  // a thicker frame
        {"button", BS_AUTOCHECKBOX, 13 + 4, 20},      // the box and its gap
        {"button", BS_AUTORADIOBUTTON, 13 + 4, 20},
        {"button", BS_GROUPBOX, 11, 40},              // the frame's corner before the caption
        {"static", SS_LEFT, 0, 20},
        {"static", SS_CENTER, 0, 20},
        {"static", SS_SIMPLE, 0, 20},
        {"static", SS_LEFTNOWORDWRAP, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " style " + std::to_string(c.style));
        HWND w = holder();
        HWND fits = control(w, c.cls, caption.c_str(), c.style, need + c.widthBeyondText, c.height);
        EXPECT_TRUE(clippedTexts(w).empty());
        EXPECT_TRUE(wintest::textsFit(w));
        SetWindowPos(fits, 0, 0, 0, need + c.widthBeyondText - 1, c.height, SWP_NOMOVE | SWP_NOZORDER);
        const auto found = hubwin::overflowingTexts(w);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].control, fits);
        EXPECT_EQ(found[0].text, caption);
        EXPECT_EQ(found[0].width, need);
        EXPECT_EQ(found[0].roomWidth, need - 1);
        EXPECT_FALSE(wintest::textsFit(w));
        {
            const wintest::ClippedTextAllowed allowed(caption, "the test's own narrow control");
            EXPECT_TRUE(wintest::textsFit(w));
        }
        EXPECT_FALSE(wintest::textsFit(w)) << "the allowance ends with its scope";
        ShowWindow(fits, SW_HIDE);
        EXPECT_TRUE(clippedTexts(w).empty()) << "a hidden control shows nothing clipped";
        DestroyWindow(w);
    }
}

TEST(TextFit, AWrappedStaticIsClippedWhenItsLinesAreTallerThanTheControl) {
    wintest::Session session;
    HWND w = holder();
    TEXTMETRIC tm{};
    HDC dc = GetDC(0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    GetTextMetrics(dc, &tm);
    ReleaseDC(0, dc);
    const std::string text = "Alarms Events";
    // Two lines in a control one word wide: room for both, then one.
    HWND label = control(w, "static", text.c_str(), SS_LEFT, extentOf("Alarms") + 2, 2 * tm.tmHeight);
    EXPECT_TRUE(clippedTexts(w).empty());
    SetWindowPos(label, 0, 0, 0, extentOf("Alarms") + 2, 2 * tm.tmHeight - 1, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(clippedTexts(w), std::vector<std::string>{"static:" + text});
}

TEST(TextFit, AListLineIsClippedOnlyWhereTheListCannotScrollSideways) {
    wintest::Session session;
    HWND w = holder();
    const std::string line = "etherStatsPkts1024to1518Octets";
    const int need = extentOf(line);
    HWND plain = control(w, "listbox", "", WS_BORDER, need + 2 + 2, 100);  // the border and the margin
    HWND scrolls = control(w, "listbox", "", WS_BORDER | WS_HSCROLL, need, 100);
    HWND tabbed = control(w, "listbox", "", WS_BORDER | LBS_USETABSTOPS, need + 2 + 2, 100);
    for (HWND l : {plain, scrolls, tabbed}) {
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("short"));
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    EXPECT_TRUE(clippedTexts(w).empty());
    // A tab stop further along pushes the tabbed line past the edge.
    SendMessage(tabbed, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("a\t" + line).c_str()));
    SetWindowPos(plain, 0, 0, 0, need + 3, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(clippedTexts(w), (std::vector<std::string>{"listbox:" + line, "listbox:a\t" + line}));
}

}  // namespace
