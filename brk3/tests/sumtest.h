// What the tests of BRK3's summaries and timer statistics share: the
// status window opened and its first cycle run (or opened for a device
// given no community, under a default community of the test's), a window
// opened from its menus (the newest of its class), the bars read back, the
// platform ini's "BackgroundInterval" set for one test, and openings short
// of memory.
#pragma once

#include <hubwin.h>
#include <widglib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "handylib/tests/dialog_steps.h"
#include "statustest.h"

namespace brk3test {

class SummaryWindows : public StatusWindow {
protected:
    void SetUp() override {
        StatusWindow::SetUp();
        char named[260] = "";
        GetProfileString("OpenView", "ovinistring", "", named, sizeof named);
        savedIni = named;
    }
    void TearDown() override {
        StatusWindow::TearDown();
        // The next test reads the ini it had before.
        WriteProfileString("OpenView", "ovinistring", savedIni.empty() ? nullptr : savedIni.c_str());
    }
    // A "Whole TORV" menu command, and the window of `cls` it opened.
    HWND openFromMenu(HWND status, WORD command, const char* cls) {
        const auto before = wintest::topLevelWindows();
        menu(status, command);
        return newest(before, cls);
    }
    // A board item (port index from 0), and the window of `cls` it opened.
    HWND openFromBoard(HWND status, WORD item, WORD slot, WORD port, const char* cls) {
        const auto before = wintest::topLevelWindows();
        boardItem(status, item, slot, port);
        return newest(before, cls);
    }
    static HWND newest(const std::vector<HWND>& before, const char* cls) {
        for (HWND w : wintest::topLevelWindows())
            if (std::find(before.begin(), before.end(), w) == before.end() && wintest::className(w) == cls)
                return w;
        return 0;
    }
    // The opening `open` (a menu command or a board item sent to the status
    // window) run with each of the first `tries` memory allocations failing
    // in turn. Whenever no window of `cls` opens, nothing of it is left (no
    // window, no block) and at most one box said why; the box texts of those
    // refusals are answered. With memory back, the window opens.
    std::vector<std::string> refusedOpenings(const std::function<void()>& open, const char* cls, int tries) {
        std::vector<std::string> told;
        for (int nth = 1; nth <= tries; ++nth) {
            SCOPED_TRACE(testing::Message() << "allocation " << nth << " fails");
            wintest::clearBoxes();
            const auto before = wintest::topLevelWindows();
            const size_t blocks = hubwin::liveGlobalBlocks();
            wintest::failNthAllocation(nth);
            open();
            wintest::failNthAllocation(0);
            if (HWND w = newest(before, cls)) {
                DestroyWindow(w);
                continue;
            }
            EXPECT_EQ(hubwin::liveGlobalBlocks(), blocks) << "a refused window keeps no block";
            EXPECT_LE(wintest::boxes().size(), 1u);
            for (const std::string& t : wintest::boxTexts())
                told.push_back(t);
        }
        wintest::pumpUntilIdle();
        wintest::clearBoxes();
        const auto before = wintest::topLevelWindows();
        open();
        EXPECT_TRUE(newest(before, cls)) << "with memory back the window opens";
        return told;
    }
    // The failures a window on board 6 is tested with, each with the box it
    // gives and what mends it: the device silent for `silentMs`; the board
    // taken out of its slot (its readings refused with noSuchName) for
    // `outMs`.
    struct Failure {
        const char* what;
        std::function<void()> fail;
        std::function<void()> mend;
        const char* box;
    };
    std::vector<Failure> boardSixFailures(uint32_t silentMs, uint32_t outMs) {
        return {{"a silent device", [this, silentMs] { silentFor(silentMs); }, [] {}, "Device not responding."},
                {"the board taken out",
                 [this, outMs] {
                     ASSERT_EQ(hub.control("board remove 6"), "ok");
                     advance(outMs);
                 },
                 [this] { ASSERT_EQ(hub.control("board insert 6"), "ok"); }, "Reception Failure."}};
    }
    // The engines' default community is `community` while this lives.
    struct DefaultCommunity {
        explicit DefaultCommunity(const char* community) {
            setenv("HUBDESK_DEFAULTCOMMUNITY", community, 1);
            hubsnmp::reloadSettings();
        }
        ~DefaultCommunity() {
            unsetenv("HUBDESK_DEFAULTCOMMUNITY");
            hubsnmp::reloadSettings();
        }
        DefaultCommunity(const DefaultCommunity&) = delete;
        DefaultCommunity& operator=(const DefaultCommunity&) = delete;
    };
    // The status window opened for the device given no community.
    HWND openWithoutCommunity() {
        HWND w = openThroughPlatform("B3STATUSCREATE", kDeviceId, "");
        settle();
        return w;
    }
    // The communities of the requests the hub received from the `from`th
    // on, each once.
    std::vector<std::string> communitiesSince(size_t from) const {
        std::vector<std::string> out;
        const std::vector<Pdu> all = requests();
        for (size_t k = from; k < all.size(); ++k)
            if (std::find(out.begin(), out.end(), all[k].community) == out.end())
                out.push_back(all[k].community);
        return out;
    }
    static DWORD bar(HWND w, int id) { return WIDGBARGETVALUE(GetDlgItem(w, id)); }
    static SIZE sizeOf(HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    // The platform ini: an ini of the test's own, named by WIN.INI's
    // "ovinistring", whose "BackgroundInterval" is `value` (none: null).
    void useBackgroundInterval(const char* value) {
        const std::string ini = hub.workDir() + "/ov.ini";
        WriteProfileString("OpenView", "ovinistring", ini.c_str());
        WritePrivateProfileString("OpenView", "BackgroundInterval", value, ini.c_str());
    }
    // The next prompt (an entry box) gets `entry` and OK, or Cancel when
    // `entry` is null.
    static void answerPrompt(const char* entry) {
        if (entry)
            dialogsteps::whenIdle({dialogsteps::type(entry), dialogsteps::press(IDOK)});
        else
            dialogsteps::whenIdle({dialogsteps::press(IDCANCEL)});
    }
    // The device says nothing for `ms` (each request tried once, each
    // socket waited on briefly), then answers again.
    void silentFor(uint32_t ms) {
        const testkit::NoRetries quick;
        wintest::setSocketPatience(20);
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        for (uint32_t t = 0; t < ms; t += 500)
            advance(500);
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
    }

    std::string savedIni;
};

} // namespace brk3test
