// PICKLIB as the special filter database windows use it: loaded by file
// name, its functions bound by name; the dialogs answered by the window
// layer's script, their requests and boxes read back.
#include <commdlg.h>
#include <gtest/gtest.h>
#include <hubwin.h>

#include <cstring>
#include <fstream>
#include <string>

#include "picklib.h"
#include "tempdir.h"
#include "wintest.h"

namespace {

// Loads the library anew for each test and binds its functions by name, as the windows do. A test
// first queues the file names and box answers, then calls the function, which runs its dialogs
// without a user, and last reads back the recorded requests and boxes.
class Picklib : public ::testing::Test {
protected:
    void SetUp() override {
        hubwin::clearRecordedOpenFileNames();
        library = LoadLibrary("picklib.dll");
        // LoadLibrary answers an error code below 32 when it fails, so zero is not the only bad
        // value.
        ASSERT_GE(uintptr_t(library), 32u);
        pickFile = reinterpret_cast<PICKLIBPICKPROC>(GetProcAddress(library, "utlPickFile"));
        saveAs = reinterpret_cast<PICKLIBPICKPROC>(GetProcAddress(library, "utlSaveAs"));
        split = reinterpret_cast<PICKLIBSPLITPROC>(GetProcAddress(library, "split"));
        ASSERT_TRUE(pickFile && saveAs && split);
    }
    void TearDown() override {
        hubwin::clearRecordedOpenFileNames();
        // The same bound as in SetUp: after a failed load there is nothing to free.
        if (uintptr_t(library) >= 32)
            FreeLibrary(library);
    }
    void touch(const std::string& path) { std::ofstream(path) << "x"; }

    wintest::Session session;
    testkit::TempDir dir{"picklib"};
    HINSTANCE library = 0;
    PICKLIBPICKPROC pickFile = nullptr, saveAs = nullptr;
    PICKLIBSPLITPROC split = nullptr;
};

TEST_F(Picklib, OpenOffersTheFilterFilesAndAnswersThePickedPath) {
    const std::string file = dir.file("rules.flt");
    touch(file);
    // Queued before the call, because the dialog takes its answer from the script while pickFile
    // is running.
    hubwin::scriptOpenFileName(file);
    char path[PICKLIB_PATH_SIZE] = {};
    EXPECT_NE(pickFile(0, "rules.flt", path), 0);
    EXPECT_EQ(std::string(path), file);
    ASSERT_EQ(hubwin::recordedOpenFileNames().size(), 1u);
    const hubwin::RecordedOpenFileName& r = hubwin::recordedOpenFileNames()[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.file, "rules.flt");
    ASSERT_GE(r.filters.size(), 2u);
    // Filters alternate label and pattern, so index 1 is the pattern of the first pair.
    EXPECT_EQ(r.filters[1], "*.flt");
    EXPECT_TRUE(r.flags & OFN_FILEMUSTEXIST);
    // Cancel, and a file that does not exist, pick nothing.
    hubwin::scriptOpenFileName("");
    EXPECT_EQ(pickFile(0, "", path), 0);
    hubwin::scriptOpenFileName(dir.file("missing.flt"));
    EXPECT_EQ(pickFile(0, "", path), 0);
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(Picklib, SaveAsAsksBeforeReplacingAFile) {
    const std::string old = dir.file("old.flt");
    touch(old);
    char path[PICKLIB_PATH_SIZE] = {};
    // No to the question: the next name typed is taken.
    hubwin::scriptOpenFileName(old);
    // Typed without an extension; the dialog's default "flt" makes it new.flt.
    hubwin::scriptOpenFileName(dir.file("new"));
    wintest::answerNextBox(IDNO);
    EXPECT_NE(saveAs(0, "", path), 0);
    EXPECT_EQ(std::string(path), dir.file("new.flt"));
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_NE(wintest::boxes()[0].text.find("Replace existing file?"), std::string::npos);
    // The current name was empty, so the default name is offered.
    EXPECT_EQ(hubwin::recordedOpenFileNames().back().file, "Untitled.flt");
    // Yes replaces.
    wintest::clearBoxes();
    hubwin::scriptOpenFileName(old);
    wintest::answerNextBox(IDYES);
    EXPECT_NE(saveAs(0, "old.flt", path), 0);
    EXPECT_EQ(std::string(path), old);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

TEST_F(Picklib, APathOverSeventyNineCharactersIsRefusedAndTheDialogStays) {
    std::string deep = dir.str();
    // Makes the folder alone at least 80 characters long, so any file in it is beyond the 79 that
    // fit.
    while (deep.size() < 80)
        deep += "/folder";
    // The folder must exist, or the dialog would refuse the path for that reason and not for its
    // length.
    std::filesystem::create_directories(deep);
    const std::string longFile = deep + "/f.flt";
    const std::string shortFile = dir.file("f.flt");
    touch(longFile);
    touch(shortFile);
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "Save As" : "Open");
        wintest::clearBoxes();
        // Save As is given a new name there (no replace question first).
        hubwin::scriptOpenFileName(save ? deep + "/g.flt" : longFile);
        hubwin::scriptOpenFileName(shortFile);
        // The first answer closes the box about the length; the second agrees to replace the short
        // file, which touch() has made.
        if (save)
            wintest::answerNextBox(IDOK), wintest::answerNextBox(IDYES);
        // Eight bytes more than the library may write, filled with '#', so that a write past the
        // limit shows.
        char path[PICKLIB_PATH_SIZE + 8];
        std::memset(path, '#', sizeof path);
        EXPECT_NE((save ? saveAs : pickFile)(0, "", path), 0);
        EXPECT_EQ(std::string(path), shortFile);
        EXPECT_EQ(path[PICKLIB_PATH_SIZE], '#');  // nothing past the caller's 80 bytes
        ASSERT_GE(wintest::boxes().size(), 1u);
        EXPECT_NE(wintest::boxes()[0].text.find("too long: at most 79 characters"), std::string::npos);
    }
}

TEST_F(Picklib, SplitCutsTheNameToEightAndTheExtensionToThree) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    };
    // Covers both cuts, a path without folder or extension, a dot in the folder only, two dots in
    // the name, where the last one counts, and an empty path.
    const Case cases[] = {
        {"/home/op/rules.flt", "/home/op/", "rules", "flt"},
        {"/home/op/averylongname.filter", "/home/op/", "averylon", "fil"},
        {"rules", "", "rules", ""},
        {"/a.b/noext", "/a.b/", "noext", ""},
        {"/x/two.dots.flt", "/x/", "two.dots", "flt"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char d[PICKLIB_PATH_SIZE], n[PICKLIB_NAME_SIZE], e[PICKLIB_EXT_SIZE];
        // Filled with '#' so that a missing ending zero would spoil the comparison.
        std::memset(d, '#', sizeof d), std::memset(n, '#', sizeof n), std::memset(e, '#', sizeof e);
        split(c.path, d, n, e);
        EXPECT_STREQ(d, c.dir);
        EXPECT_STREQ(n, c.name);
        EXPECT_STREQ(e, c.ext);
        // 8 + 1 + 3 characters: the joined name.ext stays within the length picklib.h promises.
        EXPECT_LE(std::strlen(n) + 1 + std::strlen(e), 12u);
    }
}

}  // namespace
