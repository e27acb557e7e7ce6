/*
 * Runs the scanner over small files and compares the tokens, texts, numbers and messages it
 * produces. The fixture keeps a locked pool alive around each test, and its scan() writes the
 * input, wires a scanner to a headless panel and collects tokens until the end or an error. Most
 * tests are tables of inputs passed through scan(). The number test drives the scanner itself,
 * because it also needs the overflow flag, which scan() does not collect.
 */
#include "lex.h"
#include "msgs.h"
#include "pool.h"

#include "fixture.h"

#include <gtest/gtest.h>
#include <tempdir.h>

#include <string>
#include <vector>

namespace {

using namespace mibforge;

// The three vectors run in parallel: entry i of each describes the same token. The token that ends
// the scan is not stored; error holds the text of the first question asked, or stays empty.
struct Scanned {
    std::vector<Token> tokens;
    std::vector<std::string> texts;
    std::vector<uint32_t> numbers;
    std::string error;
    uint32_t lines = 0;
};

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_.str();
        pool::create(true);
        pool::lockAll();
    }
    void TearDown() override {
        pool::destroy();
    }
    Scanned scan(const std::string& text) {
        std::string path = dir_ + "/in.txt";
        mibtest::writeFile(path, text);
        HeadlessPanel panel;
        Messages messages(&panel);
        Scanner sc(&messages);
        // The message object asks for the line and text through these callbacks when it reports,
        // so it sees the scanner's position at that moment. They capture sc by reference and are
        // used only while sc lives.
        messages.setSource([&] { return sc.line(); }, [&] { return sc.text(); });
        sc.setFile(path);
        sc.reset();
        Scanned out;
        // The bound turns a scanner that never reaches its end into a failed comparison instead of
        // a hang.
        for (int guard = 0; guard < 100000; ++guard) {
            Token t = sc.next();
            if (t == T_END || t == T_ERROR)
                break;
            out.tokens.push_back(t);
            out.texts.push_back(sc.text());
            out.numbers.push_back(sc.number());
        }
        out.lines = sc.line();
        if (!panel.asked().empty())
            out.error = panel.asked()[0].text;
        return out;
    }
    testkit::TempDir tmp_{"lex_test"};
    std::string dir_;
};

// The rows show where words split and join. A double dash after a blank starts a comment, which
// ends at the next double dash or at the line end, yet inside foo--bar it belongs to the word.
// Between IMPORTS and its semicolon OBJECT-TYPE is a plain upper-case word, and after the
// semicolon it is the keyword again. In the last row the two bytes above ASCII vanish without a
// message.
TEST_F(ScanTest, TokensFollowTheLongestMatchRules) {
    struct Case {
        const char* input;
        std::vector<Token> tokens;
        std::vector<std::string> texts;
    } cases[] = {
        {"x -- comment -- y", {T_LOWER, T_LOWER}, {"x", "y"}},
        {"x -- to the end\ny", {T_LOWER, T_LOWER}, {"x", "y"}},
        {"OBJECT-TYPE", {T_OBJECT_TYPE}, {"OBJECT-TYPE"}},
        {"foo--bar", {T_LOWER}, {"foo--bar"}},
        {"a\r\n\tb", {T_LOWER, T_LOWER}, {"a", "b"}},
        {"0x12", {T_NUMBER, T_LOWER}, {"0", "x12"}},
        {"::= ... .. . ; , { } | [ ] < ( )",
         {T_ASSIGN, T_ELLIPSIS, T_RANGE, T_DOT, T_SEMI, T_COMMA, T_LBRACE, T_RBRACE, T_BAR, T_LBRACKET, T_RBRACKET,
          T_LT, T_LPAREN, T_RPAREN},
         {"::=", "...", "..", ".", ";", ",", "{", "}", "|", "[", "]", "<", "(", ")"}},
        {"0..255", {T_NUMBER, T_RANGE, T_NUMBER}, {"0", "..", "255"}},
        {"\"two\nlines\"", {T_STRING}, {"two\nlines"}},
        {"IMPORTS OBJECT-TYPE, TRAP-TYPE ; OBJECT-TYPE",
         {T_IMPORTS, T_UPPER, T_COMMA, T_UPPER, T_SEMI, T_OBJECT_TYPE},
         {"IMPORTS", "OBJECT-TYPE", ",", "TRAP-TYPE", ";", "OBJECT-TYPE"}},
        {"Integer INTEGER integer", {T_UPPER, T_INTEGER, T_LOWER}, {"Integer", "INTEGER", "integer"}},
        {"[[s octets]] [[x bits $ val]] << len >>",
         {T_DIR_s, T_DIR_x, T_DIR_VALUE, T_DIR_LENGTH}, {"octets", "bits ", " val", " len "}},
        {"%[ text %] %{ act\n %}", {T_BTEXT, T_ACTION}, {" text ", " act\n "}},
        {"caf\xc3\xa9 x", {T_LOWER, T_LOWER}, {"caf", "x"}},
    };
    for (const auto& c : cases) {
        Scanned s = scan(c.input);
        EXPECT_EQ(s.tokens, c.tokens) << c.input;
        EXPECT_EQ(s.texts, c.texts) << c.input;
        EXPECT_EQ(s.error, "") << c.input;
    }
}

// A minus sign wraps modulo 2^32, so -1 reads as 4294967295 without the flag. Values that do not
// fit are held at 0xFFFFFFFF with the flag set, so the flag alone tells 99999999999 from a real
// 4294967295.
TEST_F(ScanTest, NumbersAreThirtyTwoBitsAndOverflowIsFlagged) {
    struct Case {
        const char* input;
        uint32_t value;
        bool tooLarge;
    } cases[] = {
        {"4294967295", 4294967295u, false}, {"-1", 4294967295u, false}, {"-0", 0, false},
        {"'0101'B", 5, false},              {"'ff'H", 255, false},      {"''H", 0, false},
        {"'0123456789abcdef'H", 0xFFFFFFFFu, true}, {"99999999999", 0xFFFFFFFFu, true},
    };
    for (const auto& c : cases) {
        std::string path = dir_ + "/n.txt";
        mibtest::writeFile(path, c.input);
        HeadlessPanel panel;
        Messages messages(&panel);
        Scanner sc(&messages);
        sc.setFile(path);
        sc.reset();
        ASSERT_EQ(sc.next(), T_NUMBER) << c.input;
        EXPECT_EQ(sc.number(), c.value) << c.input;
        EXPECT_EQ(sc.numberTooLarge(), c.tooLarge) << c.input;
        EXPECT_EQ(sc.next(), T_END) << c.input;
    }
}

TEST_F(ScanTest, ErrorsNameTheirCause) {
    struct Case {
        const char* input;
        const char* message;
    } cases[] = {
        {"a_b", "unknown token: \"_\""},
        {"x # y", "unknown token: \"#\""},
        {"'12'Q", "unknown token: \"'\""},
        {"\"open", "end-of-file while reading string"},
        {"%{ open", "end-of-file while reading action"},
        {"%[ a\n %]", "newline in %[ %] construct"},
        {"[[z v]]", "unknown token: \"[[z\""},
        {"[[sx]]", "syntax error in [[ ... ]]"},
        {"[[x bits]]", "Missing '$' in [[ - ]]"},
        {"[[s open", "end-of-file while reading value"},
    };
    for (const auto& c : cases) {
        Scanned s = scan(c.input);
        EXPECT_NE(s.error.find(c.message), std::string::npos) << c.input << " gave " << s.error;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with its line number.
        EXPECT_EQ(s.error.rfind("line ", 0), 0u) << s.error;
    }
}

TEST_F(ScanTest, LinesCountPastSixteenBitsAndBlocksJoinSeamlessly) {
    // A word across the 20000-byte block boundary stays one word, and the
    // line counter does not wrap at 65536.
    std::string text(19996, ' ');
    // After 19996 blanks, "abcd" fills bytes 19996 to 19999 and "efgh" opens the next block.
    text += "abcdefgh\n";
    text += std::string(70000, '\n');
    text += "last";
    Scanned s = scan(text);
    ASSERT_EQ(s.texts, (std::vector<std::string>{"abcdefgh", "last"}));
    EXPECT_EQ(s.lines, 70002u);
}

} // namespace
