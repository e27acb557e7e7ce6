/*
 * Checks the message boxes that the test support records and answers in place of a user. An answer
 * comes from a queued script, from a callback, or from the box's default button when neither
 * decides. Each box shown is kept with its owner, text, caption, style and answer, and the tests
 * compare that record with what MessageBox returned. Scripts and callbacks must be in place before
 * the call, since it returns only once the box is answered.
 */
#include <gtest/gtest.h>

#include "logging_window.h"
#include "wintest.h"

using namespace wintest_support;

namespace {

class MessageBoxTest : public LoggingWindowTest {};

TEST_F(MessageBoxTest, BoxesAreRecordedWithOwnerTextCaptionAndStyle) {
    HWND owner = createTop();
    EXPECT_EQ(MessageBox(owner, "Device not responding.", nullptr, MB_OK | MB_ICONHAND), IDOK);
    EXPECT_EQ(MessageBox(0, "LibMain Error in BRIDGE.DLL", "DLL Error", MB_SYSTEMMODAL), IDOK);
    ASSERT_EQ(wintest::boxes().size(), 2u);
    const hubwin::RecordedBox& first = wintest::boxes()[0];
    EXPECT_EQ(first.owner, owner);
    EXPECT_EQ(first.text, "Device not responding.");
    // A null caption is recorded as absent, which keeps it apart from an empty one.
    EXPECT_FALSE(first.hasCaption);
    EXPECT_EQ(first.style, static_cast<UINT>(MB_OK | MB_ICONHAND));
    EXPECT_EQ(wintest::lastBox()->caption, "DLL Error");
    EXPECT_TRUE(wintest::lastBox()->hasCaption);
}

struct DefaultCase {
    UINT style;
    int answer;
};
// Lets the test framework print a failing case by its style instead of as raw bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << "style " << c.style; }

class DefaultAnswer : public MessageBoxTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultAnswer, AnUnscriptedBoxAnswersItsDefaultButton) {
    EXPECT_EQ(MessageBox(0, "?", "", GetParam().style), GetParam().answer);
    EXPECT_EQ(wintest::lastBox()->answer, GetParam().answer);
}

// The style also names the case, so no two cases may share one. MB_YESNO with MB_DEFBUTTON2 is 4 +
// 256, named "style260", and answers IDNO because the second button is the default.
INSTANTIATE_TEST_SUITE_P(
    Styles, DefaultAnswer,
    ::testing::Values(DefaultCase{MB_OK, IDOK}, DefaultCase{MB_OKCANCEL, IDOK},
                      DefaultCase{MB_YESNO | MB_ICONQUESTION, IDYES},
                      DefaultCase{MB_YESNO | MB_DEFBUTTON2, IDNO},
                      DefaultCase{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                      DefaultCase{MB_RETRYCANCEL, IDRETRY}),
    [](const auto& info) { return "style" + std::to_string(info.param.style); });

TEST_F(MessageBoxTest, ScriptedAnswersComeInOrderAndAStaleOwnerGivesZero) {
    wintest::answerNextBox(IDNO);
    wintest::answerNextBox(0);  // the box "could not be shown"
    EXPECT_EQ(MessageBox(0, "Delete index 3?", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(0, "again", nullptr, MB_OK), 0);
    // Both scripted answers are used up, so the default button decides again.
    EXPECT_EQ(MessageBox(0, "third", nullptr, MB_OKCANCEL), IDOK);
    HWND gone = createTop();
    DestroyWindow(gone);
    // A destroyed owner is refused before anything is recorded, which is why the count stays at
    // three.
    EXPECT_EQ(MessageBox(gone, "never", nullptr, MB_OK), 0);
    EXPECT_EQ(wintest::boxes().size(), 3u);
}

TEST_F(MessageBoxTest, AnswererMayPumpWhileTheBoxIsUpAndBoxesNest) {
    HWND w = createTop();
    int repliesWhileUp = 0;
    handler() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_USER) {
            ++repliesWhileUp;
            MessageBox(w, "Reception Failure.", nullptr, MB_OK);  // a box on top of the box
        }
        return false;
    };
    // Runs while the box is open. For "first" it posts to the window and pumps, so the handler
    // opens the second box before this one has its answer. For that second box it returns 0, which
    // here leaves the choice to the default button, unlike a scripted 0.
    wintest::onBox([&](const hubwin::RecordedBox& box) {
        if (box.text == "first") {
            PostMessage(w, WM_USER, 0, 0);
            wintest::pumpUntilIdle();
            return IDCANCEL;
        }
        return 0;
    });
    EXPECT_EQ(MessageBox(w, "first", nullptr, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(repliesWhileUp, 1);
    ASSERT_EQ(wintest::boxes().size(), 2u);
    EXPECT_EQ(wintest::boxes()[0].text, "first");  // in the order they opened
    EXPECT_EQ(wintest::boxes()[0].answer, IDCANCEL);
    EXPECT_EQ(wintest::boxes()[1].answer, IDOK);
}

}  // namespace
