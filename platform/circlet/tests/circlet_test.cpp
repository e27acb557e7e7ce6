// The ring map: stations kept in the order added with their names and
// addresses, addresses kept canonical whichever form they came in, the
// room asked for, and a click on a station reported with its record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "circlet.h"
#include "wintest.h"

namespace {

// Shared with the fixture as a global, because a plain window procedure has no way to reach the
// test object. SetUp empties it so that clicks don't carry over from one test to the next.
std::vector<MapStationRecord> g_clicks;

LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // 514 is the number SetUp hands over with CIRCLETM_SETNOTIFY, and it comes back as wParam. The
    // record is copied out here, so the tests don't depend on lParam's target after the message.
    if (msg == CIRCLETM_STATIONCLICK && wParam == 514) {
        g_clicks.push_back(*reinterpret_cast<const MapStationRecord*>(lParam));
        return 1;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Circlet : public ::testing::Test {
protected:
    void SetUp() override {
        g_clicks.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = "CircletTestParent";
        // Registered only when the lookup fails, since registering a class name that already
        // exists is an error.
        if (!GetClassInfo(0, wc.lpszClassName, &wc))
            ASSERT_TRUE(RegisterClass(&wc));
        parent = CreateWindow("CircletTestParent", "map", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 431, 400, 0, 0, 0,
                              nullptr);
        ASSERT_TRUE(parent);
        const RECT area = {6, 60, 418, 256};
        map = CIRCLETCREATEMAP(parent, &area, 3, 3, -1);
        ASSERT_TRUE(map);
        SendMessage(map, CIRCLETM_SETADDRFORM, 0, 0);
        SendMessage(map, CIRCLETM_549, 0, 0);
        SendMessage(map, CIRCLETM_SETNOTIFY, 514, MAKELPARAM(WORD(parent), 0));
    }
    void TearDown() override { DestroyWindow(parent); }
    // Derives the board and port from n, so a reported record can be traced to its station:
    // station 2 has board 2 and port 3.
    void add(int n, const uint8_t (&a)[6], const char* name) {
        MapStationRecord r{};
        std::memcpy(r.address, a, 6);
        r.flags = n == 1 ? 0x8208 : 0x0220;
        r.board = uint16_t(n);
        r.port = uint16_t(n + 1);
        std::strncpy(r.name, name, 20);
        SendMessage(map, CIRCLETM_ADDSTATION, n, reinterpret_cast<LPARAM>(&r));
    }
    // Six hex pairs and five dashes make 17 characters, and the NUL fills the buffer of 18.
    static std::string text(const uint8_t* a) {
        char t[18];
        std::snprintf(t, sizeof t, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        return t;
    }
    // Asks by index from 0 until the map has no more, so the result shows both the map's order and
    // the address form set at that moment.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        MapStationRecord r;
        for (int n = 0; CIRCLETSTATIONAT(map, n, &r); ++n)
            out.push_back(std::string(r.name) + " " + text(r.address));
        return out;
    }
    wintest::Session session;
    HWND parent = 0, map = 0;
};

constexpr uint8_t kA[6] = {0x10, 0x00, 0x5A, 0x00, 0x00, 0x01};
constexpr uint8_t kB[6] = {0x10, 0x00, 0x20, 0x00, 0x00, 0x01};
// The same address as kB with the bits of each byte reversed: 0x10 becomes 0x08, 0x20 becomes 0x04
// and 0x01 becomes 0x80.
constexpr uint8_t kBMac[6] = {0x08, 0x00, 0x04, 0x00, 0x00, 0x80};
constexpr uint8_t kC[6] = {0x10, 0x00, 0x5A, 0x00, 0x00, 0x03};

TEST_F(Circlet, KeepsStationsInRingOrderUpToItsRoomAndForgetsThemOnClear) {
    add(1, kA, "manager");
    add(2, kB, "printer");
    add(3, kC, "third");
    add(4, kA, "beyond the room");
    EXPECT_EQ(shown(), (std::vector<std::string>{"manager 10-00-5A-00-00-01", "printer 10-00-20-00-00-01",
                                                 "third 10-00-5A-00-00-03"}));
    // Filling the map doesn't complete the ring; only the message below does, and clearing takes
    // that back.
    EXPECT_FALSE(CIRCLETRINGCOMPLETE(map));
    SendMessage(map, CIRCLETM_RINGCOMPLETE, 0, 0);
    EXPECT_TRUE(CIRCLETRINGCOMPLETE(map));
    SendMessage(map, CIRCLETM_CLEAR, 0, 0);
    EXPECT_EQ(CIRCLETSTATIONCOUNT(map), 0);
    EXPECT_FALSE(CIRCLETRINGCOMPLETE(map));
}

TEST_F(Circlet, ShowsTheCurrentFormAndReportsClicksCanonical) {
    add(1, kA, "manager");
    // The form must be switched before the add, because the map takes an incoming address to be in
    // the current form.
    SendMessage(map, CIRCLETM_SETADDRFORM, 1, 0);
    // Added in the MAC form, as its adder stores it.
    add(2, kBMac, "printer");
    EXPECT_EQ(shown()[1], "printer 08-00-04-00-00-80");
    SendMessage(map, CIRCLETM_SETADDRFORM, 0, 0);
    EXPECT_EQ(shown()[1], "printer 10-00-20-00-00-01");
    // Clicked while the MAC form is shown, so the canonical address in the report can't simply be
    // the displayed one.
    SendMessage(map, CIRCLETM_SETADDRFORM, 1, 0);
    MapStationRecord r;
    ASSERT_TRUE(CIRCLETSTATIONAT(map, 1, &r));
    wintest::click(map, r.x, r.y);
    ASSERT_EQ(g_clicks.size(), 1u);
    EXPECT_EQ(text(g_clicks[0].address), "10-00-20-00-00-01");
    EXPECT_EQ(int(g_clicks[0].board), 2);
    EXPECT_EQ(int(g_clicks[0].port), 3);
    EXPECT_STREQ(g_clicks[0].name, "printer");
    // The map hands out positions in its own client coordinates but reports a click in screen
    // coordinates, hence the conversion before comparing.
    POINT at = {r.x, r.y};
    ClientToScreen(map, &at);
    EXPECT_EQ(int(g_clicks[0].x), at.x);
    EXPECT_EQ(int(g_clicks[0].y), at.y);
    // Between the stations nothing is reported.
    wintest::click(map, 2, 2);
    EXPECT_EQ(g_clicks.size(), 1u);
}

}  // namespace
