// The board-type texts as the type boxes read them: through HANDYLIB's
// module strings, by the low 16 bits of the type, nothing for a code
// without a text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "handylib.h"
#include "wintest.h"

namespace {

struct TypeText {
    DWORD code;
    const char* text;  // nullptr: nothing, the caller shows its own " unknown "
};

const TypeText kTypes[] = {
    {1, "Ethernet repeater board"},
    {12, "Ethernet repeater board"},
    {13, "Ethernet board, link and segment status"},
    {34, "Board without ports"},
    {43, "Board without ports"},
    {48, "Token ring board"},
    {49, "Token ring board with ring ports"},
    {53, "Token ring board with ring ports"},
    {63, "Token ring board"},
    {178, "Token ring management module"},
    {185, "Bridge board of the management module"},
    {189, "Board without redundancy ports"},
    {190, "Token ring board shown by type"},
    {240, "Board without ports"},
    {254, "Board without ports"},
    {305, "Token ring board with ring ports"},
    {319, "Token ring board"},
    {570, "Token ring board with ring ports"},
    {575, "Token ring board"},
    // The high word does not choose the text: the low word does.
    {0x00010031, "Token ring board with ring ports"},
    {0xFFFF00B2, "Token ring management module"},
    // Codes without a text: none set yet, between the families, past them.
    {0, nullptr},
    {14, nullptr},
    {64, nullptr},
    {255, nullptr},
    {576, nullptr},
    {0xFFFF, nullptr},
    {0x00010000, nullptr},
    {0x00010040, nullptr},
};

class SpecvqmTest : public ::testing::TestWithParam<TypeText> {
protected:
    wintest::Session session;
};

TEST_P(SpecvqmTest, TheTypeBoxesReadTheTextOfTheLowWord) {
    const TypeText& t = GetParam();
    char buffer[100];
    memset(buffer, 'x', sizeof buffer);
    int length = HANDYLOADMODULESTRING("specvqm.dll", t.code, buffer, sizeof buffer);
    if (t.text) {
        EXPECT_EQ(std::string(buffer), t.text);
        EXPECT_EQ(length, static_cast<int>(strlen(t.text)));
        // The board status window's 40-byte buffer holds every text whole.
        char status[40];
        EXPECT_EQ(HANDYLOADMODULESTRING("SPECVQM.DLL", t.code & 0xFFFF, status, sizeof status),
                  length);
        EXPECT_STREQ(status, t.text);
    } else {
        EXPECT_EQ(length, 0);
        EXPECT_STREQ(buffer, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, SpecvqmTest, ::testing::ValuesIn(kTypes),
                         [](const ::testing::TestParamInfo<TypeText>& info) {
                             char name[16];
                             snprintf(name, sizeof name, "Type%08X", info.param.code);
                             return std::string(name);
                         });

TEST(SpecvqmReading, TextsAreCutToTheBufferAndTheLibraryIsNotKept) {
    wintest::Session session;
    char small[6];
    EXPECT_EQ(HANDYLOADMODULESTRING("specvqm.dll", 48, small, sizeof small), 5);
    EXPECT_STREQ(small, "Token");
    // Each read loads the library for itself and lets it go again.
    EXPECT_EQ(GetModuleHandle("SPECVQM.DLL"), 0);
    HINSTANCE held = LoadLibrary("specvqm.dll");
    ASSERT_GE(held, 32);
    char buffer[100];
    EXPECT_GT(HANDYLOADMODULESTRING("specvqm.dll", 49, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetModuleUsage(held), 1);
    FreeLibrary(held);
    EXPECT_EQ(GetModuleHandle("SPECVQM.DLL"), 0);
}

}  // namespace
