// What the tests of the ring-level windows add to the library's window
// tests (loopmontest.h): the module's objects they read back, the boxes
// and PDUs they check, and a silent module.
#pragma once

#include <gtest/gtest.h>

#include <qvalink.h>
#include <testkit.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hubplatform.h"
#include "loopmontest.h"
#include "windows.h"
#include "wintest.h"

namespace ringtest {

// The maker's enterprise and the module's objects the tests read back.
inline const std::string kP = "1.3.6.1.4.1.64999";
inline const std::string kRingMgmt = kP + ".4.1.";      // .n.0
inline const std::string kRingStats = kP + ".4.3.";     // .n.0
inline const std::string kRingAlarms = kP + ".4.4.";    // .n.0
inline const std::string kStation = kP + ".1.2.2.2.3.2."; // .column.MAC
inline const std::string kHost = kP + ".1.2.2.2.3.3.1."; // .7.0, .15.0
// The module's station 10-00-5A-00-00-01, as an instance.
inline const std::string kModuleInstance = "16.0.90.0.0.1";

using loopmontest::kModuleMac;
using loopmontest::kRingCommunity;
inline constexpr const char* kChassisCommunity = loopmontest::kDeviceCommunity;

// The number in a value the snmp tools print ("Counter32: 12" -> 12,
// "Timeticks: (120000) 0:20:00.00" -> 120000).
inline long long numberIn(const std::string& value) {
    size_t colon = value.find(": ");
    size_t at = colon == std::string::npos ? 0 : colon + 2;
    if (at < value.size() && value[at] == '(')
        ++at;
    return std::strtoll(value.c_str() + at, nullptr, 10);
}

class RingWindowTest : public loopmontest::LoopmonTest {
protected:
    void SetUp() override { startModule(scenario()); }
    // The module's scenario: the tree's unless a fixture gives its own.
    virtual std::string scenario() const { return {}; }

    template <typename F>
    F exported(const char* name) {
        F f = exportOf<F>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    // A calling window of the host that holds no reference.
    HWND unreferencedCaller() {
        return CreateWindow("LoopmonTestHost", "", WS_CHILD, 0, 0, 0, 0, host, HMENU(2), GetModuleHandle(nullptr),
                            nullptr);
    }

    std::string ring(const std::string& oid) const { return hub.value(oid, kRingCommunity); }
    long long ringNumber(const std::string& oid) const { return numberIn(ring(oid)); }
    // The PDUs of one kind the hub received with a binding under `prefix`.
    std::vector<std::string> received(const std::string& kind, const std::string& prefix) const {
        return testkit::received(hub.record(), kind, prefix);
    }

    // Types `text` into the edit field as the user would (its modified
    // flag set), replacing what it held.
    static void type(HWND w, int id, const char* text) {
        HWND edit = wintest::child(w, id);
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
        SendMessage(edit, WM_CHAR, VK_BACK, 0);
        for (const char* p = text; *p; ++p)
            SendMessage(edit, WM_CHAR, WPARAM(*p), 0);
    }

    // Answers the next prompt of WIDGLIB (its entry field 101) with
    // `entry` and OK.
    static void answerPrompt(const char* entry) {
        auto done = std::make_shared<bool>(false);
        wintest::onStarved([entry, done]() {
            HWND box = wintest::findTopLevel("#32770");
            if (!box || *done)
                return false;
            *done = true;
            SetDlgItemText(box, 101, entry);
            PostMessage(box, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(box, IDOK), BN_CLICKED));
            return true;
        });
    }

    // The boxes shown since the last clearBoxes, as "caption: text".
    static std::vector<std::string> shownBoxes() {
        std::vector<std::string> out;
        for (const auto& b : wintest::boxes())
            out.push_back(b.caption + ": " + b.text);
        return out;
    }

    // The two boxes of a create function whose reference QVALINK refused
    // (the caller holds none), both captioned with the window's caption.
    static std::vector<std::string> refusalBoxes(const std::string& caption) {
        char text[256];
        QVLTRANSLATEERROR(QVL_OPENER_NO_REFERENCE, text, 255);
        return {caption + ": Can't Create Window", caption + ": " + text};
    }

    // Makes the hub silent and lets `polls` polls of a window fail.
    void silence(int polls) {
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        wintest::setSocketPatience(50);
        for (int i = 0; i < polls; ++i)
            wintest::advance(10000);
    }
    void speakAgain() {
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
        wintest::advance(10000);
    }

    // A silent module fails each poll at its first attempt.
    testkit::NoRetries noRetries;
    DWORD agent = loopmontest::kAgent;
};

} // namespace ringtest
