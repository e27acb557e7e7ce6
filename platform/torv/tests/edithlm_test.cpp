// TORVEDITHLM: the caller's "EDITHLM" dialog over the bus record of three
// neighbouring boards.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "dialog_steps.h"
#include "snapshot_expect.h"
#include "torvtest.h"

namespace {

using dialogsteps::press;
using dialogsteps::whenIdle;
using torvtest::BoardTest;
using torvtest::Module;

using Record = std::array<WORD, TORV_HLMRECORD_WORDS>;

// Slot 4 chosen: slot 5 above it, slot 3 below; the ring goes on upwards.
Record sampleRecord() {
    return Record{4,           // the chosen slot
                  2, 1, 1,     // slot 5: left, right, bypass
                  2, 1, 1,     // slot 4
                  1, 2, 1,     // slot 3
                  4, 3, 1,     // bus states
                  1, 0,        // up, down
                  0, 0, 1,     // slot 5: bypass line, left arc, right arc
                  1, 0, 0,     // slot 4
                  0, 1, 0};    // slot 3
}

class EditHlmTest : public BoardTest {
protected:
    // The library that holds the dialog is loaded for each test and stays loaded as long as the
    // fixture does.
    EditHlmTest() : brx("TORVBRX.DLL") {}
    Module brx;
};

TEST_F(EditHlmTest, OkWritesTheChosenBoardsConnections) {
    const wintest::ClippedTextAllowed narrow(
        "Disconnect Right", "the board module lays its HLM dialog out in the system font's dialog units: the "
                            "62-unit radio button leaves 91 pixels beside its circle, the caption needs 92");
    Record r = sampleRecord();
    std::string caption, numbers[3];
    // Controls 103 to 108 are three pairs of choices: left, right and bypass. Index id - 103 maps
    // them to 0 to 5.
    bool startChecked[6] = {};
    ::testing::AssertionResult picture = ::testing::AssertionFailure() << "no picture taken";
    // The steps are handed over before TORVEDITHLM is called, because the dialog holds that call
    // until a button ends it. The first step records the starting state before the presses alter
    // it.
    whenIdle({[&](HWND box) {
                  caption = wintest::text(box);
                  numbers[0] = wintest::childText(box, 102);
                  numbers[1] = wintest::childText(box, 101);
                  numbers[2] = wintest::childText(box, 100);
                  for (int id = 103; id <= 108; ++id)
                      startChecked[id - 103] = IsDlgButtonChecked(box, id) != 0;
                  picture = wintest::matchesReference(box, refDir(), "edithlm");
              },
              press(104), press(105), press(107), press(111)});
    EXPECT_EQ(TORVEDITHLM(brx.get(), holder, r.data()), 1);
    EXPECT_EQ(caption, "HLM Connections");
    EXPECT_EQ(numbers[0], "5");
    EXPECT_EQ(numbers[1], "4");
    EXPECT_EQ(numbers[2], "3");
    // Left 2 connects, right 1 disconnects, bypass 1 inserts.
    EXPECT_TRUE(startChecked[0]);
    EXPECT_FALSE(startChecked[1]);
    EXPECT_FALSE(startChecked[2]);
    EXPECT_TRUE(startChecked[3]);
    EXPECT_FALSE(startChecked[4]);
    EXPECT_TRUE(startChecked[5]);
    EXPECT_TRUE(picture);
    // The presses on 104, 105 and 107 pick the other choice of each pair: left goes from 2 to 1,
    // right from 1 to 2 and bypass from 1 to 2. Comparing the whole record also catches a stray
    // write to a neighbour's words.
    Record expected = sampleRecord();
    expected[4] = 1;
    expected[5] = 2;
    expected[6] = 2;
    EXPECT_EQ(r, expected) << "only words 4-6 change";
}

TEST_F(EditHlmTest, CancelLeavesTheRecordAlone) {
    Record r = sampleRecord();
    // Two choices are altered before 110 cancels, so an unchanged record shows that edits are not
    // written back as they are made.
    whenIdle({press(104), press(107), press(110)});
    EXPECT_EQ(TORVEDITHLM(brx.get(), holder, r.data()), 0);
    EXPECT_EQ(r, sampleRecord());
    // Help explains the choices in a box and leaves the dialog up.
    whenIdle({press(109), press(110)});
    EXPECT_EQ(TORVEDITHLM(brx.get(), holder, r.data()), 0);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_NE(wintest::boxTexts()[0].find("Connect Left"), std::string::npos);
}

TEST_F(EditHlmTest, AFixedSideCannotBeChangedAndStaysAsItWas) {
    Record r = sampleRecord();
    // A left word of 3 marks the side as fixed: both left choices are disabled, while the right
    // side still takes the press on 105 and goes from 1 to 2.
    r[4] = 3;
    // Both flags start at the opposite of the expected value, so the test fails if the step that
    // reads them never runs.
    bool leftEnabled = true, rightEnabled = false;
    whenIdle({[&](HWND box) {
                  leftEnabled = wintest::enabled(GetDlgItem(box, 103)) ||
                                wintest::enabled(GetDlgItem(box, 104));
                  rightEnabled = wintest::enabled(GetDlgItem(box, 105));
              },
              press(105), press(111)});
    EXPECT_EQ(TORVEDITHLM(brx.get(), holder, r.data()), 1);
    EXPECT_FALSE(leftEnabled);
    EXPECT_TRUE(rightEnabled);
    EXPECT_EQ(r[4], 3);
    EXPECT_EQ(r[5], 2);
}

// The three numbers are slot + 1, slot and slot - 1, and a number is blank when its slot is
// outside the chassis or holds nothing. The neighbours come from word 0, not from the three
// triples.
TEST_F(EditHlmTest, SlotsOutsideTheChassisAndEmptyBoardsShowNoNumber) {
    struct Case {
        WORD slot;
        bool blankBelow;  // slot S - 1 holds nothing
        const char* above;
        const char* chosen;
        const char* below;
    };
    static const Case kCases[] = {
        {8, false, "", "8", "7"},   // no slot 9
        {1, false, "2", "1", ""},   // no slot 0
        {5, true, "6", "5", ""},    // slot 4 holds nothing
        {200, false, "", "", ""},   // a slot no chassis has
    };
    for (const Case& c : kCases) {
        Record r = sampleRecord();
        r[0] = c.slot;
        if (c.blankBelow)
            for (int w : {7, 8, 9, 12, 21, 22, 23}) r[static_cast<size_t>(w)] = 0;
        std::string shown[3];
        // The callback writes into this round's array and 110 then cancels, so each case ends its
        // own dialog before the comparisons.
        whenIdle({[&](HWND box) {
                      shown[0] = wintest::childText(box, 102);
                      shown[1] = wintest::childText(box, 101);
                      shown[2] = wintest::childText(box, 100);
                  },
                  press(110)});
        EXPECT_EQ(TORVEDITHLM(brx.get(), holder, r.data()), 0);
        EXPECT_EQ(shown[0], c.above) << c.slot;
        EXPECT_EQ(shown[1], c.chosen) << c.slot;
        EXPECT_EQ(shown[2], c.below) << c.slot;
    }
}

// Two inputs that cannot open the dialog, a library without the resource and a null record, give
// the same 0 as Cancel, and the record is left untouched in the first case.
TEST_F(EditHlmTest, ALibraryWithoutTheDialogCancels) {
    Module brk3("TORVBRK3.DLL");
    Record r = sampleRecord();
    EXPECT_EQ(TORVEDITHLM(brk3.get(), holder, r.data()), 0);
    EXPECT_EQ(r, sampleRecord());
    EXPECT_EQ(TORVEDITHLM(brx.get(), holder, nullptr), 0);
}

}  // namespace
