// Every topic a Help button of RMON or MIBFORGE asks for has its text: a
// title and lines that say what the window shows and what its buttons do.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "handylib.h"
#include "wintest.h"

namespace {

struct Topic {
    const char* base;
    LONG number;
    const char* title;
};

// The topics the programs' Help buttons and dialogs ask for.
const Topic kTopics[] = {
    {"rmon", 100, "RMON Interfaces"},     {"rmon", 117, "RMON Statistics List"},
    {"rmon", 119, "RMON Statistics"},     {"rmon", 127, "RMON History List"},
    {"rmon", 134, "RMON History"},        {"rmon", 153, "RMON Alarm/Event List"},
    {"rmon", 169, "RMON Alarm Entry"},    {"rmon", 171, "RMON Event Entry"},
    {"rmon", 173, "RMON Event Log"},      {"rmon", 177, "RMON Host Table List"},
    {"rmon", 180, "RMON Hosts"},          {"rmon", 191, "RMON TopN List"},
    {"rmon", 194, "RMON TopN Report"},    {"rmon", 202, "RMON TopN Entry"},
    {"rmon", 205, "RMON Matrix"},         {"rmon", 217, "RMON History Control Entry"},
    {"oidgrove", 132, "MibForge"},
};

TEST(HelpTexts, EveryTopicTheProgramsAskForHasItsText) {
    // A windows folder of our own whose WIN.INI points at the shipped texts.
    char dir[] = "/tmp/hubdesk-help-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("HUBDESK_WINDIR", dir, 1);
    std::ofstream(std::string(dir) + "/WIN.INI")
        << "[HandyLib]\nHelpDirectory=" << std::getenv("HUBDESK_SOURCE_DIR") << "/help\n";
    wintest::Session session;
    for (const Topic& t : kTopics) {
        HWND owner = CreateWindow("static", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        HANDYSHOWHELP(owner, t.number, t.base);
        std::string text = handylib::helpViewerText(t.base);
        EXPECT_EQ(text.rfind(std::string(t.title) + "\n\n", 0), 0u) << t.base << " " << t.number << ":\n" << text;
        EXPECT_GT(text.size(), 150u) << t.base << " " << t.number;
        if (std::string(t.base) == "rmon" && t.number != 205 && t.number != 180)
            EXPECT_NE(text.find("Help"), std::string::npos) << "what the Help button does, " << t.number;
        HANDYCLOSEHELP(owner, t.base);
        DestroyWindow(owner);
    }
    (void)!std::system((std::string("rm -rf '") + dir + "'").c_str());
}

}  // namespace
