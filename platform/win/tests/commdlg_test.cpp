// GetOpenFileName and GetSaveFileName: answered by script under the
// harness, and as the layer's own dialog over a real folder.
#include <gtest/gtest.h>
#include <tempdir.h>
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

// Gives each test a folder with three files and a subfolder, and a request that is ready to use.
// The request points into dir, file and title, so these must stay in place while a test uses it;
// SaveFileName builds on the same set.
class OpenFileName : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tmp.str();
        // The names mix upper and lower case to try the filter, and DBMIB.DBD matches neither of
        // its patterns.
        for (const char* f : {"a.mib", "b.TXT", "DBMIB.DBD"}) std::fclose(std::fopen((dir + "/" + f).c_str(), "w"));
        mkdir((dir + "/sub").c_str(), 0755);
        // The Session's reset does not clear this record, so it is cleared here to let tests count
        // from zero.
        hubwin::clearRecordedOpenFileNames();
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = sizeof ofn;
        // Pairs of description and pattern, each ended by a NUL; the literal's own terminator adds
        // the second NUL that closes the list.
        ofn.lpstrFilter = "Last MIB\0a.mib\0MIB Definition\0*.MIB;*.TXT\0";
        // Filters count from 1, so this picks MIB Definition.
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
    testkit::TempDir tmp{"commdlg_test"};
    std::string dir;
    OPENFILENAME ofn;
    char file[256] = {};
    char title[64] = {};
};

TEST_F(OpenFileName, ScriptedAnswersAreCheckedAndDelivered) {
    hubwin::scriptOpenFileName("a.mib");
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(file), dir + "/a.mib");
    // Both offsets index into the full path: for /t/a.mib the name starts at 3 and the extension,
    // after the dot, at 5.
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
    // Zero after a FALSE answer means Cancel; the failures below leave a code of their own.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // Four bytes cannot hold even the bare name b.TXT, let alone its path.
    ofn.nMaxFile = 4;
    hubwin::scriptOpenFileName("b.TXT");
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    // The buffer is still too short here, so the code expected below shows that the structure size
    // is what gets reported.
    ofn.lStructSize = 3;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
}

// GetOpenFileName does not return until its dialog closes, so the test acts from the starved
// handler, which runs when the dialog's loop has nothing left to do.
TEST_F(OpenFileName, DialogListsMatchingFilesAndFoldersAndTakesTheTypedName) {
    hubwin::recordMessageBoxes(false);
    std::vector<std::string> files, folders;
    int step = 0;
    wintest::onStarved([&]() {
        HWND dlg = wintest::findTopLevel("#32770");
        // False says that the handler has nothing to offer, which keeps a loop without a dialog
        // from being fed keys.
        if (!dlg) return false;
        // The lists are read and the name typed on the first call only; a later call just presses
        // Return again, so the lines are not collected twice.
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
        // The key press carries the character and the release carries none; Return accepts the
        // typed name.
        hubwin::key(VK_RETURN, true, '\r');
        hubwin::key(VK_RETURN, false, 0);
        return true;
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    // The second filter applies without regard to case: a.mib matches *.MIB, and DBMIB.DBD is left
    // out.
    EXPECT_EQ(files, (std::vector<std::string>{"a.mib", "b.TXT"}));
    // Folders are listed whatever the filter says, with the parent first.
    EXPECT_EQ(folders, (std::vector<std::string>{"[..]", "[sub]"}));
    EXPECT_EQ(std::string(file), dir + "/b.TXT");
    EXPECT_EQ(wintest::findTopLevel("#32770"), 0);
}

// Save As, as the special filter database's save asks it: its filter, a
// default extension, and a question before a file is replaced.
class SaveFileName : public OpenFileName {
protected:
    void SetUp() override {
        // Must come first: it zeroes the whole structure and fills it for opening, and the lines
        // below replace what saving needs different.
        OpenFileName::SetUp();
        // The one file that already exists under the save filter, so typing keep leads to the
        // replace question.
        std::fclose(std::fopen((dir + "/keep.flt").c_str(), "w"));
        ofn.lpstrFilter = "Filter Files (*.flt)\0*.flt\0All Files (*.*)\0*.*\0";
        ofn.nFilterIndex = 1;
        // With no title given, the dialog falls back to its own, Save As, which the dialog test
        // checks.
        ofn.lpstrTitle = nullptr;
        ofn.lpstrDefExt = "flt";
        // On the way in the buffer holds the suggested name; on success the chosen path overwrites
        // it.
        std::strcpy(file, "Untitled.flt");
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
        wintest::clearBoxes();
    }
};

TEST_F(SaveFileName, ScriptedNamesTakeTheDefaultExtensionAndAFileIsReplacedOnlyWhenAllowed) {
    // One save request. Answering No to the question moves on to the next typed name, and when
    // none is left the request ends as Cancel.
    struct Case {
        const char* what;
        DWORD flags;
        std::vector<std::string> typed;  // scripted names, in turn
        std::vector<int> answers;        // of the replace questions, in turn
        const char* chosen;              // under the folder, or nullptr for Cancel
        size_t questions;
    };
    const Case kCases[] = {
        {"a new name", OFN_OVERWRITEPROMPT, {"new"}, {}, "new.flt", 0},
        {"a name with its own extension", OFN_OVERWRITEPROMPT, {"new.txt"}, {}, "new.txt", 0},
        {"an existing file, replaced", OFN_OVERWRITEPROMPT, {"keep"}, {IDYES}, "keep.flt", 1},
        {"an existing file kept, another name typed", OFN_OVERWRITEPROMPT, {"keep", "other"}, {IDNO},
         "other.flt", 1},
        {"an existing file kept, nothing else typed", OFN_OVERWRITEPROMPT, {"keep.flt"}, {IDNO},
         nullptr, 1},
        {"no question asked without the flag", 0, {"keep"}, {}, "keep.flt", 0},
        {"Cancel", OFN_OVERWRITEPROMPT, {""}, {}, nullptr, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        hubwin::clearRecordedOpenFileNames();
        wintest::clearBoxes();
        // Put back for each case, because an earlier success left a full path here and the record
        // is expected to show the suggestion.
        std::strcpy(file, "Untitled.flt");
        ofn.Flags = c.flags | OFN_HIDEREADONLY;
        for (const std::string& t : c.typed) hubwin::scriptOpenFileName(t);
        for (int a : c.answers) wintest::answerNextBox(a);
        BOOL ok = GetSaveFileName(&ofn);
        ASSERT_EQ(ok != FALSE, c.chosen != nullptr);
        if (c.chosen) {
            // The default extension is added only to a name without one: new becomes new.flt,
            // while new.txt stays as typed.
            EXPECT_EQ(std::string(file), dir + "/" + c.chosen);
            EXPECT_EQ(std::string(file + ofn.nFileOffset), c.chosen);
            EXPECT_STREQ(title, c.chosen);
        }
        ASSERT_EQ(wintest::boxes().size(), c.questions);
        for (const hubwin::RecordedBox& b : wintest::boxes()) {
            EXPECT_EQ(b.text,
                      dir + "/keep.flt\nThis file already exists.\n\nReplace existing file?");
            EXPECT_EQ(b.caption, "Save As");
            // The low four bits of the style hold the button set; icon and default button bits are
            // masked off.
            EXPECT_EQ(b.style & 0xF, static_cast<UINT>(MB_YESNO));
        }
        // Still one record when a second name was typed: the retry belongs to the same request.
        ASSERT_EQ(hubwin::recordedOpenFileNames().size(), 1u);
        const hubwin::RecordedOpenFileName& r = hubwin::recordedOpenFileNames()[0];
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.file, "Untitled.flt");
        EXPECT_EQ(r.defExt, "flt");
        EXPECT_EQ(r.filters, (std::vector<std::string>{"Filter Files (*.flt)", "*.flt",
                                                       "All Files (*.*)", "*.*"}));
        EXPECT_EQ(r.flags, c.flags | OFN_HIDEREADONLY);
    }
    // The Open dialog's record says it is no Save As.
    hubwin::clearRecordedOpenFileNames();
    // The flags of the last case still hold OFN_OVERWRITEPROMPT and keep.flt exists, so an Open
    // that heeded the flag would show up as a box below.
    hubwin::scriptOpenFileName("keep.flt");
    EXPECT_TRUE(GetOpenFileName(&ofn));
    ASSERT_EQ(hubwin::recordedOpenFileNames().size(), 1u);
    EXPECT_FALSE(hubwin::recordedOpenFileNames()[0].save);
    EXPECT_TRUE(wintest::boxes().empty()) << "opening replaces nothing";
}

// The handler runs twice: first it types the existing name and has No ready, then it finds the
// dialog still up and types a new one.
TEST_F(SaveFileName, DialogAsksBeforeReplacingAndStaysOpenForAnotherName) {
    hubwin::recordMessageBoxes(false);
    std::vector<std::string> files;
    std::string caption;
    bool stayed = false;
    int step = 0;
    wintest::onStarved([&]() {
        HWND dlg = wintest::findTopLevel("#32770");
        if (!dlg) return false;
        char buf[64] = {};
        if (step == 0) {
            GetWindowText(dlg, buf, sizeof buf);
            caption = buf;
            for (int i = 0; i < SendDlgItemMessage(dlg, 1120, LB_GETCOUNT, 0, 0); ++i) {
                SendDlgItemMessage(dlg, 1120, LB_GETTEXT, i, (LPARAM)buf);
                files.push_back(buf);
            }
            // The question is a box of its own; record it to answer it.
            hubwin::recordMessageBoxes(true);
            // Queued before Return is pressed, since the question opens while that key is being
            // handled.
            wintest::answerNextBox(IDNO);
            SetDlgItemText(dlg, 1152, "keep");
        } else {
            // Getting here means that the dialog was found again; one recorded box shows that the
            // question had been asked and answered by then.
            stayed = wintest::boxes().size() == 1;
            SetDlgItemText(dlg, 1152, "fresh");
        }
        ++step;
        hubwin::key(VK_RETURN, true, '\r');
        hubwin::key(VK_RETURN, false, 0);
        return true;
    });
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(caption, "Save As");
    // Of the files in the folder only this one matches *.flt.
    EXPECT_EQ(files, (std::vector<std::string>{"keep.flt"}));
    EXPECT_TRUE(stayed) << "No to the question leaves the dialog up";
    // The typed fresh gained the default extension, and as no such file exists there is no second
    // question, so the count below stays at one.
    EXPECT_EQ(std::string(file), dir + "/fresh.flt");
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].answer, IDNO);
    EXPECT_EQ(wintest::findTopLevel("#32770"), 0);
}

}  // namespace
