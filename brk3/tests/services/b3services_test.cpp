// BRK3's services as a later library builds them: from BRK3's sources
// into a program of its own (this test, which is not BRK3), each member
// called by the name and arguments the later libraries use, on windows
// of the test's own.
#include <handylib.h>
#include <knoblib.h>

#include <gtest/gtest.h>

#include <cstring>

#include "b3services.h"
#include "wintest.h"

// What a library building the services defines for them.
namespace brk3 {
HINSTANCE g_instance = 0;
}

namespace {

using namespace brk3;

class B3Services : public ::testing::Test {
protected:
    void SetUp() override {
        g_instance = GetModuleHandle(nullptr);
        g_cellsInstance = g_instance;
        knoblib = LoadLibrary("knoblib.dll");
        ASSERT_GE(uintptr_t(knoblib), 32u);
        // A holder with the redundancy window's 40 extra bytes.
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.cbWndExtra = 40;
        wc.hInstance = g_instance;
        wc.lpszClassName = "B3ServicesHolder";
        RegisterClass(&wc);
        window = CreateWindow("B3ServicesHolder", "holder", WS_POPUP, 0, 0, 416, 307, 0, 0, g_instance, nullptr);
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        if (IsWindow(window))
            DestroyWindow(window);
        if (uintptr_t(knoblib) >= 32)
            FreeLibrary(knoblib);
    }
    wintest::Session session;
    HINSTANCE knoblib = 0;
    HWND window = 0;
};

// The redundancy members on a holder window laid out as BRK3's redundancy
// window is: the retry block at word 12 and its index at word 8, the
// board-control table at word 18.
TEST_F(B3Services, TheRedundancyMembersKeepTheCircuitsAndBoardControls) {
    SetWindowWord(window, b3red::kRdWordWalkIndex, 0);
    const DWORD retries = 7;
    EXPECT_EQ(StoreCircuitListValue(window, &retries), 0) << "no block yet";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * 4);
    SetWindowWord(window, b3red::kRdWordRetryBlock, WORD(block));
    struct Case {
        WORD index;
        int stored;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 0}}) {
        SetWindowWord(window, b3red::kRdWordWalkIndex, c.index);
        EXPECT_EQ(StoreCircuitListValue(window, &retries), c.stored) << c.index;
    }
    auto* counts = static_cast<DWORD*>(GlobalLock(block));
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts[0], 7u);
    EXPECT_EQ(counts[1], 7u);
    GlobalUnlock(block);
    GlobalFree(block);

    g_portChildTableWord = b3red::kRdWordControlTable;
    EXPECT_EQ(DestroyPortChild(window, 3), 0) << "no table";
    EXPECT_EQ(IsPortChildUsable(window, 3, 1), 0);
    HLOCAL table = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, kPortChildTableBytes);
    SetWindowWord(window, b3red::kRdWordControlTable, WORD(table));
    HWND control = CreatePortChild(window, 3, 10, 10, kPortChildStyle, g_instance);
    ASSERT_TRUE(control);
    SendMessage(control, WM_COMMAND, KNOBSETPORTCOUNT, 4);
    SendMessage(control, WM_COMMAND, KNOBSETPORTSTATE, MAKELPARAM(2, KNOBSTATE_PRIMARY));
    EXPECT_EQ(IsPortChildUsable(window, 3, 2), 1);
    EXPECT_EQ(IsPortChildUsable(window, 3, 1), 0) << "a port without a role";
    EXPECT_EQ(IsPortChildUsable(window, 4, 2), 0) << "a slot without a control";
    EXPECT_EQ(DestroyPortChild(window, 3), 1);
    EXPECT_FALSE(IsWindow(control));
    EXPECT_EQ(DestroyPortChild(window, 3), 0);
    LocalFree(table);
    SetWindowWord(window, b3red::kRdWordControlTable, 0);

    EXPECT_EQ(CreateCircuitTimingFields(window, 243, 6), 1);
    for (int id = 1004; id <= 1009; ++id)
        EXPECT_TRUE(GetDlgItem(window, id)) << id;
    for (DWORD type : {0x10000u, 0x10001u})
        EXPECT_EQ(LOWORD(IsDualPortBoardType(type)), 1) << type;
    for (DWORD type : {0x10002u, 1u, 0x20000u})
        EXPECT_EQ(LOWORD(IsDualPortBoardType(type)), 0) << type;
}

// The graph scale and the alarm field rules.
TEST_F(B3Services, TheGraphScaleAndTheAlarmFieldRules) {
    EXPECT_EQ(ScaleGraphValue(0, 1.0), 0);
    EXPECT_EQ(ScaleGraphValue(10, 1.0), 200);
    EXPECT_EQ(ScaleGraphValue(100, 10.0), 200);
    HWND field = CreateWindow("edit", "", WS_CHILD, 0, 0, 50, 16, window, HMENU(30), g_instance, nullptr);
    ASSERT_TRUE(field);
    // The repeater family's string numbers: 1154 no number, 1155 out of
    // range, 1156 the broadcast field's.
    kvar4::AlarmRules rules = kvar4::kKvar4AlarmRules;
    rules.typeFormat = 1154;
    rules.typeRange = 1155;
    rules.broadcastFormat = 1156;
    rules.broadcastFlag = [](HWND) { return true; };
    struct Case {
        const char* text;
        WORD broadcast, percent;
        DWORD value;
    };
    for (const Case& c : {Case{"50", 0, 0, 50}, Case{"0", 0, 1155, 0}, Case{"101", 0, 1155, 101}, Case{"x", 1156, 1154, 0}}) {
        SetWindowText(field, c.text);
        DWORD value = 0;
        EXPECT_EQ(kvar4::CheckAlarmBroadcastField(window, 30, &value, rules), c.broadcast) << c.text;
        if (!c.broadcast)
            EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(kvar4::CheckAlarmTypePercent(window, 30, nullptr, rules), c.percent) << c.text;
    }
}

// The waiting dialog's procedure answers nothing for other messages.
TEST_F(B3Services, TheWaitingDialogAnswersOnlyItsOwnMessages) {
    EXPECT_EQ(B3WAITINGDLGPROC(window, WM_USER, 0, 0), 0);
}

} // namespace
