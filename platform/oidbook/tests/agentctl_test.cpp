// The agent control: what it tells its parent, and when.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agentctl.h"
#include "wintest.h"

namespace {

struct Note {
    UINT msg;
    WPARAM wParam;
    std::string text;
};
std::vector<Note> g_notes;

LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == OIDBOOK_COMMUNITY || msg == OIDBOOK_NEWADDRESS) {
        // Only OIDBOOK_NEWADDRESS has its lParam read as a text, which is copied at once into the
        // note; a community note is kept with an empty text.
        g_notes.push_back({msg, wParam, msg == OIDBOOK_NEWADDRESS ? reinterpret_cast<const char*>(lParam) : ""});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND makeParent() {
    WNDCLASS wc = {};
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = "AgentControlParent";
    RegisterClass(&wc);
    return CreateWindow("AgentControlParent", "", WS_POPUP, 0, 0, 480, 60, 0, 0, 0, nullptr);
}

TEST(AgentControl, TellsItsParentOfCommittedTexts) {
    wintest::Session session;
    g_notes.clear();
    HWND parent = makeParent();
    // 80 characters against a 64-byte buffer: OIDBOOKGETCOMMUNITY is expected to give back the
    // first 63 and a NUL.
    std::string longCommunity(80, 'c');
    HWND control = OIDBOOKNEWAGENTCONTROL(parent, 10, 10, 2, "10.1.2.3", longCommunity.c_str());
    ASSERT_NE(control, 0);
    EXPECT_TRUE(g_notes.empty()) << "the first note is posted, not sent";
    wintest::pumpUntilIdle();
    ASSERT_EQ(g_notes.size(), 1u);
    EXPECT_EQ(g_notes[0].msg, UINT(OIDBOOK_COMMUNITY));
    EXPECT_EQ(g_notes[0].wParam, 1u);
    char community[64] = {};
    OIDBOOKGETCOMMUNITY(control, community);
    EXPECT_EQ(std::string(community), std::string(63, 'c'));
    EXPECT_NE(wintest::style(wintest::child(control, OIDBOOK_COMMUNITYFIELD)) & ES_PASSWORD, 0u);

    // The steps share one control and build on each other. Step two leaves the field again with
    // the address unchanged and expects no note; in step one the new address is told before the
    // community. For OIDBOOK_COMMUNITY, wParam 0 goes with typing and 1 with a finished text.
    struct Step {
        int field;
        const char* text; // null: leave the text
        int notification;
        std::vector<std::pair<UINT, WPARAM>> notes;
    } const steps[] = {
        {OIDBOOK_ADDRESSFIELD, "10.1.2.4", EN_KILLFOCUS, {{OIDBOOK_NEWADDRESS, 0}, {OIDBOOK_COMMUNITY, 1}}},
        {OIDBOOK_ADDRESSFIELD, nullptr, EN_KILLFOCUS, {}},
        {OIDBOOK_COMMUNITYFIELD, "public", EN_CHANGE, {{OIDBOOK_COMMUNITY, 0}}},
        {OIDBOOK_COMMUNITYFIELD, nullptr, EN_KILLFOCUS, {{OIDBOOK_COMMUNITY, 1}}},
    };
    for (const Step& s : steps) {
        g_notes.clear();
        if (s.text)
            SetDlgItemText(control, s.field, s.text);
        // Setting an edit control's text can itself send EN_CHANGE, so those notes are dropped
        // here and only the ones of the command below are compared.
        g_notes.clear();
        wintest::command(control, s.field, s.notification);
        std::vector<std::pair<UINT, WPARAM>> got;
        for (const Note& n : g_notes)
            got.push_back({n.msg, n.wParam});
        EXPECT_EQ(got, s.notes) << s.field << " " << s.notification;
    }
    g_notes.clear();
    OIDBOOKSETADDRESS(control, "10.9.9.9");
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(g_notes[0].text, "10.9.9.9");
    // Setting the address must leave the community from step three alone.
    OIDBOOKGETCOMMUNITY(control, community);
    EXPECT_STREQ(community, "public");
    DestroyWindow(parent);
}

} // namespace
