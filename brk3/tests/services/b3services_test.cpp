// BRK3's services as a later library builds them: from BRK3's sources
// into a program of its own (this test, which is not BRK3), each member
// called by the name and arguments the later libraries use, on windows
// of the test's own.
#include <handylib.h>
#include <knoblib.h>
#include <torv.h>
#include <torvread.h>
#include <widglib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "b3services.h"
#include "wintest.h"

// What a library building the services defines for them.
namespace brk3 {
HINSTANCE g_instance = 0;
// Bevels of this program's own, not BRK3's: they are the caller's.
const BevelGeometry g_bevelFrames = {5, 20, 4, 50, 30, 8, 60};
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

// ---- The status window's board services, on a holder window ------------------

// A reply buffer with 32-bit values at the offsets given.
std::vector<uint8_t> reply(size_t size, std::initializer_list<std::pair<size_t, uint32_t>> values) {
    std::vector<uint8_t> r(size);
    for (auto [at, v] : values)
        std::memcpy(r.data() + at, &v, 4);
    return r;
}

torv::ShownBoard shown(HWND board) {
    torv::ShownBoard b;
    EXPECT_TRUE(torv::shownBoard(board, b));
    return b;
}

class B3BoardServices : public B3Services {
protected:
    void SetUp() override {
        B3Services::SetUp();
        for (WORD id = 0; id < 4; ++id) {
            boards[id] = TORVCREATEBOARD(g_instance, window, id, 201 - 27 * id, 66, WORD(id + 1), TORV_CALLER_BRK3, 0);
            ASSERT_TRUE(boards[id]);
        }
    }
    // The span record of word 18: start, low, current, high, shown.
    HGLOBAL makeSpan(std::initializer_list<uint16_t> words = {0, 0, 0, 0, 0}) {
        HGLOBAL span = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);
        auto* w = static_cast<uint16_t*>(GlobalLock(span));
        std::copy(words.begin(), words.end(), w);
        GlobalUnlock(span);
        SetWindowWord(window, kWordSpan, WORD(span));
        return span;
    }
    std::vector<uint16_t> spanWords(HGLOBAL span) {
        auto* w = static_cast<uint16_t*>(GlobalLock(span));
        std::vector<uint16_t> out(w, w + 5);
        GlobalUnlock(span);
        return out;
    }
    HWND boards[4] = {};
};

// Board replies go into the board controls; every member leaves a missing
// control alone and reads 0 from it.
TEST_F(B3BoardServices, BoardRepliesAndValuesGoToTheBoardControls) {
    const auto ethernet = reply(40, {{25, 12}, {29, 0x10001}});
    ShowBoardPortsAndType(window, 0, ethernet.data());
    torv::ShownBoard b = shown(boards[0]);
    EXPECT_EQ(b.ports.size(), 12u);
    EXPECT_EQ(b.type, 1) << "the low word of the type";
    EXPECT_EQ(b.typeText, HANDYBOARDTYPETEXT(0x10001)) << "the text of the whole type";

    const auto ring = reply(24, {{8, 8}, {12, 49}, {16, 3}});
    ShowRingBoardPortsAndType(window, 1, ring.data());
    b = shown(boards[1]);
    EXPECT_EQ(b.ports.size(), 8u);
    EXPECT_EQ(b.type, 49);
    EXPECT_EQ(b.typeText, HANDYBOARDTYPETEXT(49));
    ShowRingBoardPortsAndValue(window, 1, ring.data());
    EXPECT_EQ(shown(boards[1]).ringPorts, 3);
    SET_TR_BOARD_SPEED(window, 1, 16);
    EXPECT_EQ(GET_TR_BOARD_SPEED(window, 1), 16);
    EXPECT_EQ(shown(boards[1]).ringSpeed, 16);

    // The HLM getters read what the control keeps, in their order.
    TORVSETHLMLEFT(boards[2], 1);
    TORVSETHLMRIGHT(boards[2], 2);
    TORVSETHLMBYPASS(boards[2], 3);
    TORVSETHLMLEFTARC(boards[2], 1);
    TORVSETHLMRIGHTARC(boards[2], 0);
    TORVSETHLMBYPASSLINE(boards[2], 1);
    TORVSETHLMSTATE(boards[2], 4);
    using Getter = WORD (*)(HWND, int);
    const std::pair<Getter, WORD> getters[] = {
        {GET_HLM_LEFT, 1}, {GET_HLM_RIGHT, 2}, {GET_HLM_BYPASS, 3}, {GET_HLM_LEFTARC, 1},
        {GET_HLM_RIGHTARC, 0}, {GET_HLM_BYPASSLINE, 1}, {GET_HLM_STATE, 4}, {GET_TR_BOARD_SPEED, 0},
    };
    for (size_t k = 0; k < std::size(getters); ++k) {
        EXPECT_EQ(getters[k].first(window, 2), getters[k].second) << "getter " << k;
        for (int missing : {3, 8, -1})
            EXPECT_EQ(getters[k].first(window, missing), 0) << "getter " << k << " of id " << missing;
    }
    // Nothing happens to a control that is not there (the holder's children
    // stay the four boards).
    for (int missing : {3, 8, -1}) {
        ShowBoardPortsAndType(window, missing, ethernet.data());
        ShowRingBoardPortsAndType(window, missing, ring.data());
        ShowRingBoardPortsAndValue(window, missing, ring.data());
        SET_TR_BOARD_SPEED(window, missing, 4);
        const uint8_t pair[60] = {};
        SlotRecord record = {};
        ShowPortLoad(window, missing, pair, reinterpret_cast<uint8_t*>(&record));
    }
    EXPECT_EQ(wintest::children(window).size(), 4u);
}

// The load of a port pair: the first reply only keeps the counters and the
// ticks; the next gives hundredths of a percent of 10 Mbit/s, across a
// counter wrap, at most 0xFFFF; a port number outside 1-24 is left out.
TEST_F(B3BoardServices, PortLoadIsMeasuredBetweenTwoReplies) {
    TORVSETPORTCOUNT(boards[0], 24);
    TORVSETVIEWMODE(boards[0], 1);
    SlotRecord record = {};
    auto* raw = reinterpret_cast<uint8_t*>(&record);
    const auto first = reply(60, {{20, 1}, {24, 2}, {52, 1000}, {56, 0xFFFFFF00u}});
    ShowPortLoad(window, 0, first.data(), raw);
    EXPECT_EQ(record.bytes[0], 1000u);
    EXPECT_EQ(record.bytes[1], 0xFFFFFF00u);
    EXPECT_EQ(record.sampled[0], 1u);
    EXPECT_EQ(shown(boards[0]).ports[0].load, 0) << "no load from one sample";

    wintest::advance(1000);
    // 125000 bytes in a second are 1 Mbit/s: 10.00 %; the second counter
    // wrapped by 0x200 bytes.
    const auto second = reply(60, {{20, 1}, {24, 2}, {52, 126000}, {56, 0x100}});
    ShowPortLoad(window, 0, second.data(), raw);
    torv::ShownBoard b = shown(boards[0]);
    EXPECT_EQ(b.ports[0].load, 1000);
    EXPECT_EQ(b.ports[1].load, 0x200 * 200 / 25000);
    EXPECT_EQ(record.ticks[0], GetTickCount());

    wintest::advance(1);
    const auto flood = reply(60, {{20, 1}, {24, 2}, {52, 126000 + 100000000}, {56, 0x100}});
    ShowPortLoad(window, 0, flood.data(), raw);
    EXPECT_EQ(shown(boards[0]).ports[0].load, 0xFFFF);

    const SlotRecord before = record;
    for (uint32_t port : {0u, 25u, 0xFFFFFFFFu}) {
        const auto outside = reply(60, {{20, port}, {24, port}, {52, 5}, {56, 5}});
        ShowPortLoad(window, 0, outside.data(), raw);
    }
    EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0) << "ports outside the table leave the record";
}

// Bus replies of three boards, read upwards from slot 2 as a cycle does:
// slot 2 joined on its left, slot 3 bypassed, slot 4 joined on its right:
// the span is drawn from slot 2 to slot 4 across the bypassed one, and
// every reply answers 406.
TEST_F(B3BoardServices, BusRepliesDrawTheSpanAcrossABypassedBoard) {
    HGLOBAL span = makeSpan();
    struct Step {
        uint32_t left, right, bypass, slot;
        WORD state;
    };
    for (const Step& s : {Step{2, 1, 1, 2, 3}, Step{2, 2, 2, 3, 1}, Step{1, 2, 1, 4, 4}}) {
        const auto r = reply(16, {{0, s.left}, {4, s.right}, {8, s.bypass}, {12, s.slot}});
        EXPECT_EQ(HandleHlmConnectionReply(window, r.data()), 406);
        const int id = int(s.slot - 1);
        EXPECT_EQ(GET_HLM_STATE(window, id), s.state) << "slot " << s.slot;
        EXPECT_EQ(GET_HLM_LEFT(window, id), s.left);
        EXPECT_EQ(GET_HLM_RIGHT(window, id), s.right);
        EXPECT_EQ(GET_HLM_BYPASS(window, id), s.bypass);
    }
    EXPECT_EQ(GET_HLM_LEFTARC(window, 1), 1);
    EXPECT_EQ(GET_HLM_BYPASSLINE(window, 2), 1);
    EXPECT_EQ(GET_HLM_RIGHTARC(window, 3), 1);
    EXPECT_EQ(GET_HLM_RIGHTARC(window, 1) + GET_HLM_LEFTARC(window, 3) + GET_HLM_LEFTARC(window, 0), 0);
    EXPECT_EQ(spanWords(span)[2], 3) << "the board last read";

    // A slot outside the chassis, or no span record: 406 and nothing changes.
    for (uint32_t slot : {0u, 9u}) {
        const auto r = reply(16, {{0, 3}, {4, 3}, {8, 2}, {12, slot}});
        EXPECT_EQ(HandleHlmConnectionReply(window, r.data()), 406);
    }
    SetWindowWord(window, kWordSpan, 0);
    const auto r = reply(16, {{0, 3}, {4, 3}, {8, 2}, {12, 4}});
    EXPECT_EQ(HandleHlmConnectionReply(window, r.data()), 406);
    EXPECT_EQ(GET_HLM_STATE(window, 3), 4);
    EXPECT_EQ(GET_HLM_RIGHTARC(window, 3), 1);
    GlobalFree(span);
}

// ClearHlmSpan erases a shown span that starts at or above the low mark and
// below the board last read, and always drops the shown flag.
TEST_F(B3BoardServices, ClearingTheSpanErasesOnlyAShownSpan) {
    auto drawSpan = [&] {
        TORVSETHLMLEFTARC(boards[0], 1);
        TORVSETHLMBYPASSLINE(boards[1], 1);
        TORVSETHLMRIGHTARC(boards[2], 1);
    };
    auto drawn = [&] {
        return GET_HLM_LEFTARC(window, 0) + GET_HLM_BYPASSLINE(window, 1) + GET_HLM_RIGHTARC(window, 2);
    };
    struct Case {
        uint16_t start, low, current, shown;
        int left;  // marks left drawn
    };
    for (const Case& c : {Case{0, 0, 2, 1, 0}, Case{0, 0, 2, 0, 3}, Case{2, 0, 2, 1, 3}, Case{0, 1, 2, 1, 3}}) {
        drawSpan();
        HGLOBAL span = makeSpan({c.start, c.low, c.current, 0, c.shown});
        ClearHlmSpan(window);
        EXPECT_EQ(drawn(), c.left) << c.start << " " << c.low << " " << c.current << " " << c.shown;
        EXPECT_EQ(spanWords(span)[4], 0);
        GlobalFree(span);
    }
    SetWindowWord(window, kWordSpan, 0);
    ClearHlmSpan(window);
    EXPECT_EQ(drawn(), 3) << "no record: nothing";
}

// ---- Painting members, on a bitmap and on a window ------------------------------

class B3PaintServices : public B3Services {
protected:
    void SetUp() override {
        B3Services::SetUp();
        dc = CreateCompatibleDC(0);
        bitmap = CreateCompatibleBitmap(dc, 120, 90);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 120, 90, WHITENESS);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        B3Services::TearDown();
    }
    bool black(int x, int y) { return GetPixel(dc, x, y) == RGB(0, 0, 0); }
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
};

// The bevels go where the calling library's geometry puts them: here left
// from (5, 20), 4 deep, 50 high; top from (30, 8), 4 deep, 60 long.
TEST_F(B3PaintServices, BevelsFollowTheLibrarysGeometry) {
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    PaintBevelFrames(dc);
    // Left: column i from (5 + i, 20 + i), 46 high.
    EXPECT_TRUE(black(5, 20));
    EXPECT_TRUE(black(7, 22 + 45));
    EXPECT_TRUE(black(8, 23 + 45));
    EXPECT_FALSE(black(10, 40)) << "right of the left bevel";
    EXPECT_FALSE(black(6, 72)) << "below the left bevel";
    // Top: row i from (30 + i, 8 + i), 56 long.
    EXPECT_TRUE(black(30, 8));
    EXPECT_TRUE(black(32 + 55, 10));
    EXPECT_FALSE(black(30 + 62, 9)) << "beyond the top bevel";
    EXPECT_FALSE(black(40, 14)) << "below the top bevel";
    EXPECT_FALSE(black(60, 50));
}

// The legend marks: B blue, then A red over it; brushes made and dropped.
TEST_F(B3PaintServices, LegendMarksAreRedOverBlue) {
    const GraphMarkRect a = {10, 10, 20, 10}, b = {20, 15, 20, 10};
    PaintGraphLegendMarks(dc, &a, &b);
    EXPECT_EQ(GetPixel(dc, 12, 12), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 25, 17), RGB(255, 0, 0)) << "A is painted last";
    EXPECT_EQ(GetPixel(dc, 35, 22), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 45, 30), RGB(255, 255, 255));
}

// The alarm frames paint in the window's own WM_PAINT.
LRESULT CALLBACK alarmFramesProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static const RECT frames[4] = {{2, 2, 40, 30}, {50, 2, 90, 30}, {2, 40, 40, 70}, {50, 40, 90, 70}};
    if (msg == WM_PAINT) {
        PaintAlarmFrames(hwnd, frames);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(B3Services, AlarmFramesAreFramedInBlack) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = alarmFramesProc;
    wc.hInstance = g_instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "B3AlarmFramesHolder";
    RegisterClass(&wc);
    HWND w = CreateWindow("B3AlarmFramesHolder", "alarms", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, 0, 0, g_instance,
                          nullptr);
    ASSERT_TRUE(w);
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    HDC wdc = GetDC(w);
    for (POINT p : {POINT{2, 2}, POINT{39, 29}, POINT{50, 40}, POINT{89, 69}, POINT{20, 2}})
        EXPECT_EQ(GetPixel(wdc, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
    for (POINT p : {POINT{20, 15}, POINT{45, 35}, POINT{95, 75}})
        EXPECT_EQ(GetPixel(wdc, p.x, p.y), RGB(255, 255, 255)) << p.x << "," << p.y;
    ReleaseDC(w, wdc);
    DestroyWindow(w);
}

// ---- The graph and statistics members ----------------------------------------------

TEST_F(B3Services, GraphTraceChoicesNameTheirLegend) {
    for (int id : {3, 4})
        ASSERT_TRUE(CreateWindow("static", "", WS_CHILD, 0, 20 * id, 80, 16, window, HMENU(id), g_instance, nullptr));
    struct Case {
        WORD command;
        int label;
        const char* text;
    };
    const Case cases[] = {{501, 3, "Packets"},     {502, 3, "Percent Load"},  {503, 3, "Nothing"},
                          {551, 4, "Total Errors"}, {552, 4, "Collisions"},   {553, 4, "CRC Errors"},
                          {554, 4, "Runt Packets"}, {555, 4, "Giant Packets"}, {556, 4, "Algn. Errors"},
                          {557, 4, "OOW Collns."},  {558, 4, "Nothing"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SelectGraphTrace(window, c.command), c.label) << c.command;
        EXPECT_EQ(wintest::childText(window, c.label), c.text) << c.command;
    }
    SetWindowText(GetDlgItem(window, 3), "kept");
    for (WORD other : {500, 504, 550, 559, 1})
        EXPECT_EQ(SelectGraphTrace(window, other), 0) << other;
    EXPECT_EQ(wintest::childText(window, 3), "kept");
    DestroyGraphWindow(window);
    EXPECT_FALSE(IsWindow(window));
}

// A timer statistics holder at board level: word 0 the chain, word 2 the
// sample block, word 4 the outstanding replies; bars 1-9, the start date
// 17, time 18; the window counts its WM_TIMERs in its word 10.
LRESULT CALLBACK timerHolderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        SetWindowWord(hwnd, 10, WORD(GetWindowWord(hwnd, 10) + 1));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(B3Services, ANewTimerRunClearsTheSampleAndTheBars) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = timerHolderProc;
    wc.cbWndExtra = 12;
    wc.hInstance = g_instance;
    wc.lpszClassName = "B3TimerHolder";
    RegisterClass(&wc);
    HWND w = CreateWindow("B3TimerHolder", "timer", WS_POPUP | 1, 0, 0, 300, 200, 0, 0, g_instance, nullptr);
    ASSERT_TRUE(w);
    for (WORD id = 1; id <= 9; ++id) {
        HWND bar = WIDGCREATEBAR(g_instance, w, id, 10, 10 + 12 * id, 100, 10, 0x00800010, RGB(0, 128, 0));
        ASSERT_TRUE(bar);
        WIDGBARSETRANGE(bar, 0, 100);
        WIDGBARSETVALUE(bar, 40);
    }
    for (int id : {17, 18})
        CreateWindow("static", "old", WS_CHILD, 150, 10 * id, 80, 14, w, HMENU(id), g_instance, nullptr);

    ResetTimerStats(w);
    EXPECT_EQ(GetWindowWord(w, 10), 0) << "no sample block: nothing";
    EXPECT_EQ(wintest::childText(w, 17), "old");

    HGLOBAL sample = GlobalAlloc(GMEM_MOVEABLE, 32);
    std::memset(GlobalLock(sample), 0xAB, 32);
    GlobalUnlock(sample);
    SetWindowWord(w, kTimerWordSample, WORD(sample));
    SetWindowWord(w, kTimerWordChain, 999);
    ResetTimerStats(w);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(sample));
    EXPECT_EQ(std::count(bytes, bytes + 32, 0), 32);
    GlobalUnlock(sample);
    for (int id = 1; id <= 9; ++id)
        EXPECT_EQ(WIDGBARGETVALUE(GetDlgItem(w, id)), 0u) << id;
    char today[16], now[16];
    EXPECT_EQ(wintest::childText(w, 17), HANDYDATENOW(today));
    EXPECT_EQ(wintest::childText(w, 18), HANDYTIMENOW(now));
    EXPECT_EQ(GetWindowWord(w, kTimerWordChain), 429) << "the board level's idle template";
    EXPECT_EQ(GetWindowWord(w, 10), 1) << "the first sample of the run is asked at once";
    // A reply the ended run awaited is not waited for; a chain a failure
    // stopped stays stopped.
    SetWindowWord(w, kTimerWordOutstanding, 1);
    ResetTimerStats(w);
    EXPECT_EQ(GetWindowWord(w, kTimerWordOutstanding), 0);
    SetWindowWord(w, kTimerWordOutstanding, 0x8001);
    ResetTimerStats(w);
    EXPECT_EQ(GetWindowWord(w, kTimerWordOutstanding), 0x8000);
    DestroyWindow(w);
    GlobalFree(sample);
}

// A summary row's state cell and bar go (its number cell is the caller's);
// rows outside 0-11 touch nothing.
TEST_F(B3Services, ASummaryRowLosesItsStateAndBar) {
    for (int id : {7 + 2, 19 + 2, 31 + 2, 19 + 3, 31 + 3})
        ASSERT_TRUE(CreateWindow("static", "", WS_CHILD, 0, 0, 10, 10, window, HMENU(id), g_instance, nullptr));
    DestroySummaryRow(window, 2);
    for (int id : {21, 33})
        EXPECT_FALSE(GetDlgItem(window, id)) << id;
    EXPECT_TRUE(GetDlgItem(window, 9)) << "the number cell";
    EXPECT_TRUE(GetDlgItem(window, 22));
    EXPECT_TRUE(GetDlgItem(window, 34));
    DestroySummaryRow(window, 2);  // again: nothing left to destroy
    for (int row : {-19, 12, 15})
        DestroySummaryRow(window, row);
    EXPECT_TRUE(GetDlgItem(window, 22));
    EXPECT_TRUE(GetDlgItem(window, 34));
}

} // namespace
