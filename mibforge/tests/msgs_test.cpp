/*
 * Checks the texts that messages leave behind: lines of the error file, the dated banner of the
 * history file, and what the panel is asked to show. Pure formatting is tested through static
 * functions, while the file tests use a temporary folder and read the files back as bytes. A last
 * group writes a dictionary image and checks the file names stored in it.
 */
#include "dictionary.h"
#include "msgs.h"

#include "fixture.h"

#include <gtest/gtest.h>
#include <tempdir.h>

#include <unistd.h>

namespace {

using namespace mibforge;

// The number is padded to nine columns, so 12 is followed by seven blanks and 3 by eight. The
// limit of 125 counts the label and number too.
TEST(Messages, ErrorFileLinesAreCutAt125Characters) {
    EXPECT_EQ(Messages::errLine(kLabelLineNumber, 12, "line 12: x"), "LineNumber = 12       line 12: x");
    EXPECT_EQ(Messages::errLine(kLabelRef, 11, ""), "REF = 11       ");
    std::string line = Messages::errLine(kLabelObjectNumber, 3, std::string(300, 'w'));
    EXPECT_EQ(line.size(), 125u);
    EXPECT_EQ(line.rfind("ObjectNumber = 3        www", 0), 0u);
}

// The first setting picks the order of day, month and year, the third the 12- or 24-hour clock.
// Only the leading part of a date is left unpadded: day 5 and month 3 give 5.03.96 or 3/05/96.
TEST(Messages, BannerFollowsTheIntlSettings) {
    hubclock::DateTime t{1996, 3, 5, 2, 14, 7, 9, 0};
    struct Case {
        IntlSettings intl;
        const char* text;
    } cases[] = {
        {{1, ".", 1, ":"}, " Tue 5.03.96  14:07:09 \n"},
        {{0, "/", 0, ":"}, " Tue 3/05/96  2:07:09 \n"},
        {{2, "-", 1, "."}, " Tue 96-03-05  14.07.09 \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Messages::bannerDate(c.intl, t), c.text);
    // Hour 0 on the 12-hour clock is written as 12.
    hubclock::DateTime noon{2026, 12, 21, 1, 0, 5, 0, 0};
    EXPECT_EQ(Messages::bannerDate({0, "/", 0, ":"}, noon), " Mon 12/21/26  12:05:00 \n");
}

class MessagesFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_.str();
    }
    testkit::TempDir tmp_{"msgs_test"};
    std::string dir_;
};

TEST_F(MessagesFileTest, FilesSitBesideTheDictionaryWithCrLf) {
    HeadlessPanel panel;
    Messages m(&panel);
    m.setDatabase(dir_ + "/MYMIBS.DBD");
    EXPECT_EQ(m.errPath(), dir_ + "/MYMIBS.ERR");
    EXPECT_EQ(m.hisPath(), dir_ + "/MYMIBS.HIS");
    // The banner text ends in a bare newline, and the file receives it as CR LF.
    m.historyBanner(dir_ + "/MYMIBS.DBD", {1, ".", 1, ":"}, {1996, 3, 5, 2, 14, 7, 9, 0});
    EXPECT_EQ(mibtest::readFile(m.hisPath()),
              "\r\n   Opening Database <" + dir_ + "/MYMIBS.DBD> on  Tue 5.03.96  14:07:09 \r\n");
    // One call does both jobs: it adds a line to the error file and puts the question on the
    // panel.
    m.stringMessage(11);
    EXPECT_EQ(mibtest::readFile(m.errPath()), "REF = 11       \r\n");
    ASSERT_EQ(panel.asked().size(), 1u);
    EXPECT_EQ(panel.asked()[0].title, "Couldn't open database.");
    m.panelMessage("zero", "t", kLabelLineNumber, 0, kStyleOk);
    EXPECT_EQ(mibtest::readFile(m.errPath()), "REF = 11       \r\n") << "number 0 writes no line";
    m.deleteErrorFile();
    EXPECT_FALSE(std::filesystem::exists(m.errPath()));
}

TEST_F(MessagesFileTest, NoDatabaseMeansNoErrorFileIsTouched) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The test works inside the temporary folder, so a relative .ERR would hit the file planted
    // there. The old directory is restored at the end.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    mibtest::writeFile(".ERR", "someone else's file");
    HeadlessPanel panel;
    Messages m(&panel);
    m.setDatabase("");
    m.deleteErrorFile();
    m.panelMessage("text", "title", kLabelRef, 5, kStyleOk);
    EXPECT_EQ(mibtest::readFile(".ERR"), "someone else's file");
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(Messages, PanelTextShowsNoControlCharacters) {
    HeadlessPanel panel;
    Messages m(&panel);
    m.panelMessage("a\tb\nc", "ti\x01tle", kLabelRef, 0, kStyleOk);
    ASSERT_EQ(panel.asked().size(), 1u);
    EXPECT_EQ(panel.asked()[0].text, "a b c");
    EXPECT_EQ(panel.asked()[0].title, "ti tle");
    Progress p;
    p.total = 1000;
    p.current = 700;
    EXPECT_EQ(p.percent(), 70);
    // With nothing to count the share is 0, and no division by zero takes place.
    p.total = 0;
    EXPECT_EQ(p.percent(), 0);
}

} // namespace

namespace {

TEST_F(MessagesFileTest, DictionaryTakesTheBaseNameOrIsRefused) {
    int code = -1;
    ASSERT_TRUE(mibforge::writeDictionary(dir_ + "/MYMIBS.DBD", &code));
    EXPECT_EQ(code, 0);
    std::string image = mibtest::readFile(dir_ + "/MYMIBS.DBD");
    ASSERT_EQ(image.size(), mibforge::kDictionarySize);
    EXPECT_EQ(image.substr(0, 6), std::string("V3.00\x1A", 6));
    EXPECT_EQ(std::string(image.c_str() + 16), "MYMIBS.d01");
    // Names start at byte 16 and lie 56 bytes apart, so the fifth is at 16 + 4 * 56 = 240.
    EXPECT_EQ(std::string(image.c_str() + 16 + 4 * 56), "MYMIBS.k03");

    // 44 characters and the four of .k03 make 48, one more than fits, and the refusal leaves no
    // file behind.
    std::string longName = dir_ + "/" + std::string(44, 'L') + ".DBD";
    EXPECT_FALSE(mibforge::writeDictionary(longName, &code)) << "44 characters and .k03 pass 47";
    EXPECT_NE(code, 0);
    EXPECT_FALSE(std::filesystem::exists(longName));
    EXPECT_FALSE(mibforge::writeDictionary(dir_ + "/no/such/dir/X.DBD", &code));
    EXPECT_NE(code, 0);
}

} // namespace
