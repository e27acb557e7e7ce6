// Imports by ordinal: loading an importer loads the library it imports
// from first (its LibMain, classes and resources), fills its slots, and
// refuses the load, leaving nothing loaded, when an import cannot be had.
#include <gtest/gtest.h>

#include <string>

#include "hubmodule.h"
#include "wintest.h"

namespace {

typedef int(FAR PASCAL* COUNTSPROC)(int);
typedef HWND(FAR PASCAL* OPENPROC)(HWND);

// The counters of a library, callable after its last free: a library is
// never unmapped, only its instance dies.
COUNTSPROC countsOf(HINSTANCE lib, int ordinal) {
    return reinterpret_cast<COUNTSPROC>(GetProcAddress(lib, MAKEINTRESOURCE(ordinal)));
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The imported library's counters, kept from one load of its own.
        HINSTANCE base = LoadLibrary("HUBWINTESTMOD.DLL");
        ASSERT_GE(base, 32);
        baseCounts = countsOf(base, 5);
        ASSERT_NE(baseCounts, nullptr);
        FreeLibrary(base);
        ASSERT_EQ(GetModuleHandle("HUBWINTESTMOD"), 0);
    }
    void TearDown() override { hubwin::setLibMainHeapSize(0x2000); }
    int baseEntries() { return baseCounts(0); }
    int baseExits() { return baseCounts(1); }
    int importerEntries() { return baseCounts(3); }
    wintest::Session session;
    COUNTSPROC baseCounts = nullptr;
};

TEST_F(ImportTest, TheImportedLibraryLoadsFirstAndItsWindowsAndResourcesAreItsOwn) {
    int entries = baseEntries(), exits = baseExits();
    HINSTANCE user = LoadLibrary("HUBWINIMPUSER.DLL");
    ASSERT_GE(user, 32);
    HINSTANCE base = GetModuleHandle("HUBWINTESTMOD");
    ASSERT_GE(base, 32);
    EXPECT_NE(base, user);
    EXPECT_EQ(GetModuleUsage(base), 1);
    COUNTSPROC userCounts = countsOf(user, 3);
    ASSERT_NE(userCounts, nullptr);
    EXPECT_EQ(baseEntries(), entries + 1);
    EXPECT_EQ(userCounts(2), entries + 1) << "the importer's LibMain already reached it";
    EXPECT_EQ(userCounts(3), 1) << "every slot filled";

    // The imported function opens a window of its own class, with its own
    // instance, through which its own strings are found.
    HWND parent = CreateWindow("static", "", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
    auto open = reinterpret_cast<OPENPROC>(GetProcAddress(user, "IMPUSER_OPEN"));
    ASSERT_NE(open, nullptr);
    HWND made = open(parent);
    ASSERT_TRUE(IsWindow(made));
    char text[64] = {};
    GetClassName(made, text, sizeof text);
    EXPECT_STREQ(text, "TestBoardPortWindow");
    HINSTANCE madeBy = static_cast<HINSTANCE>(GetWindowWord(made, GWW_HINSTANCE));
    EXPECT_EQ(madeBy, base);
    ASSERT_GT(LoadString(madeBy, 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "from the module");
    ASSERT_GT(LoadString(user, 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "from the importer");
    DestroyWindow(parent);

    // A second load of the importer loads nothing more; a load of the
    // imported library by someone else holds it past the importer.
    EXPECT_EQ(LoadLibrary("hubwinimpuser.dll"), user);
    EXPECT_EQ(GetModuleUsage(user), 2);
    EXPECT_EQ(GetModuleUsage(base), 1);
    EXPECT_EQ(userCounts(0), 1);
    EXPECT_EQ(LoadLibrary("HUBWINTESTMOD.DLL"), base);
    EXPECT_EQ(GetModuleUsage(base), 2);
    FreeLibrary(user);
    EXPECT_EQ(GetModuleUsage(base), 2);
    FreeLibrary(user);
    EXPECT_EQ(GetModuleUsage(user), 0);
    EXPECT_EQ(userCounts(1), 1) << "the importer's WEP ran";
    EXPECT_EQ(userCounts(3), 0) << "its slots are cleared";
    EXPECT_EQ(GetModuleUsage(base), 1);
    EXPECT_EQ(baseExits(), exits);
    FreeLibrary(base);
    EXPECT_EQ(GetModuleUsage(base), 0);
    EXPECT_EQ(baseExits(), exits + 1);
    EXPECT_EQ(GetModuleHandle("HUBWINTESTMOD"), 0);
    EXPECT_EQ(CreateWindow("TestBoardPortWindow", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0)
        << "its class went with it";

    // Alone, the importer's last free frees the imported library too.
    user = LoadLibrary("HUBWINIMPUSER.DLL");
    ASSERT_GE(user, 32);
    EXPECT_EQ(userCounts(0), 2);
    EXPECT_EQ(userCounts(3), 1);
    base = GetModuleHandle("HUBWINTESTMOD");
    EXPECT_EQ(GetModuleUsage(base), 1);
    FreeLibrary(user);
    EXPECT_EQ(GetModuleUsage(base), 0);
    EXPECT_EQ(GetModuleHandle("HUBWINTESTMOD"), 0);
    EXPECT_EQ(baseExits(), exits + 2);
}

TEST_F(ImportTest, AnImportThatCannotBeHadRefusesTheLoadAndLeavesNothingLoaded) {
    struct Case {
        const char* library;
        WORD heapSize;
        HINSTANCE code;
    };
    static const Case kCases[] = {
        {"HUBWINIMPNOORDINAL.DLL", 0x2000, HINSTANCE_ERROR_INVALID_FILE},
        {"HUBWINIMPWRONGNAME.DLL", 0x2000, HINSTANCE_ERROR_INVALID_FILE},
        {"HUBWINIMPNOLIBRARY.DLL", 0x2000, HINSTANCE_ERROR_FILE_NOT_FOUND},
        // The imported library's own LibMain refuses (no local heap).
        {"HUBWINIMPUSER.DLL", 0, HINSTANCE_ERROR_INIT_FAILED},
    };
    for (const Case& c : kCases) {
        for (bool held : {false, true}) {
            if (held && c.heapSize == 0) continue;  // a loaded library's LibMain is done
            SCOPED_TRACE(std::string(c.library) + (held ? ", imported library held" : ""));
            HINSTANCE base = 0;
            if (held) {
                base = LoadLibrary("HUBWINTESTMOD.DLL");
                ASSERT_GE(base, 32);
            }
            int entries = baseEntries(), exits = baseExits(), importers = importerEntries();
            hubwin::setLibMainHeapSize(c.heapSize);
            HINSTANCE refused = LoadLibrary(c.library);
            hubwin::setLibMainHeapSize(0x2000);
            EXPECT_EQ(refused, c.code);
            EXPECT_EQ(GetModuleHandle(c.library), 0);
            EXPECT_EQ(importerEntries(), importers) << "the importer's LibMain never ran";
            if (held) {
                EXPECT_EQ(GetModuleUsage(base), 1) << "its use is given back";
                EXPECT_EQ(baseEntries(), entries);
                FreeLibrary(base);
            } else {
                EXPECT_EQ(GetModuleHandle("HUBWINTESTMOD"), 0) << "loaded for it, freed again";
                EXPECT_EQ(baseEntries(), entries + 1);
                // A LibMain that refused gets no WEP.
                EXPECT_EQ(baseExits(), exits + (c.heapSize ? 1 : 0));
            }
        }
    }
    // The sound importer still loads afterwards.
    HINSTANCE user = LoadLibrary("HUBWINIMPUSER.DLL");
    EXPECT_GE(user, 32);
    FreeLibrary(user);
    EXPECT_EQ(GetModuleHandle("HUBWINTESTMOD"), 0);
}

}  // namespace
