// The standard controls driven as a user and a program drive them: clicks,
// keys and their messages, with what the parent hears back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "hubwin.h"
#include "windows.h"
#include "wintest.h"

namespace {

// One WM_COMMAND as parentProc unpacks it: the whole wParam is the id, the low word of lParam is
// the control's handle and the high word is the notification code. Entries stand in gCommands in
// order of arrival, so an index tells a test which notification came first.
struct Command {
    WORD id;
    HWND control;
    WORD code;
};
std::vector<Command> gCommands;
// One WM_HSCROLL or WM_VSCROLL message. The packing differs from a command's: the code comes in
// wParam, and lParam holds the position low and the bar's handle high. msg is kept because it
// alone tells a vertical bar from a horizontal one.
struct Scroll {
    UINT msg;
    WORD code;
    WORD pos;
    HWND bar;
};
std::vector<Scroll> gScrolls;
// Counts the WM_MEASUREITEM messages, so a test can check that an owner-drawn list box asked
// exactly once.
int gMeasured = 0;
bool gHollowStatics = false;  // the parent answers statics the hollow brush

// Records what the controls send and answers it, leaving the rest to DefWindowProc. It writes to
// file-level variables because a window procedure has no access to the fixture.
LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CTLCOLOR:
        // The high word of lParam names the kind of control that asks, so buttons, edits and lists
        // keep their default colours even while the flag is set.
        if (!gHollowStatics || HIWORD(lParam) != CTLCOLOR_STATIC) return DefWindowProc(hwnd, msg, wParam, lParam);
        // wParam is the control's device context. A hollow brush alone is not enough: in opaque
        // mode the text output would still fill the cells behind the letters.
        SetBkMode(wParam, TRANSPARENT);
        return (LRESULT)GetStockObject(NULL_BRUSH);
    case WM_COMMAND:
        gCommands.push_back({wParam, LOWORD(lParam), HIWORD(lParam)});
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        gScrolls.push_back({msg, wParam, LOWORD(lParam), HIWORD(lParam)});
        return 0;
    case WM_MEASUREITEM:
        ++gMeasured;
        // The height goes back through the structure that lParam points to. The owner-drawn test
        // expects this same 20 from LB_GETITEMHEIGHT.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
        return TRUE;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Gives each test a visible 400 by 300 parent whose procedure logs notifications, and helpers that
// send mouse and key messages straight to a control. SendMessage returns only when the control has
// handled the message, so a test can check state and logs on the next line.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is static because the fixture is built anew for each test while the class is
        // registered once. It stays false when RegisterClass fails, so the next test tries again.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = parentProc;
            wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
            wc.lpszClassName = "ControlsParent";
            registered = RegisterClass(&wc) != 0;
        }
        // The logs are file-level and outlive a test, so they are emptied before the parent
        // exists; otherwise one test's notifications would count in the next.
        gCommands.clear();
        gScrolls.clear();
        gMeasured = 0;
        gHollowStatics = false;
        parent = CreateWindow("ControlsParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0,
                              0, 0, nullptr);
    }
    // Creates a visible child of parent. For a child window the menu argument carries the control
    // id, which is what later comes back as Command::id.
    HWND make(const char* cls, DWORD style, int id, const char* text = "", int w = 80, int h = 20,
              int x = 10, int y = 10) {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                            (HMENU)id, 0, nullptr);
    }
    // Presses and releases at one point in the control's client coordinates. The default (3, 3)
    // lies inside the 80 by 20 control that make creates by default.
    static void click(HWND c, int x = 3, int y = 3) {
        SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Sends characters only, with no key-down messages. The cast to unsigned char keeps a
    // character above 127 from being sign-extended in wParam.
    static void type(HWND c, const char* text) {
        for (const char* p = text; *p; ++p) SendMessage(c, WM_CHAR, (unsigned char)*p, 1);
    }
    // Reads at most 255 characters, as the buffer also holds the terminating zero; longer text
    // comes back cut.
    static std::string text(HWND c) {
        char buf[256];
        GetWindowText(c, buf, sizeof buf);
        return buf;
    }
    // As a member it is constructed before SetUp creates the first window and destroyed after the
    // test body has ended.
    wintest::Session session;
    HWND parent = 0;
};

TEST_F(Controls, ButtonKindsCheckAndNotifyAsTheirStyleSays) {
    // The check state expected after a first and a second click on a new button of this style.
    struct Case {
        DWORD style;
        int checkAfterClick;
        int checkAfterSecond;
    };
    // The plain styles stay at 0 because the program must set their check itself; the AUTO styles
    // change it on their own. An auto check box goes 0, 1, 0, an auto radio button stays at 1 once
    // set, and a three-state one goes 0, 1, 2.
    static const Case cases[] = {
        {BS_PUSHBUTTON, 0, 0},       {BS_DEFPUSHBUTTON, 0, 0}, {BS_CHECKBOX, 0, 0},
        {BS_AUTOCHECKBOX, 1, 0},     {BS_RADIOBUTTON, 0, 0},   {BS_AUTORADIOBUTTON, 1, 1},
        {BS_AUTO3STATE, 1, 2},
    };
    int id = 100;
    for (const Case& c : cases) {
        // Each case counts from zero, since the size check below expects just the two clicks of
        // this button.
        gCommands.clear();
        HWND b = make("button", c.style, ++id, "Button");
        click(b);
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checkAfterClick) << c.style;
        click(b);
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checkAfterSecond) << c.style;
        ASSERT_EQ(gCommands.size(), 2u) << c.style;
        EXPECT_EQ(gCommands[0].id, id);
        EXPECT_EQ(gCommands[0].control, b);
        EXPECT_EQ(gCommands[0].code, BN_CLICKED);
        // A release outside the button is no click.
        SendMessage(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        // The button is 80 wide, so x = 500 is far outside it. The count must stay at the two
        // earlier clicks.
        SendMessage(b, WM_LBUTTONUP, 0, MAKELPARAM(500, 3));
        EXPECT_EQ(gCommands.size(), 2u) << c.style;
        DestroyWindow(b);
    }
    // A disabled button is silent; the space bar clicks an enabled one.
    HWND off = make("button", BS_PUSHBUTTON | WS_DISABLED, 7, "Off");
    // The last case of the loop left its two commands in the log, and the check for silence needs
    // it empty.
    gCommands.clear();
    click(off);
    EXPECT_TRUE(gCommands.empty());
    EnableWindow(off, TRUE);
    // The click needs the whole keystroke: the test sends press and release and expects a single
    // command from the pair.
    SendMessage(off, WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(off, WM_KEYUP, VK_SPACE, 0);
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].id, 7);
}

// WS_GROUP starts a group that runs to the next control with that style, so a, b and c form one
// group and d and e another.
TEST_F(Controls, AutoRadioButtonsClearOnlyTheirOwnGroup) {
    HWND a = make("button", BS_AUTORADIOBUTTON | WS_GROUP, 1, "a");
    HWND b = make("button", BS_AUTORADIOBUTTON, 2, "b");
    HWND c = make("button", BS_AUTORADIOBUTTON, 3, "c");
    HWND d = make("button", BS_AUTORADIOBUTTON | WS_GROUP, 4, "d");
    HWND e = make("button", BS_AUTORADIOBUTTON, 5, "e");
    // BM_SETCHECK gives each group a checked button to begin with, so the clicks have something to
    // clear: c must clear a but leave d alone.
    SendMessage(a, BM_SETCHECK, 1, 0);
    SendMessage(d, BM_SETCHECK, 1, 0);
    click(c);
    EXPECT_EQ(IsDlgButtonChecked(parent, 1), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 2), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 3), 1u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 4), 1u);
    // The same in the other direction: e clears d, while c in the first group stays checked.
    click(e);
    EXPECT_EQ(IsDlgButtonChecked(parent, 4), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 3), 1u);
    (void)b;
    // CheckRadioButton with an id outside the range clears the range.
    CheckRadioButton(parent, 1, 3, 2);
    // With range 1 to 3 and id 2, button 2 becomes checked and button 3, checked until now, is
    // cleared.
    EXPECT_EQ(IsDlgButtonChecked(parent, 2), 1u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 3), 0u);
    CheckRadioButton(parent, 1, 3, 9);
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(IsDlgButtonChecked(parent, id), 0u) << id;
    // An id that no child has answers 0, the same as an unchecked button.
    EXPECT_EQ(IsDlgButtonChecked(parent, 99), 0u);
}

TEST_F(Controls, SingleLineEditKeepsItsLimitAndModifiedFlag) {
    HWND e = make("edit", WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE, 101);
    // The limit counts typed characters: of "ab12x" the first four go in and the x is refused.
    // ES_UPPERCASE turns the rest into "AB12".
    SendMessage(e, EM_LIMITTEXT, 4, 0);
    type(e, "ab12x");
    EXPECT_EQ(text(e), "AB12");
    EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), TRUE);
    SendMessage(e, WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(text(e), "AB1");
    // Text set by the program clears the modified flag and is not held to the typing limit:
    // "hello" has 5 characters although the limit is 4.
    SetWindowText(e, "hello");
    EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), FALSE);
    EXPECT_EQ(GetWindowTextLength(e), 5);
    // The selection replaces what it covers.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, -1));
    // An end of -1 means the end of the text, and EM_GETSEL answers with the real position, here
    // 5.
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELRESULT(0, 5));
    type(e, "z");
    EXPECT_EQ(text(e), "Z");
    // Keys move the caret; Delete removes the character after it.
    SetWindowText(e, "abc");
    // Home puts the caret before the a, so that Delete has a known character to remove.
    SendMessage(e, WM_KEYDOWN, VK_HOME, 0);
    SendMessage(e, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(text(e), "bc");
    // A read-only edit takes no typing.
    SendMessage(e, EM_SETREADONLY, TRUE, 0);
    type(e, "q");
    EXPECT_EQ(text(e), "bc");
    // Typing sends other notifications as well, so the test looks for one EN_CHANGE from this edit
    // anywhere in the log instead of fixing the order.
    bool sawChange = false;
    for (const Command& c : gCommands) sawChange |= c.id == 101 && c.code == EN_CHANGE;
    EXPECT_TRUE(sawChange);
}

TEST_F(Controls, DlgItemIntsAreUnsignedSixteenBit) {
    make("edit", WS_BORDER, 101);
    // A text, how to read it, and the number and success flag expected from GetDlgItemInt.
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Blanks around the number are allowed, but trailing letters, an empty text and a minus sign
    // in an unsigned read all fail with value 0. 65535 is the largest unsigned value; 65536 no
    // longer fits.
    static const Case cases[] = {
        {"123", FALSE, 123, TRUE},  {" 42 ", FALSE, 42, TRUE},   {"65535", FALSE, 65535, TRUE},
        {"65536", FALSE, 0, FALSE}, {"abc", FALSE, 0, FALSE},    {"", FALSE, 0, FALSE},
        {"-5", FALSE, 0, FALSE},    {"-5", TRUE, (UINT)-5, TRUE}, {"12x", FALSE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemText(parent, 101, c.text);
        // 7 is neither TRUE nor FALSE, so the comparison below fails if the call leaves the flag
        // unwritten.
        BOOL ok = 7;
        EXPECT_EQ(GetDlgItemInt(parent, 101, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.translated) << c.text;
    }
    char buf[16];
    // Only the low 16 bits are written: 70000 - 65536 = 4464.
    SetDlgItemInt(parent, 101, 70000, FALSE);
    GetDlgItemText(parent, 101, buf, sizeof buf);
    EXPECT_STREQ(buf, "4464");
    SetDlgItemInt(parent, 101, (UINT)-2, TRUE);
    GetDlgItemText(parent, 101, buf, sizeof buf);
    EXPECT_STREQ(buf, "-2");
    // A missing control yields 0, and the pointer for the success flag may be null.
    EXPECT_EQ(GetDlgItemInt(parent, 999, nullptr, FALSE), 0u);
}

TEST_F(Controls, MultilineEditAnswersLineQueries) {
    HWND e = make("edit", WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL, 200,
                  "", 200, 60);
    SendMessage(e, EM_LIMITTEXT, 8192, 0);
    SetWindowText(e, "first\r\nsecond line\r\n\r\nlast");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 3, 0), 22);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 9, 0), -1);
    // EM_LINELENGTH takes a character position, not a line number: position 8 lies in "second
    // line", position 20 is the empty line.
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 8, 0), 11);
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 20, 0), 0);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 22, 0), 3);
    // EM_GETLINE reads the buffer's size from its first word, which must be set before the call.
    char line[32] = {};
    *(WORD*)line = sizeof line;
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, (LPARAM)line), 11);
    // The line is copied without a terminating zero, so the string is built from the returned
    // length.
    EXPECT_EQ(std::string(line, 11), "second line");
    type(e, "x");
    // The edit is read-only, so the typed x must not lengthen the text.
    EXPECT_EQ(GetWindowTextLength(e), 26);
    // The vertical bar scrolls by lines.
    SendMessage(e, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    SendMessage(e, WM_VSCROLL, SB_BOTTOM, 0);
    // Scrolling to the bottom brings the last line, index 3, to the top of the window instead of
    // stopping once that line is visible.
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
}

TEST_F(Controls, ListBoxKeepsOrderSelectionAndNotifies) {
    HWND lb = make("listbox", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS, 190, "", 150,
                   100);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    for (const char* s : {"zulu", "alpha", "mike"}) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 3);
    char buf[32];
    // LB_GETTEXT returns the length without the terminating zero, 4 for "zulu".
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 0, (LPARAM)buf), 4);
    EXPECT_STREQ(buf, "zulu");  // unsorted: as added
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 7, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessage(lb, LB_SETCURSEL, 2, 0);
    // Replacing a line in place keeps the selection where it was.
    SendMessage(lb, LB_DELETESTRING, 1, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    SendMessage(lb, LB_INSERTSTRING, 1, (LPARAM)"bravo");
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 5, (LPARAM)buf), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 1, 0), 5);
    // Item data is a 32-bit value and comes back as the program left it.
    EXPECT_EQ(SendMessage(lb, LB_SETITEMDATA, 0, (LPARAM)(LONG)-7), LB_OKAY);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 0, 0), -7);
    // LB_ERR is also a possible item value, so this index of 9 in a list of three shows failure
    // only because no such line exists.
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 9, 0), LB_ERR);
    // Programs selecting do not notify; the user's click does.
    EXPECT_TRUE(gCommands.empty());
    TEXTMETRIC tm;
    HDC dc = GetDC(lb);
    GetTextMetrics(dc, &tm);
    ReleaseDC(lb, dc);
    click(lb, 5, tm.tmHeight + 2);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    // The click first gives the list box the focus and then moves the selection, so two
    // notifications arrive in that order.
    ASSERT_EQ(gCommands.size(), 2u);
    EXPECT_EQ(gCommands[0].code, LBN_SETFOCUS);
    EXPECT_EQ(gCommands[1].id, 190);
    EXPECT_EQ(gCommands[1].control, lb);
    EXPECT_EQ(gCommands[1].code, LBN_SELCHANGE);
    SendMessage(lb, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, tm.tmHeight + 2));
    EXPECT_EQ(gCommands.back().code, LBN_DBLCLK);
    SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
}

// Tab stops are quarters of the font's dialog base width. For the faces
// that stand in for Windows' bitmap MS Sans Serif (Helv, WIDGLIB's font)
// that is the bitmap face's 6 pixels at 8 points, on which the programs'
// headings were placed, not the narrower stand-in's own average; other
// faces use their own.
TEST_F(Controls, ListBoxTabStopsAreQuartersOfTheFontsDialogBaseWidth) {
    struct Case {
        const char* face;
        int height;
        int weight;
        int baseWidth;  // 0: the face's tmAveCharWidth
    };
    // Only the regular weight at height -11 uses the fixed width of 6. The same face at -16 or in
    // bold is expected to use its own average width.
    const Case cases[] = {{"Helv", -11, FW_NORMAL, 6},   {"MS Sans Serif", -11, FW_NORMAL, 6},
                          {"Helv", -16, FW_NORMAL, 0},   {"Helv", -11, FW_BOLD, 0},
                          {"Arial", -11, FW_NORMAL, 0},  {"Courier", -11, FW_NORMAL, 0}};
    int id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height) + " " + std::to_string(c.weight));
        HFONT font = CreateFont(c.height, 0, 0, 0, c.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                VARIABLE_PITCH | FF_SWISS, c.face);
        int base = c.baseWidth;
        // The font's own average is measured on a screen device context. The old font is selected
        // back before the context is released, so that the font can be deleted at the end of the
        // case.
        if (!base) {
            HDC dc = GetDC(0);
            HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRIC tm;
            GetTextMetrics(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(0, dc);
            base = tm.tmAveCharWidth;
        }
        HWND lb = make("listbox", LBS_USETABSTOPS, id++, "", 300, 40);
        SendMessage(lb, WM_SETFONT, (WPARAM)font, 0);
        // Stops are in quarters of the base width. With a base of 6, stop 40 is 40 * 6 / 4 = 60
        // pixels and stop 100 is 150, so with the margin the letters begin near 62 and 152.
        const int stops[] = {40, 100};
        SendMessage(lb, LB_SETTABSTOPS, 2, (LPARAM)stops);
        SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)"\tH\tH");
        // Paints now, because the scan below reads pixels from the window and would otherwise find
        // none of the text.
        UpdateWindow(lb);
        // The two H's ink starts where the stops are (the text starts 2
        // pixels in).
        HDC dc = GetDC(lb);
        // A column is dark when one of its top 16 pixels is, and a start is a dark column after a
        // light one. The crossbar of an H joins its two stems into one run, so two letters give
        // exactly two starts.
        std::vector<int> starts;
        bool wasDark = false;
        for (int x = 0; x < 300; ++x) {
            bool dark = false;
            for (int y = 0; y < 16 && !dark; ++y) dark = GetRValue(GetPixel(dc, x, y)) < 128;
            if (dark && !wasDark) starts.push_back(x);
            wasDark = dark;
        }
        ReleaseDC(lb, dc);
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_NEAR(starts[0], 2 + 40 * base / 4, 1);
        EXPECT_NEAR(starts[1], 2 + 100 * base / 4, 1);
        DestroyWindow(lb);
        DeleteObject(font);
    }
}

TEST_F(Controls, FullListBoxRefusesLinesAndOwnerDrawnOneAsksForItsHeight) {
    HWND lb = make("listbox", LBS_NOTIFY, 5);
    LRESULT r = 0;
    // Fills the list to 32767 lines, the largest signed 16-bit count. The loop stops at the first
    // negative answer, so r shows whether a line was refused too early.
    for (int i = 0; i < 32767 && r >= 0; ++i) r = SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)"x");
    EXPECT_GE(r, 0);
    EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)"one more"), LB_ERRSPACE);
    // The notification code travels as a 16-bit word, so the constant is cut to a WORD before the
    // comparison.
    EXPECT_EQ(gCommands.back().code, (WORD)LBN_ERRSPACE);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 32767);
    HWND od = make("listbox", LBS_OWNERDRAWFIXED, 6);
    // The list box asks for the height while it is being created, before it has a single line.
    EXPECT_EQ(gMeasured, 1);
    EXPECT_EQ(SendMessage(od, LB_GETITEMHEIGHT, 0, 0), 20);
    // Moved out of sight, it still answers.
    MoveWindow(od, -1000, -1000, 1, 1, FALSE);
    EXPECT_EQ(SendMessage(od, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Controls, ScrollBarReportsCodesWithItsHandleAndClampsPositions) {
    HWND bar = make("scrollbar", SBS_VERT, 59, "", 17, 100);
    SetScrollRange(bar, SB_CTL, 0, 0, FALSE);
    // SetScrollPos returns the previous position, 0. The new one is held to the range, so 5 in a
    // range of 0 to 0 stays 0, just as 12 becomes 10 further down.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 5, TRUE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    // A 0..0 bar does nothing when clicked.
    click(bar, 8, 5);
    EXPECT_TRUE(gScrolls.empty());
    SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
    SetScrollPos(bar, SB_CTL, 12, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
    SetScrollPos(bar, SB_CTL, 3, TRUE);
    click(bar, 8, 95);  // the down arrow
    // The press sends the line code and the release sends SB_ENDSCROLL, so one click makes two
    // messages.
    ASSERT_EQ(gScrolls.size(), 2u);
    EXPECT_EQ(gScrolls[0].msg, (UINT)WM_VSCROLL);
    EXPECT_EQ(gScrolls[0].code, SB_LINEDOWN);
    EXPECT_EQ(gScrolls[0].bar, bar);
    EXPECT_EQ(gScrolls[1].code, SB_ENDSCROLL);
    gScrolls.clear();
    click(bar, 8, 80);  // the track below the thumb
    EXPECT_EQ(gScrolls[0].code, SB_PAGEDOWN);
    int lo, hi;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(hi, 10);
    HWND horz = make("scrollbar", SBS_HORZ, 60, "", 100, 17, 10, 150);
    SetScrollRange(horz, SB_CTL, 0, 7, FALSE);
    gScrolls.clear();
    click(horz, 3, 8);
    EXPECT_EQ(gScrolls[0].msg, (UINT)WM_HSCROLL);
    // The left arrow of a horizontal bar uses the same code as the up arrow of a vertical one;
    // only the message differs.
    EXPECT_EQ(gScrolls[0].code, SB_LINEUP);
}

TEST_F(Controls, DropDownListComboChoosesLines) {
    HWND cb = make("combobox", CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | WS_VSCROLL, 300, "", 120, 140);
    RECT r;
    GetWindowRect(cb, &r);
    EXPECT_LT(r.bottom - r.top, 40);  // the field, not the dropped list
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    for (const char* s : {"Model A", "Model B", "Model C"}) SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)s);
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
    // As with the list box, an index past the end fails and clears the selection.
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    SendMessage(cb, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(gCommands.back().code, CBN_SELCHANGE);
    // Dropping shows the list; a click in it chooses and closes.
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // The dropped list is a top-level window and no child of the combo box, so it is looked up by
    // class name.
    HWND list = wintest::findTopLevel("ComboLBox");
    ASSERT_NE(list, 0);
    TEXTMETRIC tm;
    HDC dc = GetDC(list);
    GetTextMetrics(dc, &tm);
    ReleaseDC(list, dc);
    // The release alone makes the choice. At two line heights plus 2 pixels it falls in the third
    // line, index 2.
    SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * tm.tmHeight + 2));
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    // Closing destroys the list window instead of hiding it, so its handle must not be kept from
    // one drop to the next.
    EXPECT_FALSE(IsWindow(list));
    SendMessage(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
}

// A static whose parent answers the hollow brush draws on the parent's
// background: a shorter new text leaves nothing of the old one.
TEST_F(Controls, TransparentStaticsNewTextReplacesItsOldText) {
    gHollowStatics = true;
    HWND label = make("static", SS_LEFT, 60, "Start at Index:", 150, 16);
    // Counts nearly black pixels, with red, green and blue adding up to less than 200, from column
    // x to the label's right edge at 150.
    auto darkRightOf = [&](int x) {
        HDC dc = GetDC(label);
        int dark = 0;
        for (int y = 0; y < 16; ++y)
            for (int i = x; i < 150; ++i) {
                COLORREF c = GetPixel(dc, i, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
            }
        ReleaseDC(label, dc);
        return dark;
    };
    wintest::pumpUntilIdle();
    // Shows that the long text reaches past column 30. Without this the final zero would prove
    // nothing.
    ASSERT_GT(darkRightOf(30), 0);
    SetWindowText(label, "X");
    wintest::pumpUntilIdle();
    EXPECT_EQ(darkRightOf(30), 0);
}

// Only the control that has the focus shows it: one disabled or hidden
// while it had the focus loses it, and shows no focus mark when it comes
// back while another control has the focus.
TEST_F(Controls, OnlyTheFocusedControlShowsTheFocus) {
    HWND a = make("button", BS_PUSHBUTTON, 70, "Alarms", 80, 24, 10, 10);
    HWND b = make("button", BS_PUSHBUTTON, 71, "Events", 80, 24, 100, 10);
    // Asks the button for its own state instead of calling GetFocus, since the two could disagree.
    auto focusShown = [](HWND button) { return (SendMessage(button, BM_GETSTATE, 0, 0) & BST_FOCUS) != 0; };
    SetFocus(a);
    ASSERT_TRUE(focusShown(a));
    EnableWindow(a, FALSE);
    EXPECT_FALSE(focusShown(a));
    EXPECT_EQ(GetFocus(), 0);
    EnableWindow(a, TRUE);
    SetFocus(a);
    ShowWindow(a, SW_HIDE);
    EXPECT_FALSE(focusShown(a));
    // SW_SHOWNA shows the button without activating it, so its return does not by itself bring the
    // focus back.
    ShowWindow(a, SW_SHOWNA);
    SetFocus(b);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(focusShown(a));
    EXPECT_TRUE(focusShown(b));
    // The pictures agree: a's face has no dotted frame, b's has.
    auto darkInside = [](HWND button) {
        HDC dc = GetDC(button);
        int dark = 0;
        for (int x = 6; x < 74; ++x)
            for (int y = 4; y < 20; ++y) {
                COLORREF c = GetPixel(dc, x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
            }
        ReleaseDC(button, dc);
        return dark;
    };
    // Both buttons now have the same caption, so the letters add equal ink and the remaining
    // difference is the focus frame.
    SetWindowText(a, "Events");
    wintest::pumpUntilIdle();
    EXPECT_LT(darkInside(a), darkInside(b));
}

// Selection with Shift and the arrows or the mouse; copy, cut and paste by
// Ctrl+C, Ctrl+X, Ctrl+V and by Ctrl+Insert, Shift+Delete, Shift+Insert.
TEST_F(Controls, EditFieldsSelectCopyCutAndPaste) {
    HWND e = make("edit", WS_BORDER | ES_AUTOHSCROLL, 80, "", 200, 24);
    SetFocus(e);
    type(e, "10.0.0.1");
    // Holds the modifier down only around this one key message, so that it cannot affect the
    // typing or mouse messages that follow.
    auto chord = [&](int modifier, int vk) {
        hubwin::key(modifier, true, 0);
        SendMessage(e, WM_KEYDOWN, vk, 1);
        hubwin::key(modifier, false, 0);
    };
    auto selection = [&] {
        LRESULT r = SendMessage(e, EM_GETSEL, 0, 0);
        return std::make_pair((int)LOWORD(r), (int)HIWORD(r));
    };
    chord(VK_SHIFT, VK_LEFT);
    chord(VK_SHIFT, VK_LEFT);
    // The text has 8 characters and the caret stands at its end. Two steps left select 6 to 8;
    // Shift+Home then stretches the selection to 0 while its other end stays at 8.
    EXPECT_EQ(selection(), std::make_pair(6, 8));
    chord(VK_SHIFT, VK_HOME);
    EXPECT_EQ(selection(), std::make_pair(0, 8));
    hubwin::setClipboardText("");
    chord(VK_CONTROL, 'C');
    EXPECT_EQ(hubwin::clipboardText(), "10.0.0.1");
    chord(VK_CONTROL, 'X');
    EXPECT_EQ(text(e), "");
    chord(VK_SHIFT, VK_INSERT);
    chord(VK_CONTROL, 'V');
    // The cut emptied the field, and each of the two pastes inserts the 8 characters at the caret,
    // which gives them twice.
    EXPECT_EQ(text(e), "10.0.0.110.0.0.1");
    // The mouse selects from the press to where it is released.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0));
    SendMessage(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 10));
    SendMessage(e, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(195, 10));
    SendMessage(e, WM_LBUTTONUP, 0, MAKELPARAM(195, 10));
    // The press at x = 2 is before the first character and the release at 195 is beyond the last,
    // so all 16 are selected.
    EXPECT_EQ(selection(), std::make_pair(0, 16));
    chord(VK_SHIFT, VK_DELETE);
    EXPECT_EQ(text(e), "");
    EXPECT_EQ(hubwin::clipboardText(), "10.0.0.110.0.0.1");
    chord(VK_CONTROL, VK_INSERT);  // nothing selected: the clipboard stays
    EXPECT_EQ(hubwin::clipboardText(), "10.0.0.110.0.0.1");
    // A single-line field takes the first line of a paste.
    hubwin::setClipboardText("public\r\nprivate");
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(text(e), "public");
    // A password field gives nothing away.
    HWND secret = make("edit", WS_BORDER | ES_PASSWORD, 81, "", 200, 24, 10, 40);
    SendMessage(secret, EM_SETPASSWORDCHAR, '*', 0);
    type(secret, "hidden");
    SendMessage(secret, EM_SETSEL, 0, MAKELPARAM(0, -1));
    SendMessage(secret, WM_COPY, 0, 0);
    // The clipboard still holds the text set for the paste above, which shows that WM_COPY wrote
    // nothing.
    EXPECT_EQ(hubwin::clipboardText(), "public\r\nprivate");
}

}  // namespace
