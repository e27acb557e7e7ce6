// What the tests of ORLN's summaries and timer statistics share: the
// status window opened and settled, a window opened from its menus, the
// bars read back, the platform ini's "BackgroundInterval" set for one test
// and the interval prompt answered.
#pragma once

#include <widglib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "handylib/tests/dialog_steps.h"
#include "orlntest.h"

namespace orlntest {

class SummaryTest : public OrlnTest {
protected:
    // The status window, its start cycle and board walk run through.
    HWND openSettledStatus() {
        HWND w = openStatus();
        for (int i = 0; i < 6; ++i)
            advance(500);
        return w;
    }
    // A network menu command of the status window; the window of `cls` it
    // opened (the newest), or 0.
    HWND openFromMenu(HWND status, int command, const char* cls) {
        const auto before = wintest::topLevelWindows();
        wintest::menuCommand(status, command);
        wintest::pumpUntilIdle();
        return newest(before, cls);
    }
    // A board control's item (port index from 0) as TORV sends it.
    HWND openFromBoard(HWND status, WORD item, WORD slot, WORD port, const char* cls) {
        const auto before = wintest::topLevelWindows();
        wintest::send(status, 0x48D, item, MAKELPARAM(port, slot));
        wintest::pumpUntilIdle();
        return newest(before, cls);
    }
    static HWND newest(const std::vector<HWND>& before, const char* cls) {
        for (HWND w : wintest::topLevelWindows())
            if (std::find(before.begin(), before.end(), w) == before.end() && wintest::className(w) == cls)
                return w;
        return 0;
    }
    // Lets `periods` polls of two seconds run.
    void polls(int periods) {
        for (int i = 0; i < periods; ++i)
            advance(2000);
    }
    static DWORD bar(HWND w, int id) { return WIDGBARGETVALUE(GetDlgItem(w, id)); }
    static SIZE sizeOf(HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        return {r.right - r.left, r.bottom - r.top};
    }

    // The platform ini (the one WIN.INI's ovinistring names, else WIN.INI),
    // a copy of this test's own with "BackgroundInterval" set to `value`.
    void useBackgroundInterval(const char* value) {
        char named[260] = "";
        GetProfileString("OpenView", "ovinistring", "", named, sizeof named);
        const std::string ini = hub.workDir() + "/ov.ini";
        // Where the ini names none, WIN.INI itself is the platform's ini
        // (the device registry among it).
        const char* windir = std::getenv("HUBDESK_WINDIR");
        const std::string from = named[0] ? std::string(named) : std::string(windir ? windir : ".") + "/WIN.INI";
        if (from != ini && std::filesystem::exists(from))
            std::filesystem::copy_file(from, ini, std::filesystem::copy_options::overwrite_existing);
        char data[260] = "";
        GetPrivateProfileString("OpenView", "DefaultDataPath", "", data, sizeof data, ini.c_str());
        if (!data[0]) {
            GetProfileString("OpenView", "DefaultDataPath", "", data, sizeof data);
            WritePrivateProfileString("OpenView", "DefaultDataPath", data, ini.c_str());
        }
        WriteProfileString("OpenView", "ovinistring", ini.c_str());
        WritePrivateProfileString("OpenView", "BackgroundInterval", value, ini.c_str());
    }
    void TearDown() override {
        OrlnTest::TearDown();
        // The next test reads the ini it had before.
        if (!savedIni.empty())
            WriteProfileString("OpenView", "ovinistring", savedIni.c_str());
    }
    void SetUp() override { startWith({}); }
    // The hub plays orln.scenario with `extra` lines after it, or `whole`
    // in its place (for a fixture's SetUp).
    void startWith(const std::string& extra, const std::string& whole = {}) {
        startHost(extra, whole);
        char named[260] = "";
        GetProfileString("OpenView", "ovinistring", "", named, sizeof named);
        savedIni = named;
    }
    // The device says nothing for `periods` polls of two seconds (each
    // request tried once, each socket waited on briefly), then answers
    // again.
    void silentFor(int periods) {
        const testkit::NoRetries quick;
        wintest::setSocketPatience(20);
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        polls(periods);
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
    }

    // The next prompt (an entry box) gets `entry` and OK, or Cancel when
    // `entry` is null.
    static void answerPrompt(const char* entry) {
        if (entry)
            dialogsteps::whenIdle({dialogsteps::type(entry), dialogsteps::press(IDOK)});
        else
            dialogsteps::whenIdle({dialogsteps::press(IDCANCEL)});
    }

    std::string savedIni;
};

} // namespace orlntest
