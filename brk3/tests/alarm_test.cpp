// The alarm limits window at device, board and port level, opened from the
// status window's menus: it shows what the chassis holds, checks its fields
// by the alarm field rules, sends every setting in its order (the alarms
// off, the time base and thresholds, the enables, the disables) and reads
// the settings again once the last set has been answered.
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
        // Read again after the sets: the last get follows the last set.
        const std::vector<Pdu> all = requests();
        ASSERT_GT(all.size(), before);
        EXPECT_EQ(all.back().type, "GetRequest");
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
    // The chassis takes packet thresholds up to 100 only.
    hub.stop();
    startHost({}, scenarioWith({{"atrafthr:5000", "atrafthr:50:0-100"}}));
    HWND w = open(kLevels[0]);
    ASSERT_TRUE(w);
    type(w, kTraf, "5000");
    wintest::command(w, kOk);
    settle();
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    EXPECT_EQ(sets().size(), 14u) << "the other settings went out";
    EXPECT_EQ(wintest::childText(w, kTraf), "50") << "read again: what the chassis kept";
    wintest::clearBoxes();
    type(w, kTraf, "60");
    wintest::command(w, kOk);
    settle();
    EXPECT_TRUE(wintest::boxTexts().empty());
    EXPECT_EQ(served(oidOf("devTrafficThreshold") + ".0"), 60);
}

} // namespace
} // namespace brk3test
