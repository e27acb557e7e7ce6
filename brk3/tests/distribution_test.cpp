// The frame size and protocol windows, opened as the status window opens
// them at device, board and port level, against the simulated chassis:
// the counts against snmpget of the same hub, the shares in whole per cent
// with their bars and pie slices, Pie and Bar, Delta and Total; and the
// three windows of the statistics family opened from the status window's
// menus.
#include <widglib.h>

#include "statsfamily.h"
#include "statustest.h"

namespace brk3test {
namespace {

constexpr int kPieButton = 203, kBarButton = 204, kCancel = 206, kDelta = 207, kTotal = 208;

// One of the two windows: its create function, class, captions, the
// objects of each counts block place and the ids of its rows.
struct Window {
    const char* name;
    const char* create;
    const char* className;
    const char* captions[3];
    int rows;
    uint16_t firstAttr[3];
    std::vector<std::string> objects[3];  // by counts block place
    std::vector<int> placeOfRow;          // screen row -> place
    int firstPercent, scale, firstBar, pie;
};
std::vector<std::string> named(const char* level, std::vector<const char*> tails) {
    std::vector<std::string> out;
    for (const char* t : tails)
        out.push_back(std::string(level) + t);
    return out;
}
const std::vector<const char*> kSizes = {"64To127Frames", "128To255Frames", "256To511Frames", "512To1023Frames",
                                         "1024To1518Frames"};
const std::vector<const char*> kFamilies = {"OSIFrames",   "NovellFrames", "BanyanFrames",
                                            "DECNetFrames", "XNSFrames",   "IPFrames",
                                            "VelmoFrames", "AppletalkFrames", "OtherFrames"};
std::vector<std::string> sizes(const char* level, const char* runts, const char* giants) {
    std::vector<std::string> out = {runts};
    for (const std::string& s : named(level, kSizes))
        out.push_back(s);
    out.push_back(giants);
    return out;
}
const Window kFrameSizes = {"frame size",
                            "B3FRAMESIZECREATE",
                            "b3frsize",
                            {"BRK3 Device Frame Sizes", "BRK3 Board Frame Sizes", "BRK3 Port Frame Sizes"},
                            7,
                            {1, 8, 15},
                            {sizes("device", "deviceRunts", "deviceGiantFrames"),
                             sizes("board", "boardRunts", "boardGiants"),
                             sizes("port", "ethernetP.portRunts", "portGiants")},
                            {0, 1, 2, 3, 4, 5, 6},
                            225, 232, 233, 240};
const Window kProtocols = {"protocol",
                           "B3PROTOCOLCREATE",
                           "b3protocol",
                           {"BRK3 Device Protocol Statistics", "BRK3 Board Protocol Statistics",
                            "BRK3 Port Protocol Statistics"},
                           9,
                           {2, 12, 22},
                           {named("device", kFamilies), named("board", kFamilies), named("port", kFamilies)},
                           {5, 0, 3, 4, 1, 7, 2, 6, 8},
                           229, 238, 239, 248};

struct Case {
    const Window* window;
    Level level;
};
std::vector<Case> cases() {
    std::vector<Case> out;
    for (const Window* w : {&kFrameSizes, &kProtocols})
        for (const Level& l : kLevels)
            out.push_back({w, l});
    return out;
}

// The share rule: truncated, one more when the rest is above one half.
uint32_t percentOf(double count, double total) {
    const double share = count * 100.0 / (total == 0 ? 1.0 : total);
    const uint32_t p = uint32_t(share);
    return share - p > 0.5 ? p + 1 : p;
}

class Distribution : public StatsFamilyTest {
protected:
    HWND open(const Window& win, const Level& l) { return StatsFamilyTest::open(win.create, l); }
    static int countItem(int place) { return 212 + 2 * place; }
    // What the window shows of each screen row: percent, bar and slice.
    static void expectRows(HWND w, const Window& win, const std::vector<uint32_t>& percents, const std::string& why) {
        const std::vector<DWORD> shown = slices(wintest::child(w, win.pie));
        ASSERT_EQ(shown.size(), size_t(win.rows)) << why;
        for (int r = 0; r < win.rows; ++r) {
            EXPECT_EQ(wintest::childText(w, win.firstPercent + r), std::to_string(percents[r])) << why << " row " << r;
            EXPECT_EQ(WIDGBARGETVALUE(wintest::child(w, win.firstBar + r)), percents[r]) << why << " row " << r;
            EXPECT_EQ(shown[r], percents[r]) << why << " slice " << r;
        }
    }
    // The shares of the counts the window shows, by screen row.
    static std::vector<uint32_t> sharesShown(HWND w, const Window& win) {
        double total = 0;
        std::vector<double> counts;
        for (int p = 0; p < win.rows; ++p) {
            counts.push_back(std::stod(wintest::childText(w, countItem(p))));
            total += counts.back();
        }
        std::vector<uint32_t> out;
        for (int r = 0; r < win.rows; ++r)
            out.push_back(percentOf(counts[win.placeOfRow[r]], total));
        return out;
    }
};

class DistributionAt : public Distribution, public ::testing::WithParamInterface<Case> {};

TEST_P(DistributionAt, ShowsTheCountsSnmpgetReadsAndTheirShares) {
    const Window& win = *GetParam().window;
    const Level l = GetParam().level;
    advance(3000);
    HWND w = open(win, l);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), win.className);
    EXPECT_EQ(wintest::text(w), win.captions[l.level]);
    EXPECT_EQ(GetWindowWord(w, 4), 1 + 2 * l.level) << "the request";
    EXPECT_EQ(IsDlgButtonChecked(w, kBarButton), 1u);
    EXPECT_EQ(IsDlgButtonChecked(w, kTotal), 1u);
    EXPECT_TRUE(wintest::visible(wintest::child(w, win.firstBar)));
    EXPECT_TRUE(wintest::visible(wintest::child(w, win.scale)));
    EXPECT_FALSE(wintest::visible(wintest::child(w, win.pie)));
    advance(2000);
    for (int p = 0; p < win.rows; ++p)
        EXPECT_EQ(wintest::childText(w, countItem(p)), std::to_string(servedAt(win.objects[l.level][p], l)))
            << win.name << " " << l.name << " " << win.objects[l.level][p];
    // Every object of the level at the level's instance, the port's at
    // {board, port + 1}.
    for (const std::string& o : win.objects[l.level])
        EXPECT_GT(getsOf(o, l), 0u) << o;
    expectRows(w, win, sharesShown(w, win), std::string(win.name) + " " + l.name);
    uint32_t sum = 0;
    for (uint32_t p : sharesShown(w, win))
        sum += p;
    EXPECT_GE(sum, 95u);
    // Pie: the pie alone, no bars or scale; Bar: back again.
    wintest::command(w, kPieButton);
    EXPECT_TRUE(wintest::visible(wintest::child(w, win.pie)));
    EXPECT_FALSE(wintest::visible(wintest::child(w, win.scale)));
    for (int r = 0; r < win.rows; ++r)
        EXPECT_FALSE(wintest::visible(wintest::child(w, win.firstBar + r)));
    EXPECT_EQ(IsDlgButtonChecked(w, kPieButton), 1u);
    EXPECT_EQ(IsDlgButtonChecked(w, kBarButton), 0u);
    wintest::command(w, kBarButton);
    EXPECT_FALSE(wintest::visible(wintest::child(w, win.pie)));
    EXPECT_TRUE(wintest::visible(wintest::child(w, win.firstBar + win.rows - 1)));
    EXPECT_EQ(IsDlgButtonChecked(w, kBarButton), 1u);
    // Delta: the changes of the last poll interval, and their shares.
    wintest::command(w, kDelta);
    EXPECT_EQ(IsDlgButtonChecked(w, kDelta), 1u);
    advance(2000);
    std::vector<int64_t> before;
    for (const std::string& o : win.objects[l.level])
        before.push_back(servedAt(o, l));
    advance(2000);
    for (int p = 0; p < win.rows; ++p)
        EXPECT_EQ(wintest::childText(w, countItem(p)),
                  std::to_string(servedAt(win.objects[l.level][p], l) - before[p]))
            << win.name << " " << l.name << " delta " << win.objects[l.level][p];
    expectRows(w, win, sharesShown(w, win), std::string(win.name) + " " + l.name + " delta");
    wintest::command(w, kTotal);
    EXPECT_EQ(IsDlgButtonChecked(w, kTotal), 1u);
    advance(2000);
    for (int p = 0; p < win.rows; ++p)
        EXPECT_EQ(wintest::childText(w, countItem(p)), std::to_string(servedAt(win.objects[l.level][p], l)));
    EXPECT_TRUE(wintest::boxTexts().empty());
    wintest::command(w, kCancel);
    EXPECT_FALSE(IsWindow(w));
}

INSTANTIATE_TEST_SUITE_P(WindowsAndLevels, DistributionAt, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string n = std::string(info.param.window->name) + "_" + info.param.level.name;
    for (char& c : n)
        if (c == ' ')
            c = '_';
    return n;
});

// The share rule and the values a window ignores, on values given as the
// engine posts them (at device and port level).
TEST_F(Distribution, SharesAreRoundedUpOnlyAboveOneHalf) {
    struct Given {
        const Window* window;
        int level;
        std::vector<std::pair<WPARAM, uint32_t>> values;  // attribute id, count
        std::vector<uint32_t> percents;                    // by screen row
        const char* why;
    };
    const Given table[] = {
        {&kFrameSizes, 0, {}, {0, 0, 0, 0, 0, 0, 0}, "all 0"},
        {&kFrameSizes, 0, {{1, 2}, {2, 1}}, {67, 33, 0, 0, 0, 0, 0}, "2 and 1"},
        {&kFrameSizes, 0, {{3, 5}, {4, 3}}, {0, 0, 62, 37, 0, 0, 0}, "62.5 is not rounded up"},
        {&kFrameSizes, 0, {{6, 3000000000u}, {7, 1000000000u}}, {0, 0, 0, 0, 0, 75, 25}, "above 42,949,672"},
        {&kFrameSizes, 0, {{1, 4}, {8, 4}, {15, 4}, {0, 4}}, {100, 0, 0, 0, 0, 0, 0}, "other levels' ids"},
        {&kFrameSizes, 2, {{15, 1}, {21, 1}, {1, 50}}, {50, 0, 0, 0, 0, 0, 50}, "port ids"},
        {&kProtocols, 0, {{7, 3}, {2, 1}}, {75, 25, 0, 0, 0, 0, 0, 0, 0}, "IP 3, OSI 1"},
        {&kProtocols, 0, {{7, 3}, {2, 1}, {1, 9}, {11, 9}}, {75, 25, 0, 0, 0, 0, 0, 0, 0}, "ids 1 and 11"},
        {&kProtocols, 0, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, "all 0"},
        {&kProtocols, 2, {{22, 1}, {23, 1}, {24, 1}, {25, 1}}, {0, 25, 25, 0, 25, 0, 25, 0, 0}, "port rows"},
    };
    // No time passes, so no poll of the hub's comes in between.
    for (const Given& g : table) {
        HWND w = open(*g.window, kLevels[g.level]);
        ASSERT_TRUE(w) << g.why;
        for (int p = 0; p < g.window->rows; ++p)
            sendValue(w, g.window->firstAttr[g.level] + p, 0);
        for (auto [attr, count] : g.values)
            sendValue(w, attr, count);
        wintest::send(w, 2024);
        expectRows(w, *g.window, g.percents, g.why);
        DestroyWindow(w);
    }
    // The counts block at the places the ids give.
    HWND w = open(kFrameSizes, kLevels[0]);
    sendValue(w, 6, 3000000000u);
    EXPECT_EQ(wintest::childText(w, 212 + 2 * 5), "3000000000");
    DestroyWindow(w);
}

// A level other than 0, 1 and 2 makes no window.
TEST_F(Distribution, AnotherLevelMakesNoWindow) {
    for (const Window* win : {&kFrameSizes, &kProtocols})
        for (auto [zero, level] : {std::pair<WORD, WORD>{0, 3}, {2, 1}})
            EXPECT_EQ(openWith(win->create, 1, 0, zero, level), HWND(0)) << win->name;
    EXPECT_TRUE(wintest::boxTexts().empty());
}

// Memory that runs out while a window is made: no window is left, 0 is
// answered, and where the window's own block is refused its box says so
// (the statistics window "Out of memory.", the others "Low on memory.").
TEST_F(Distribution, AWindowThatCannotBeMadeLeavesNothing) {
    const struct {
        const char* create;
        const char* className;
        Level level;
        const char* box;
    } windows[] = {{"B3STATSCREATE", "b3fstat", kLevels[0], "Out of memory."},
                   {"B3FRAMESIZECREATE", "b3frsize", kLevels[1], "Low on memory."},
                   {"B3PROTOCOLCREATE", "b3protocol", kLevels[2], "Low on memory."}};
    for (const auto& win : windows) {
        bool boxSeen = false;
        for (int n = 1; n <= 24; ++n) {
            wintest::clearBoxes();
            wintest::failNthAllocation(n);
            HWND w = StatsFamilyTest::open(win.create, win.level);
            wintest::failNthAllocation(0);
            if (w) {  // the allocation was not the window's, or not needed
                DestroyWindow(w);
                wintest::pumpUntilIdle();
                continue;
            }
            EXPECT_FALSE(wintest::findTopLevel(win.className)) << win.create << " allocation " << n;
            EXPECT_LE(wintest::boxes().size(), 1u) << win.create << " allocation " << n;
            boxSeen |= wintest::boxTexts() == std::vector<std::string>{win.box};
        }
        EXPECT_TRUE(boxSeen) << win.create;
    }
}

// A silent agent: one "Reception Failure." a window and outage.
TEST_F(Distribution, ASilentAgentShowsOneBoxAWindow) {
    advance(3000);
    HWND sizes = open(kFrameSizes, kLevels[1]);
    HWND protocols = open(kProtocols, kLevels[2]);
    ASSERT_TRUE(sizes && protocols);
    advance(2000);
    const testkit::NoRetries quick;
    wintest::setSocketPatience(300);
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    for (int i = 0; i < 5; ++i)
        advance(3000);
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    for (int i = 0; i < 3; ++i)
        advance(3000);
    wintest::restoreSocketPatience();
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Reception Failure.", "Reception Failure."}));
    std::set<HWND> owners;
    for (const auto& b : wintest::boxes())
        owners.insert(b.owner);
    EXPECT_EQ(owners, (std::set<HWND>{sizes, protocols}));
    EXPECT_EQ(wintest::childText(sizes, 212), std::to_string(servedAt("boardRunts", kLevels[1])));
    EXPECT_EQ(wintest::boxes().size(), 2u);
}

TEST_F(Distribution, Pictures) {
    advance(30000);
    HWND sizes = open(kFrameSizes, kLevels[1]);
    ASSERT_TRUE(sizes);
    advance(2000);
    // The board layout's scale is 162 pixels wide, two less than the
    // device's and the port's: WIDGLIB's font needs one more for its "%".
    const wintest::ClippedTextAllowed scale("0%" + std::string(41, ' ') + "100%", "the board layout's narrower scale");
    picture(sizes, "brk3-frsize.png");
    HWND protocols = open(kProtocols, kLevels[0]);
    ASSERT_TRUE(protocols);
    wintest::command(protocols, kPieButton);
    advance(2000);
    picture(protocols, "brk3-protocol.png");
    EXPECT_TRUE(wintest::boxTexts().empty());
}

// The status window opens the three at each level: Statistics, Frame Size
// and Protocol of its device menu, and of a board's and a port's menu.
class StatsFamilyMenus : public StatusWindow {};

TEST_F(StatsFamilyMenus, TheStatusWindowOpensEachAtEachLevel) {
    HWND status = openAndSettle();
    ASSERT_TRUE(status);
    struct Opening {
        const char* className;
        int level;
        WORD command;  // of the device menu, or the board or port item
        const char* caption;
    } openings[] = {
        {"b3fstat", 0, 680, "BRK3 Device Statistics"},   {"b3frsize", 0, 677, "BRK3 Device Frame Sizes"},
        {"b3protocol", 0, 676, "BRK3 Device Protocol Statistics"},
        {"b3fstat", 1, 201, "BRK3 Board Statistics"},    {"b3frsize", 1, 200, "BRK3 Board Frame Sizes"},
        {"b3protocol", 1, 199, "BRK3 Board Protocol Statistics"},
        {"b3fstat", 2, 209, "BRK3 Port Statistics"},     {"b3frsize", 2, 217, "BRK3 Port Frame Sizes"},
        {"b3protocol", 2, 219, "BRK3 Port Protocol Statistics"},
    };
    for (const Opening& o : openings) {
        if (o.level == 0)
            menu(status, o.command);
        else
            boardItem(status, o.command, 2, 4);
        HWND w = wintest::findTopLevel(o.className, o.caption);
        ASSERT_TRUE(w) << o.caption;
        EXPECT_TRUE(wintest::visible(w)) << o.caption;
        EXPECT_EQ(GetWindowWord(w, 0), o.level ? 2 : 0) << o.caption;
        EXPECT_EQ(GetWindowWord(w, 2), o.level == 2 ? 4 : 0) << o.caption;
        DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
    EXPECT_TRUE(wintest::boxTexts().empty());
}

} // namespace
} // namespace brk3test
