// The alarm limits window at device, board and port level, opened from the
// status window's menus: it shows what the chassis holds, checks its fields
// by the alarm field rules, sends every setting in its order (the alarms
// off, the time base and thresholds, the enables, the disables) and reads
// the settings again once the last set has been answered.
#include <handylib.h>

#include <map>

#include "handylib/tests/dialog_steps.h"
#include "statustest.h"

namespace brk3test {
namespace {

enum : int {
    kColl = 2, kCollEnable = 4, kCollDisable = 5, kTraf = 7, kTrafEnable = 9, kBroad = 12, kBroadEnable = 14,
    kType = 17, kCrc = 19, kFraming = 20, kRunts = 21, kOow = 22, kNoRes = 23, kGiants = 24, kErrEnable = 25,
    kErrDisable = 26, kInterval = 29, kPrompt = 30, kOk = 31, kCancel = 32,
};

// How a window is opened and what its objects' instance is.
struct Level {
    const char* name;
    int level;
    WORD slot, port; // port index from 0
    const char* prefix; // the objects' names begin with it
    std::string instance; // dotted, after the object's identifier
};
const Level kLevels[] = {
    {"device", 0, 0, 0, "dev", ".0"},
    {"board", 1, 2, 0, "bd", ".2"},
    {"port", 2, 1, 3, "port", ".1.4"},
};

class AlarmLimits : public StatusWindow {
protected:
    HWND open(const Level& l) {
        status = openAndSettle();
        if (l.level == 0)
            menu(status, 681);
        else
            boardItem(status, l.level == 1 ? 204 : 214, l.slot, l.port);
        HWND w = wintest::findTopLevel("b3almlmt");
        EXPECT_TRUE(w);
        settle();
        return w;
    }
    static bool checked(HWND w, int id) { return IsDlgButtonChecked(w, id) != 0; }
    static void type(HWND w, int id, const char* text) { SetDlgItemText(w, id, text); }
    // The identifier of an object of the window's instance.
    static std::string object(const Level& l, const std::string& name) {
        return oidOf(name) + (name == "deviceTimeBase" ? ".0" : l.instance);
    }
    // The sets the hub received, as (object name, value).
    std::vector<std::pair<std::string, int64_t>> namedSets(const Level& l) const {
        static const char* const kinds[] = {"ErrorEnable", "ErrorThreshold", "ErrorSource", "CollsEnable",
                                            "CollsThreshold", "TrafficEnable", "TrafficThreshold", "BroadEnable",
                                            "BroadThreshold", "CollsBdDisable", "ErrorBdDisable", "TrafficBdDisable",
                                            "CollsPortDisable", "ErrorPortDisable", "TrafficPortDisable",
                                            "BroadDisable"};
        std::map<std::string, std::string> names;
        names[oidOf("deviceTimeBase") + ".0"] = "deviceTimeBase";
        for (const char* k : kinds) {
            const std::string n = std::string(l.prefix) + k;
            if (const std::string oid = oidOf(n); !oid.empty())
                names[oid + l.instance] = n;
        }
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& [oid, value] : setBindings()) {
            auto it = names.find(oid);
            out.emplace_back(it == names.end() ? oid : it->second, numberOf(value));
        }
        return out;
    }
    int64_t servedOf(const Level& l, const std::string& name) const { return served(object(l, name)); }
    // B3ALARMCREATE called as a window of the library calls it, without a
    // status window: the host's window as parent.
    HWND create(const Level& l, WORD zero = 0, WORD level = 0xFFFF) {
        using Create = HWND(FAR PASCAL*)(HWND, HINSTANCE, int, int, WORD, WORD, WORD, WORD, LPCSTR, const DWORD FAR*);
        auto f = reinterpret_cast<Create>(GetProcAddress(library, "B3ALARMCREATE"));
        EXPECT_TRUE(f);
        if (!f)
            return 0;
        const DWORD agent = kDeviceId;
        HWND w = f(host(), library, 10, 10, l.slot, l.port, zero, level == 0xFFFF ? WORD(l.level) : level, kCommunity,
                   &agent);
        if (w)
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }
    // The objects of one get the window sent, the first being `first`.
    std::vector<std::vector<std::string>> getsFrom(const Level& l, const std::string& first) const {
        std::vector<std::vector<std::string>> out;
        for (const Pdu& p : requests())
            if (p.type == "GetRequest" && !p.oids.empty() && p.oids[0] == object(l, first))
                out.push_back(p.oids);
        return out;
    }
    void fillValid(HWND w) {
        type(w, kInterval, "00:10:00");
        type(w, kColl, "700");
        type(w, kTraf, "1000");
        type(w, kBroad, "50");
        type(w, kType, "10");
    }
    HWND status = 0;
};

TEST_F(AlarmLimits, EachLevelShowsWhatTheChassisHolds) {
    for (const Level& l : kLevels) {
        SCOPED_TRACE(l.name);
        HWND w = open(l);
        ASSERT_TRUE(w);
        EXPECT_EQ(wintest::text(w), "Alarm Limits");
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r.bottom - r.top, l.level == 0 ? 335 : l.level == 1 ? 400 : 415);
        const std::string p = l.prefix;
        // The collision threshold in per cent times 100; an error source
        // of 0x30: "No Resources" and "Giants".
        EXPECT_EQ(servedOf(l, p + "CollsThreshold"), 7);
        EXPECT_EQ(wintest::childText(w, kColl), "700");
        EXPECT_EQ(servedOf(l, p + "ErrorSource"), 0x30);
        EXPECT_TRUE(checked(w, kNoRes) && checked(w, kGiants));
        EXPECT_FALSE(checked(w, kCrc) || checked(w, kFraming) || checked(w, kRunts) || checked(w, kOow));
        EXPECT_EQ(wintest::childText(w, kTraf), std::to_string(servedOf(l, p + "TrafficThreshold")));
        EXPECT_EQ(wintest::childText(w, kBroad), std::to_string(servedOf(l, p + "BroadThreshold")));
        EXPECT_EQ(wintest::childText(w, kType), std::to_string(servedOf(l, p + "ErrorThreshold")));
        EXPECT_EQ(checked(w, kCollEnable), servedOf(l, p + "CollsEnable") == 2);
        EXPECT_EQ(checked(w, kTrafEnable), servedOf(l, p + "TrafficEnable") == 2);
        EXPECT_EQ(checked(w, kErrEnable), servedOf(l, p + "ErrorEnable") == 2);
        EXPECT_EQ(wintest::childText(w, kInterval), "01:00:00");
        // The disable boxes only for a board or a port.
        EXPECT_EQ(wintest::child(w, kCollDisable) != 0, l.level != 0);
        if (l.level != 0) {
            EXPECT_EQ(wintest::childText(w, kCollDisable), l.level == 1 ? "Allow Board to be" : "Allow Port to be");
            EXPECT_TRUE(checked(w, kErrDisable)) << "the errors' disable is 2";
            EXPECT_FALSE(checked(w, kCollDisable));
        }
        if (l.level == 2)
            picture(w, "brk3-alarms.png");
        EXPECT_TRUE(wintest::boxTexts().empty());
        wintest::command(w, kCancel);
        settle();
        EXPECT_FALSE(wintest::exists(w));
        DestroyWindow(status);
        settle();
    }
}

// Each level reads its own objects with its instance (the time base
// always the device's; no disable object at device level) in its two
// requests; every box toggles only itself; Help opens the level's topic
// and the window's end closes it.
TEST_F(AlarmLimits, EachLevelReadsItsObjectsTogglesItsBoxesAndOpensItsHelp) {
    const char* const kinds[] = {"ErrorEnable", "ErrorThreshold", "ErrorSource", "CollsEnable", "CollsThreshold",
                                 "TrafficEnable", "TrafficThreshold"};
    const int boxes[] = {kCollEnable, kCollDisable, kTrafEnable, 10, kBroadEnable, 15, kCrc, kFraming, kRunts,
                         kOow, kNoRes, kGiants, kErrEnable, kErrDisable};
    for (const Level& l : kLevels) {
        SCOPED_TRACE(l.name);
        HWND w = create(l);
        ASSERT_TRUE(w);
        settle();
        const std::string p = l.prefix;
        const std::string on = l.level == 1 ? "Bd" : "Port";
        std::vector<std::string> main, broadcast = {object(l, p + "BroadEnable")};
        for (const char* k : kinds)
            main.push_back(object(l, p + k));
        main.push_back(object(l, "deviceTimeBase"));
        if (l.level != 0) {
            for (const char* k : {"Colls", "Error", "Traffic"})
                main.push_back(object(l, p + k + on + "Disable"));
            broadcast.push_back(object(l, p + "BroadDisable"));
        }
        broadcast.insert(broadcast.begin() + 1, object(l, p + "BroadThreshold"));
        if (l.level == 1)
            std::swap(broadcast[1], broadcast[2]); // the board's: enable, disable, threshold
        EXPECT_EQ(getsFrom(l, p + "ErrorEnable"), std::vector<std::vector<std::string>>{main});
        EXPECT_EQ(getsFrom(l, p + "BroadEnable"), std::vector<std::vector<std::string>>{broadcast});
        for (const Pdu& q : requests())
            EXPECT_EQ(q.community, kCommunity);

        for (int box : boxes) {
            SCOPED_TRACE(box);
            const bool exists = wintest::child(w, box) != 0;
            EXPECT_EQ(exists, l.level != 0 || (box != kCollDisable && box != 10 && box != 15 && box != kErrDisable));
            std::map<int, bool> before;
            for (int b : boxes)
                before[b] = checked(w, b);
            wintest::command(w, box);
            for (int b : boxes)
                EXPECT_EQ(checked(w, b), b == box && exists ? !before[b] : before[b]) << b;
        }
        const bool crc = checked(w, kCrc);
        wintest::command(w, 18); // a label: nothing
        EXPECT_EQ(checked(w, kCrc), crc);

        wintest::command(w, 33);
        const std::string topic = "(topic " + std::to_string(4200 + 2 * l.level) + ")";
        EXPECT_NE(handylib::helpViewerText("kestrin").find(topic), std::string::npos)
            << handylib::helpViewerText("kestrin");
        wintest::command(w, kCancel);
        settle();
        EXPECT_FALSE(wintest::exists(w));
        EXPECT_FALSE(handylib::helpViewer("kestrin")) << "closed with its window";
        EXPECT_TRUE(wintest::boxTexts().empty());
    }
}

// A level that is not 0, 1 or 2 as a 32-bit value makes no window.
TEST_F(AlarmLimits, AnotherLevelMakesNoWindow) {
    host();
    const size_t windows = wintest::topLevelWindows().size();
    for (auto [zero, level] : {std::pair<WORD, WORD>{0, 3}, {1, 0}, {1, 2}, {0, 0xFFFE}})
        EXPECT_EQ(create(kLevels[1], zero, level), HWND(0)) << zero << ":" << level;
    EXPECT_EQ(wintest::topLevelWindows().size(), windows);
    EXPECT_FALSE(wintest::findTopLevel("b3almlmt"));
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(wintest::boxTexts().empty());
}

// The time prompt of the interval: what it returns is written back, a
// cancelled prompt leaves the interval as it was.
TEST_F(AlarmLimits, TheTimePromptWritesTheIntervalBack) {
    HWND w = create(kLevels[0]);
    ASSERT_TRUE(w);
    settle();
    std::string offered;
    dialogsteps::whenIdle({[&](HWND box) { offered = wintest::childText(box, dialogsteps::kEditField); },
                           dialogsteps::type("00:30:00"), dialogsteps::press(IDOK)});
    wintest::command(w, kPrompt);
    EXPECT_EQ(offered, "01:00:00") << "the prompt starts from the interval shown";
    EXPECT_EQ(wintest::childText(w, kInterval), "00:30:00");
    dialogsteps::whenIdle({dialogsteps::type("00:45:00"), dialogsteps::press(IDCANCEL)});
    wintest::command(w, kPrompt);
    EXPECT_EQ(wintest::childText(w, kInterval), "00:30:00");
    wintest::onStarved(nullptr);
    wintest::command(w, kOk);
    settle();
    EXPECT_EQ(served(oidOf("deviceTimeBase") + ".0"), 1800);
}

// A time base the interval's text cannot show (100 hours or more shows as
// "99:59:59"): an OK that leaves the text as shown writes back the
// chassis's own value; a text typed over it is written as typed.
TEST_F(AlarmLimits, ATimeBaseBeyondTheTextIsWrittenBackUnchanged) {
    hub.stop();
    startHost({}, scenarioWith({{"timebase:3600:1-86400", "timebase:400000:1-1000000"}}));
    HWND w = create(kLevels[0]);
    ASSERT_TRUE(w);
    settle();
    EXPECT_EQ(wintest::childText(w, kInterval), "99:59:59");
    wintest::command(w, kOk);
    settle();
    EXPECT_EQ(served(oidOf("deviceTimeBase") + ".0"), 400000);
    type(w, kInterval, "99:59:58");
    wintest::command(w, kOk);
    settle();
    EXPECT_EQ(served(oidOf("deviceTimeBase") + ".0"), 359998);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A chassis that does not answer while the window opens: one "Reception
// Failure." for the read of both requests; the broadcast alarm stays (a
// time-out is not an agent without it), and once the chassis answers
// again OK sends every setting and reads them back.
TEST_F(AlarmLimits, ASilentChassisIsOneBoxAndTheWindowStaysUsable) {
    HWND w = 0;
    {
        const testkit::NoRetries quick;
        wintest::setSocketPatience(20);
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        w = create(kLevels[2]);
        ASSERT_TRUE(w);
        for (int t = 0; t < 20; ++t)
            advance(500);
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
    }
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kBroad)));
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kBroadEnable)));
    wintest::clearBoxes();
    fillValid(w);
    wintest::command(w, kOk);
    settle();
    EXPECT_EQ(sets().size(), 18u);
    EXPECT_TRUE(wintest::boxTexts().empty());
    EXPECT_EQ(wintest::childText(w, kColl), "700");
    EXPECT_EQ(wintest::childText(w, kBroad), "50") << "read back from the chassis";
    EXPECT_EQ(servedOf(kLevels[2], "portBroadThreshold"), 50);
}

TEST_F(AlarmLimits, OkSendsEverySettingInOrderAndReadsThemAgainAfterTheLastAnswer) {
    for (const Level& l : kLevels) {
        SCOPED_TRACE(l.name);
        hub.stop();
        startHost();
        HWND w = open(l);
        ASSERT_TRUE(w);
        // Typed: 740 % collisions sends 7; CRC and framing sends 9.
        type(w, kColl, "740");
        type(w, kTraf, "1234");
        type(w, kBroad, "77");
        type(w, kType, "15");
        type(w, kInterval, "24:00:00"); // a day: within BRK3's interval
        for (int box : {kCrc, kFraming, kNoRes, kGiants, kTrafEnable, kErrEnable})
            wintest::command(w, box);
        if (l.level != 0)
            wintest::command(w, kCollDisable);
        const size_t before = requests().size();
        wintest::command(w, kOk);
        settle();
        const std::string p = l.prefix;
        const std::string on = l.level == 0 ? "" : l.level == 1 ? "Bd" : "Port";
        std::vector<std::pair<std::string, int64_t>> want = {
            {p + "CollsEnable", 1},  {p + "TrafficEnable", 1},   {p + "BroadEnable", 1}, {p + "ErrorEnable", 1},
            {"deviceTimeBase", 86400}, {p + "CollsThreshold", 7}, {p + "TrafficThreshold", 1234},
            {p + "BroadThreshold", 77}, {p + "ErrorThreshold", 15}, {p + "ErrorSource", 9},
            {p + "CollsEnable", 2},  {p + "TrafficEnable", 2},   {p + "BroadEnable", 1}, {p + "ErrorEnable", 1},
        };
        if (l.level == 0) {
            // The device's order: collisions, packets, errors, broadcasts.
            std::swap(want[2], want[3]);
        } else {
            want.push_back({p + "Colls" + on + "Disable", 2});
            want.push_back({p + "Error" + on + "Disable", 2});
            want.push_back({p + "Traffic" + on + "Disable", 1});
            want.push_back({p + "BroadDisable", 1});
        }
        EXPECT_EQ(namedSets(l), want);
        EXPECT_EQ(sets().size(), l.level == 0 ? 14u : 18u);
        EXPECT_EQ(servedOf(l, p + "CollsThreshold"), 7);
        EXPECT_EQ(servedOf(l, p + "ErrorSource"), 9);
        EXPECT_EQ(served(oidOf("deviceTimeBase") + ".0"), 86400);
        for (const Pdu& q : sets())
            EXPECT_EQ(q.community, kCommunity);
        // Read again after the last set has been answered: both requests.
        const std::vector<Pdu> all = requests();
        ASSERT_GT(all.size(), before);
        EXPECT_EQ(all.back().type, "GetRequest");
        size_t lastSet = 0;
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].type == "SetRequest")
                lastSet = i;
        std::vector<std::string> reads;
        for (size_t i = lastSet + 1; i < all.size(); ++i)
            if (all[i].type == "GetRequest" && !all[i].oids.empty())
                reads.push_back(all[i].oids[0]);
        EXPECT_EQ(reads, (std::vector<std::string>{object(l, p + "ErrorEnable"), object(l, p + "BroadEnable")}));
        EXPECT_EQ(wintest::childText(w, kColl), "700");
        EXPECT_TRUE(checked(w, kCrc) && checked(w, kFraming) && !checked(w, kRunts));
        EXPECT_TRUE(wintest::boxTexts().empty());
        DestroyWindow(status);
        settle();
    }
}

TEST_F(AlarmLimits, AFieldThatFailsItsCheckIsReportedAndNothingIsSent) {
    HWND w = open(kLevels[1]);
    ASSERT_TRUE(w);
    struct Case {
        int item;
        const char* text;
        const char* box;
    };
    const Case cases[] = {
        {kInterval, "00:00:09", "Time period out of range."},
        {kColl, "99", "% collisions: out of range. Should be 100-1500"},
        {kColl, "1501", "% collisions: out of range. Should be 100-1500"},
        {kColl, "ab", "% collisions: invalid format."},
        {kTraf, "abc", "Packets: value out of range or invalid format."},
        {kType, "0", "% of type: out of range. Should be 1-100"},
        {kType, "101", "% of type: out of range. Should be 1-100"},
        {kType, "x", "% of type: invalid format."},
        {kBroad, "1x", "Broadcasts: value out of range or invalid format."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        type(w, kInterval, "00:10:00");
        type(w, kColl, "700");
        type(w, kTraf, "1000");
        type(w, kBroad, "50");
        type(w, kType, "10");
        type(w, k.item, k.text);
        wintest::clearBoxes();
        std::string prompt;
        if (k.item == kInterval)
            dialogsteps::whenIdle({[&](HWND box) {
                prompt = wintest::childText(box, dialogsteps::kEditField);
                dialogsteps::press(IDCANCEL)(box);
            }});
        wintest::command(w, kOk);
        settle();
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{k.box});
        EXPECT_TRUE(sets().empty());
        if (k.item == kInterval)
            EXPECT_EQ(prompt, k.text) << "the time prompt reopens on the interval";
        wintest::onStarved(nullptr);
    }
    EXPECT_TRUE(wintest::exists(w));
}

TEST_F(AlarmLimits, WithoutBroadcastObjectsTheirControlsAreGreyedAndLeftOut) {
    hub.stop();
    startHost({}, scenarioWith({{",devBroadEnable:state.abroadena,devBroadThreshold:state.abroadthr", ""},
                                {",bdBroadEnable:state.bbroadena,bdBroadThreshold:state.bbroadthr", ""},
                                {",bdBroadDisable:state.bbroaddis", ""}}));
    for (const Level& l : {kLevels[0], kLevels[1]}) {
        SCOPED_TRACE(l.name);
        HWND w = open(l);
        ASSERT_TRUE(w);
        EXPECT_TRUE(wintest::boxTexts().empty()) << "no box for objects the chassis does not have";
        EXPECT_FALSE(wintest::enabled(wintest::child(w, kBroad)));
        EXPECT_FALSE(wintest::enabled(wintest::child(w, kBroadEnable)));
        type(w, kBroad, "not a number"); // no longer checked
        const size_t before = sets().size();
        wintest::command(w, kOk);
        settle();
        EXPECT_EQ(sets().size() - before, l.level == 0 ? 11u : 14u);
        for (const auto& [name, value] : namedSets(l))
            EXPECT_EQ(name.find("Broad"), std::string::npos) << name;
        EXPECT_TRUE(wintest::boxTexts().empty());
        DestroyWindow(status);
        settle();
    }
}

TEST_F(AlarmLimits, FailedSetsShowOneBoxAndTheWindowStaysUsable) {
    // The chassis takes packet thresholds up to 100 only, and keeps its
    // broadcast alarm off.
    hub.stop();
    startHost({}, scenarioWith({{"atrafthr:5000", "atrafthr:50:0-100"}, {"abroadena:1:1-2", "abroadena:1:1-1"}}));
    HWND w = open(kLevels[0]);
    ASSERT_TRUE(w);
    type(w, kTraf, "5000");
    wintest::command(w, kBroadEnable);
    wintest::command(w, kOk);
    settle();
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    EXPECT_EQ(sets().size(), 14u) << "the other settings went out";
    EXPECT_EQ(wintest::childText(w, kTraf), "50") << "read again: what the chassis kept";
    EXPECT_FALSE(checked(w, kBroadEnable)) << "read again: the broadcast alarm is off";
    wintest::clearBoxes();
    type(w, kTraf, "60");
    wintest::command(w, kOk);
    settle();
    EXPECT_TRUE(wintest::boxTexts().empty());
    EXPECT_EQ(served(oidOf("devTrafficThreshold") + ".0"), 60);
}

} // namespace
} // namespace brk3test
