// GetOpenFileName: answered by script under the harness, and as the
// layer's own dialog over a real folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commdlg.h"
#include "windows.h"
#include "wintest.h"

namespace {

class OpenFileName : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/commdlg_test_XXXXXX";
        dir = mkdtemp(pattern);
        for (const char* f : {"a.mib", "b.TXT", "DBMIB.DBD"}) std::fclose(std::fopen((dir + "/" + f).c_str(), "w"));
        mkdir((dir + "/sub").c_str(), 0755);
        hubwin::clearRecordedOpenFileNames();
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = "Last MIB\0a.mib\0MIB Definition\0*.MIB;*.TXT\0";
        ofn.nFilterIndex = 2;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        ofn.lpstrInitialDir = dir.c_str();
        ofn.lpstrTitle = "Open MIB for Compiling";
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    }
    wintest::Session session;
    std::string dir;
    OPENFILENAME ofn;
    char file[256] = {};
    char title[64] = {};
};

TEST_F(OpenFileName, ScriptedAnswersAreCheckedAndDelivered) {
    hubwin::scriptOpenFileName("a.mib");
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(file), dir + "/a.mib");
    EXPECT_EQ(std::string(file + ofn.nFileOffset), "a.mib");
    EXPECT_EQ(std::string(file + ofn.nFileExtension), "mib");
    EXPECT_STREQ(title, "a.mib");
    ASSERT_EQ(hubwin::recordedOpenFileNames().size(), 1u);
    const hubwin::RecordedOpenFileName& r = hubwin::recordedOpenFileNames()[0];
    EXPECT_EQ(r.title, "Open MIB for Compiling");
    EXPECT_EQ(r.filters, (std::vector<std::string>{"Last MIB", "a.mib", "MIB Definition", "*.MIB;*.TXT"}));
    EXPECT_EQ(r.initialDir, dir);

    // A missing file (it must exist), no script (Cancel) and a short buffer fail.
    hubwin::scriptOpenFileName("missing.mib");
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ofn.nMaxFile = 4;
    hubwin::scriptOpenFileName("b.TXT");
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    ofn.lStructSize = 3;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
}

TEST_F(OpenFileName, DialogListsMatchingFilesAndFoldersAndTakesTheTypedName) {
    hubwin::recordMessageBoxes(false);
    std::vector<std::string> files, folders;
    int step = 0;
    wintest::onStarved([&]() {
        HWND dlg = wintest::findTopLevel("#32770");
        if (!dlg) return false;
        if (step++ == 0) {
            char buf[64];
            for (int i = 0; i < SendDlgItemMessage(dlg, 1120, LB_GETCOUNT, 0, 0); ++i) {
                SendDlgItemMessage(dlg, 1120, LB_GETTEXT, i, (LPARAM)buf);
                files.push_back(buf);
            }
            for (int i = 0; i < SendDlgItemMessage(dlg, 1121, LB_GETCOUNT, 0, 0); ++i) {
                SendDlgItemMessage(dlg, 1121, LB_GETTEXT, i, (LPARAM)buf);
                folders.push_back(buf);
            }
            SetDlgItemText(dlg, 1152, "b.TXT");
        }
        hubwin::key(VK_RETURN, true, '\r');
        hubwin::key(VK_RETURN, false, 0);
        return true;
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(files, (std::vector<std::string>{"a.mib", "b.TXT"}));
    EXPECT_EQ(folders, (std::vector<std::string>{"[..]", "[sub]"}));
    EXPECT_EQ(std::string(file), dir + "/b.TXT");
    EXPECT_EQ(wintest::findTopLevel("#32770"), 0);
}

}  // namespace
