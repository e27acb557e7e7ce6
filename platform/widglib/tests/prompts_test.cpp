/*
 * Drives the prompts as a user would, through steps queued with whenIdle before the prompt is
 * called. That order is required: a prompt call returns only once its box is closed, so a step
 * list must end by pressing a button. The tests then compare the returned code and the caller's
 * buffer with what was typed. They cover length limits, the time and date forms, validation that
 * keeps the box open, and the ring speed choice.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "handylib.h"
#include "dialog_steps.h"
#include "widglib.h"
#include "wintest.h"

namespace {

using namespace dialogsteps;

// Gives each test a window session and a visible owner window; limits set with WIDGSETPROMPTLIMIT
// are stored under that owner's handle.
class PromptTest : public ::testing::Test {
protected:
    PromptTest() {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "PromptOwner";
        RegisterClass(&wc);
        owner = CreateWindow("PromptOwner", "Status", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0,
                             0, nullptr);
    }
    wintest::Session session;
    HWND owner = 0;
};

TEST_F(PromptTest, TextPromptShowsItsCaptionAndKeepsWithinTheLimit) {
    char name[33] = "hub-1";
    std::string caption, shown;
    WIDGSETPROMPTLIMIT(owner, 15);
    whenIdle({[&](HWND box) {
                  // The caption and starting text are read before type replaces the text.
                  caption = wintest::text(box);
                  shown = wintest::childText(box, kEditField);
                  type("a-name-longer-than-fifteen")(box);
              },
              press(IDOK)});
    EXPECT_EQ(WIDGPROMPTTEXT(owner, "Device Name", "Device Name:", name), 1);
    EXPECT_EQ(caption, "Device Name");
    EXPECT_EQ(shown, "hub-1");
    // Fifteen characters of the typed name are left, as set by the limit.
    EXPECT_STREQ(name, "a-name-longer-t");

    // The limit served one prompt; a name caption now keeps 20 characters,
    // and a given capacity bounds any prompt.
    whenIdle({type("a-name-longer-than-twenty-chars"), press(IDOK)});
    EXPECT_EQ(WIDGPROMPTTEXT(owner, "BOARDNAME", "Board name:", name), 1);
    EXPECT_STREQ(name, "a-name-longer-than-t");
    char small[9] = "";
    whenIdle({type("0123456789"), press(IDOK)});
    // "Time" is not a name caption, so the 9-byte capacity alone decides: 8 characters and a NUL.
    EXPECT_EQ(WIDGPROMPTTEXT(owner, "Time", "Interval:", small, sizeof small), 1);
    EXPECT_STREQ(small, "01234567");

    whenIdle({type("changed"), press(IDCANCEL)});
    EXPECT_EQ(WIDGPROMPTTEXT(owner, "Device Name", "Device Name:", name), 0);
    EXPECT_STREQ(name, "a-name-longer-than-t") << "the buffer changes only on OK";
}

TEST_F(PromptTest, TimeAndDatePromptsTakeOnlyTheirForm) {
    struct Case {
        bool date;
        const char* entry;
        bool okEnabled;
    };
    // The refused entries fail for different reasons: hour 24 is above 23, minute 60 above 59,
    // month 13 above 12, month 00 is excluded, and "1:02:03" and "1/31/95" are one character
    // short.
    static const Case kCases[] = {
        {false, "12:34:56", true}, {false, "24:00:00", false}, {false, "12:60:00", false},
        {false, "1:02:03", false}, {true, "01/31/95", true},   {true, "13/01/95", false},
        {true, "00/10/95", false}, {true, "1/31/95", false},
    };
    for (const Case& c : kCases) {
        // Nine bytes is what both prompts need, as they take no size.
        char buffer[9] = "00:00:00";
        if (c.date) strcpy(buffer, "01/01/95");
        bool enabled = false;
        whenIdle({type(c.entry),
                  [&](HWND box) {
                      // The button is read after the entry is typed. Cancel closes the box for a
                      // refused entry, since the prompt would otherwise not return.
                      enabled = IsWindowEnabled(GetDlgItem(box, IDOK));
                      press(c.okEnabled ? IDOK : IDCANCEL)(box);
                  }});
        int result = c.date ? WIDGPROMPTDATE(0, owner, buffer, "New TORV Date:")
                            : WIDGPROMPTTIME(0, owner, buffer, "New TORV Time:");
        EXPECT_EQ(enabled, c.okEnabled) << c.entry;
        EXPECT_EQ(result, c.okEnabled ? 1 : 0) << c.entry;
        if (c.okEnabled) EXPECT_STREQ(buffer, c.entry);
    }
}

TEST_F(PromptTest, ValidatedPromptStaysUpUntilTheValidatorAccepts) {
    // Seventeen characters and a NUL; the size of 18 passed below gives a limit of 17.
    char address[18] = "00-00-00-00-00-00";
    std::string caption;
    int tries = 0;
    whenIdle({[&](HWND box) {
                  caption = wintest::text(box);
                  // Three of the six address bytes, so the first OK must be refused and the next
                  // step finds the same box still open.
                  type("00-00-1D")(box);
              },
              press(IDOK),
              [&](HWND box) {
                  ++tries;
                  EXPECT_TRUE(IsWindow(box)) << "refused: still up";
                  type("00-00-1d-12-34-56")(box);
              },
              press(IDOK)});
    EXPECT_TRUE(WIDGPROMPTVALIDATED(0, "FINDSRCADDR", owner, address, 18, HANDYMACVALIDATOR));
    EXPECT_EQ(caption, "Find Source Address");
    // Shows that the step after the refusal did run.
    EXPECT_EQ(tries, 1);
    EXPECT_STREQ(address, "00-00-1d-12-34-56");
}

TEST_F(PromptTest, RingSpeedPromptIsPresetAndAnswersTheChoiceOrZero) {
    struct Case {
        DWORD current;
        int click;  // radio button to choose, 0 none
        int button;
        DWORD result;
        int preset;
    };
    // Row 3 opens on 16, picks button 201 and gets 4. Row 4 picks 16 but cancels, so the answer is
    // 0. Row 5 passes 0, which is no known speed, and finds 16 preset.
    static const Case kCases[] = {
        {4, 0, IDOK, 4, 201}, {16, 0, IDOK, 16, 202}, {16, 201, IDOK, 4, 202},
        {4, 202, IDCANCEL, 0, 201}, {0, 0, IDOK, 16, 202},
    };
    for (const Case& c : kCases) {
        int preset = 0;
        whenIdle({[&](HWND box) {
                      // The preset must be read before the click below changes it.
                      preset = IsDlgButtonChecked(box, 201) ? 201 : IsDlgButtonChecked(box, 202) ? 202 : 0;
                      if (c.click) CheckRadioButton(box, 201, 202, c.click);
                  },
                  press(c.button)});
        EXPECT_EQ(WIDGPROMPTRINGSPEED(0, owner, c.current), c.result) << c.current << ' ' << c.click;
        EXPECT_EQ(preset, c.preset) << c.current;
    }
}

}  // namespace
