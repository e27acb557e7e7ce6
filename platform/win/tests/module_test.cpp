/*
 * Loads and frees a small test library and checks use counts, export lookup, load errors and the
 * program's own module. The library keeps counters that the tests read through its export with
 * ordinal 5, so they can tell when its entry and exit code ran. Those counters survive a free and
 * a reload within the process, so the tests compare them with values read at the start. Loads are
 * paired with frees, since a leftover use would hold back the final exit call.
 */
#include <gtest/gtest.h>

#include "hubmodule.h"
#include "wintest.h"

namespace {

typedef int (FAR PASCAL* COUNTSPROC)(int);

class ModuleTest : public ::testing::Test {
protected:
    // One test sets the heap size to 0 to make LibMain refuse. Restoring it here also covers a
    // test that stops at a failed assertion.
    void TearDown() override { hubwin::setLibMainHeapSize(0x2000); }
    // Looks the export up on each call, so a dead instance gives -1. Selector 0 reads the LibMain
    // calls, 1 the WEP calls and 2 the heap size last passed in.
    int counts(HINSTANCE lib, int which) {
        auto f = reinterpret_cast<COUNTSPROC>(GetProcAddress(lib, MAKEINTRESOURCE(5)));
        return f ? f(which) : -1;
    }
    wintest::Session session;
};

TEST_F(ModuleTest, LoadLibraryByNameCountsUsesAndRunsLibMainOnceAndWepAtTheLastFree) {
    HINSTANCE lib = LoadLibrary("HUBWINTESTMOD.DLL");
    ASSERT_GE(lib, 32);
    int entries = counts(lib, 0), exits = counts(lib, 1);
    EXPECT_NE(counts(lib, 2), 0);  // LibMain got a heap
    // Neither case nor, as GetModuleHandle shows below, the extension matters to the name; a match
    // raises the use count.
    HINSTANCE again = LoadLibrary("hubwintestmod.dll");
    EXPECT_EQ(again, lib);
    EXPECT_EQ(GetModuleUsage(lib), 2);
    EXPECT_EQ(counts(lib, 0), entries);  // no second LibMain
    EXPECT_EQ(GetModuleHandle("HubWinTestMod"), lib);
    // LibMain registered this class as global, so it can be created without naming the library's
    // instance.
    HWND board = CreateWindow("TestBoardPortWindow", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_NE(board, 0);
    DestroyWindow(board);

    FreeLibrary(lib);
    EXPECT_EQ(GetModuleUsage(lib), 1);
    EXPECT_EQ(counts(lib, 1), exits);
    // Fetched while the instance is alive, because GetProcAddress fails after the last free. The
    // call through it then relies on the code still being mapped.
    auto countsProc = reinterpret_cast<COUNTSPROC>(GetProcAddress(lib, MAKEINTRESOURCE(5)));
    FreeLibrary(lib);
    EXPECT_EQ(countsProc(1), exits + 1);  // WEP ran once, at the last free
    EXPECT_EQ(GetModuleUsage(lib), 0);
    EXPECT_EQ(GetProcAddress(lib, "TestMod_Counts"), nullptr);  // the instance is dead
    EXPECT_EQ(CreateWindow("TestBoardPortWindow", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
    FreeLibrary(lib);  // one free too many does nothing

    // Loading again starts it over: a new instance, LibMain again.
    HINSTANCE reloaded = LoadLibrary("HUBWINTESTMOD.DLL");
    ASSERT_GE(reloaded, 32);
    EXPECT_NE(reloaded, lib);
    EXPECT_EQ(counts(reloaded, 0), entries + 1);
    FreeLibrary(reloaded);
}

TEST_F(ModuleTest, GetProcAddressFindsExportsByOrdinalOrByNameWithoutCase) {
    HINSTANCE lib = LoadLibrary("HUBWINTESTMOD.DLL");
    ASSERT_GE(lib, 32);
    FARPROC byOrdinal = GetProcAddress(lib, MAKEINTRESOURCE(5));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(GetProcAddress(lib, "testmod_counts"), byOrdinal);
    EXPECT_EQ(GetProcAddress(lib, "TESTMOD_COUNTS"), byOrdinal);
    EXPECT_NE(GetProcAddress(lib, MAKEINTRESOURCE(1)), nullptr);  // WEP
    // The library exports nothing under ordinal 4, and a gap in the numbering gives null instead
    // of a neighbour.
    EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(4)), nullptr);
    EXPECT_EQ(GetProcAddress(lib, "utlPickFile"), nullptr);
    EXPECT_EQ(GetProcAddress(0x1234, "TestMod_Counts"), nullptr);
    char path[512];
    ASSERT_GT(GetModuleFileName(lib, path, sizeof path), 0);
    EXPECT_NE(std::string(path).find("/hubwintestmod.so"), std::string::npos);
    FreeLibrary(lib);
}

TEST_F(ModuleTest, FailuresAnswerValuesBelowThirtyTwo) {
    EXPECT_EQ(LoadLibrary("NOSUCHLIB.DLL"), HINSTANCE_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(LoadLibrary("../etc/passwd"), HINSTANCE_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(LoadLibrary(nullptr), HINSTANCE_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(LoadLibrary(""), HINSTANCE_ERROR_FILE_NOT_FOUND);
    // A library whose LibMain refuses (no local heap) does not load.
    hubwin::setLibMainHeapSize(0);
    HINSTANCE refused = LoadLibrary("HUBWINTESTMOD.DLL");
    // With a heap of 0 LibMain returns 0. The failed load must leave no module behind, and must
    // not prevent the later one.
    EXPECT_EQ(refused, HINSTANCE_ERROR_INIT_FAILED);
    EXPECT_EQ(GetModuleHandle("HUBWINTESTMOD"), 0);
    hubwin::setLibMainHeapSize(0x2000);
    HINSTANCE lib = LoadLibrary("HUBWINTESTMOD.DLL");
    EXPECT_GE(lib, 32);
    FreeLibrary(lib);
}

TEST_F(ModuleTest, TheProgramIsAModuleOfItsOwn) {
    HMODULE self = GetModuleHandle(nullptr);
    EXPECT_GE(self, 32);
    EXPECT_EQ(GetModuleHandle(nullptr), self);
    EXPECT_EQ(GetModuleUsage(self), 1);
    FreeLibrary(self);  // the program is never freed
    EXPECT_EQ(GetModuleUsage(self), 1);
    // The lambda below captures nothing, so its findings go through statics.
    static int seenArgs = 0;
    static std::string seenLine;
    char a0[] = "rmon", a1[] = "10.0.0.1", a2[] = "public", a3[] = "OV";
    char* argv[] = {a0, a1, a2, a3};
    int code = hubwin::runWinMain(
        [](HINSTANCE inst, HINSTANCE prev, LPSTR line, int show) {
            // Becomes 1 only if all three conditions hold.
            seenArgs = inst >= 32 && prev == 0 && show == SW_SHOWNORMAL;
            seenLine = line;
            return 3;
        },
        4, argv);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(seenArgs, 1);
    // The command line leaves out the program name and joins the other arguments with single
    // spaces.
    EXPECT_EQ(seenLine, "10.0.0.1 public OV");
}

}  // namespace
