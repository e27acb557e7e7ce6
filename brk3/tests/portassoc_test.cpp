// The port association window, opened from a port menu of the status
// window: it shows the device's association (1.6.2.7.4.0, 5 or 6), sends
// the user's choice after asking whether port 1 or 2 of board 1 belongs to
// an enabled circuit (template 456, then 457 for each circuit), and sends
// nothing before there is a choice or while a circuit refuses it.
#include <handylib.h>

#include "statustest.h"

namespace brk3test {
namespace {

constexpr const char kAssociation[] = "1.6.2.7.4.0";
constexpr int kIdOk = 3, kIdHelp = 4, kIdPort2Repeater = 5, kIdPort1Repeater = 6, kIdCancel = 7;

class PortAssociation : public StatusWindow {
protected:
    // The chassis with ports 1 and 2 of slot 1 in circuits `c1` and `c2`
    // (0: none) and each circuit of `enabled` enabled (circuitEnable 2; the
    // others 1).
    void startWithCircuits(int c1, int c2, const std::vector<int>& enabled) {
        hub.stop();
        // Circuits 1 to 4 in place of the scenario's, enabled (2) or not (1).
        std::string circuits;
        for (int c : {1, 2, 3, 4}) {
            const bool on = std::find(enabled.begin(), enabled.end(), c) != enabled.end();
            circuits += "circuit network=1 number=" + std::to_string(c) + " enable=" + (on ? "2" : "1") +
                        " retrys=1 addresses=127.0.0." + std::to_string(10 + c) + "\n";
        }
        std::string text = scenarioWith(
            {{"circuit network=1 number=1 name=\"Uplink\" enable=2 retrys=3 addresses=127.0.0.1,127.0.0.2\n"
              "circuit network=1 number=2 name=\"Servers\" enable=1 retrys=2 addresses=127.0.0.3 unreachable=yes\n"
              "circuit network=1 number=3 name=\"Spare\" enable=1 retrys=1 addresses=127.0.0.4\n",
              circuits}});
        text += "port slot=1 port=1 state.circuit=" + std::to_string(c1) + "\n" +
                "port slot=1 port=2 state.circuit=" + std::to_string(c2) + "\n";
        startHost({}, text);
    }
    HWND open(int slot = 1) {
        status = openAndSettle();
        boardItem(status, 216, WORD(slot));
        HWND w = wintest::findTopLevel("b3portas");
        EXPECT_TRUE(w);
        settle();
        return w;
    }
    std::vector<std::string> associationSets() const {
        std::vector<std::string> out;
        for (const auto& [oid, value] : setBindings())
            if (oid == tail(kAssociation))
                out.push_back(value);
        return out;
    }
    // The texts of the boxes the window itself showed (the status window
    // behind it has its own).
    static std::vector<std::string> boxesOf(HWND w) {
        std::vector<std::string> out;
        for (const auto& b : wintest::boxes())
            if (b.owner == w)
                out.push_back(b.text);
        return out;
    }
    size_t circuitReads(int circuit) const {
        return polls("1.2.1.8.14." + std::to_string(circuit), 1).size();
    }
    HWND status = 0;
};

TEST_F(PortAssociation, ShowsTheDevicesChoiceAndSendsTheOtherWhenNoPortIsInACircuit) {
    HWND w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "Port Association");
    EXPECT_EQ(served(tail(kAssociation)), 5);
    EXPECT_TRUE(IsDlgButtonChecked(w, kIdPort2Repeater));
    EXPECT_FALSE(IsDlgButtonChecked(w, kIdPort1Repeater));
    picture(w, "brk3-portassoc.png");

    wintest::command(w, kIdPort1Repeater);
    wintest::command(w, kIdOk);
    settle();
    EXPECT_EQ(associationSets(), std::vector<std::string>{"INTEGER:6"});
    EXPECT_EQ(served(tail(kAssociation)), 6);
    EXPECT_EQ(circuitReads(0), 0u) << "no circuit asked about";
    EXPECT_TRUE(wintest::boxTexts().empty());
    EXPECT_TRUE(IsDlgButtonChecked(w, kIdPort1Repeater)) << "the set's echo";

    wintest::command(w, kIdCancel);
    settle();
    EXPECT_FALSE(wintest::exists(w));
    EXPECT_TRUE(wintest::exists(status));
}

TEST_F(PortAssociation, ACircuitOfEitherPortIsAskedAboutAndAnEnabledOneRefusesTheChange) {
    const struct {
        int c1, c2;
        std::vector<int> enabled;
        std::vector<int> asked;
        bool refused;
    } cases[] = {
        {3, 0, {3}, {3}, true},         // port 1 in enabled circuit 3
        {0, 3, {3}, {3}, true},         // port 2 in it
        {3, 0, {}, {3}, false},         // circuit 3 not enabled
        {2, 4, {4}, {2, 4}, true},      // port 2's circuit is asked about too
        {2, 4, {2}, {2}, true},
        {2, 4, {}, {2, 4}, false},
        {3, 3, {}, {3}, false},         // one circuit is asked about once
        {259, 0, {3}, {}, false},       // a number no instance byte holds is no circuit (not 3)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "circuits " << c.c1 << ", " << c.c2);
        startWithCircuits(c.c1, c.c2, c.enabled);
        wintest::clearBoxes();
        HWND w = open();
        ASSERT_TRUE(w);
        wintest::command(w, kIdPort1Repeater);
        wintest::command(w, kIdOk);
        settle();
        for (int circuit : {1, 2, 3, 4}) {
            const bool asked = std::find(c.asked.begin(), c.asked.end(), circuit) != c.asked.end();
            EXPECT_EQ(circuitReads(circuit), asked ? 1u : 0u) << "circuit " << circuit;
        }
        if (c.refused) {
            EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Port is member of circuit, update not allowed"});
            EXPECT_TRUE(associationSets().empty());
            EXPECT_EQ(served(tail(kAssociation)), 5);
        } else {
            EXPECT_TRUE(wintest::boxTexts().empty());
            EXPECT_EQ(associationSets(), std::vector<std::string>{"INTEGER:6"});
        }
        EXPECT_TRUE(wintest::exists(w)) << "the window stays";
        DestroyWindow(status);
        wintest::pumpUntilIdle();
    }
}

TEST_F(PortAssociation, OkWaitsForAChoice) {
    // The device holds neither 5 nor 6: nothing is checked, OK stays
    // disabled and sends nothing (never the value 7 of no choice).
    hub.stop();
    startHost({}, scenarioWith({{"assoc:5:5-6", "assoc:0:0-7"}}));
    HWND w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(wintest::boxTexts().empty());
    EXPECT_FALSE(IsDlgButtonChecked(w, kIdPort2Repeater) || IsDlgButtonChecked(w, kIdPort1Repeater));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, kIdOk)));
    wintest::command(w, kIdOk);
    settle();
    EXPECT_EQ(polls("1.2.2.4.2.15.1.1", 2).size(), 0u);
    EXPECT_TRUE(associationSets().empty());
    // A choice made by hand enables it.
    wintest::command(w, kIdPort2Repeater);
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kIdOk)));
    wintest::command(w, kIdOk);
    settle();
    EXPECT_EQ(associationSets(), std::vector<std::string>{"INTEGER:5"});
}

TEST_F(PortAssociation, AFailedRequestIsSaidOnceAndSendsNothingAndTheNextOkTriesAgain) {
    testkit::NoRetries noRetries;
    wintest::setSocketPatience(100);
    const struct {
        const char* what;
        int circuit;          // port 1's circuit (not enabled)
        const char* fault;    // what the device then does wrong (none: only the circuit)
        const char* undo;
        bool atOpen;          // the fault hits the window's first read of the choice
        const char* box;
    } cases[] = {
        {"the circuits go unanswered", 0, "ignore 1.3.6.1.4.1.64999.1.2.2.4.2.15", "ignore none", false,
         "Device not responding."},
        {"the circuit goes unanswered", 3, "ignore 1.3.6.1.4.1.64999.1.2.1.8.14", "ignore none", false,
         "Device not responding."},
        {"a circuit the device lacks", 9, nullptr, nullptr, false, "Reception Failure."},
        {"the set is refused", 0, "refuse 1.3.6.1.4.1.64999.1.6.2.7.4", "refuse none", false, "Set Failed."},
        {"the choice goes unanswered", 0, "ignore 1.3.6.1.4.1.64999.1.6.2.7.4", "ignore none", true,
         "Device not responding."},
    };
    const auto control = [this](const char* command) {
        ASSERT_NE(hub.control(command).find("ok"), std::string::npos) << command;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startWithCircuits(c.circuit, 0, {});
        status = openAndSettle();
        if (c.atOpen)
            control(c.fault);
        wintest::clearBoxes();
        boardItem(status, 216, 1);
        HWND w = wintest::findTopLevel("b3portas");
        ASSERT_TRUE(w);
        settle();
        if (!c.atOpen) {
            if (c.fault)
                control(c.fault);
            wintest::command(w, kIdPort1Repeater);
            wintest::command(w, kIdOk);
        }
        for (int i = 0; i < 3; ++i)
            advance(1000);
        EXPECT_EQ(boxesOf(w), std::vector<std::string>{c.box});
        if (c.atOpen) {
            EXPECT_FALSE(IsDlgButtonChecked(w, kIdPort2Repeater) || IsDlgButtonChecked(w, kIdPort1Repeater));
            EXPECT_FALSE(wintest::enabled(wintest::child(w, kIdOk))) << "no choice to send";
        }
        if (c.undo)
            control(c.undo);
        EXPECT_EQ(served(tail(kAssociation)), 5) << "nothing changed on the device";
        EXPECT_EQ(associationSets().size(), std::string(c.box) == "Set Failed." ? 1u : 0u)
            << "only a refused set went out";
        // Once the device answers again, the next OK sends the choice.
        if (c.undo) {
            wintest::clearBoxes();
            wintest::command(w, kIdPort1Repeater);
            wintest::command(w, kIdOk);
            settle();
            EXPECT_TRUE(boxesOf(w).empty());
            EXPECT_EQ(served(tail(kAssociation)), 6);
        }
        EXPECT_TRUE(wintest::exists(w));
        DestroyWindow(w);
        DestroyWindow(status);
        wintest::pumpUntilIdle();
    }
    wintest::restoreSocketPatience();
}

TEST_F(PortAssociation, HelpOpensTheLibrarysHelpUntilTheWindowCloses) {
    HWND w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(handylib::helpViewer("kestrin"));
    wintest::command(w, kIdHelp);
    EXPECT_TRUE(handylib::helpViewer("kestrin"));
    wintest::command(w, kIdCancel);
    settle();
    EXPECT_FALSE(wintest::exists(w));
    EXPECT_FALSE(handylib::helpViewer("kestrin"));
}

} // namespace
} // namespace brk3test
