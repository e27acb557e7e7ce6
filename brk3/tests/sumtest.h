// What the tests of BRK3's summaries and timer statistics share: the
// status window opened and its first cycle run, a window opened from its
// menus (the newest of its class), the bars read back, and the platform
// ini's "BackgroundInterval" set for one test.
#pragma once

#include <widglib.h>

#include <algorithm>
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
