// The picture mode of the console, for a screen that is not there: when
// the setting HUBDESK_RMON_PICTURES names a folder, the console opens the
// statistics of the first interface's first entry, lets the windows poll
// for a while, saves every window it shows as a PNG file in that folder,
// and ends. The run command uses it without a display.
#include <winsnapshot.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "rmon.h"

namespace rmon {

namespace {

constexpr UINT kTimer = 0x5EED;
constexpr UINT kStepMs = 1000;

HWND g_first = 0;
std::string g_folder;
int g_seconds = 0;
UINT g_timer = 0;

HWND findTop(const char* cls) { return FindWindow(cls, nullptr); }

void saveAll() {
    static const struct {
        const char* cls;
        const char* file;
    } kShots[] = {{"RMONInterfaces", "rmon-interfaces.png"},
                  {"RMONStatsList", "rmon-statistics-list.png"},
                  {"RMONStatistics", "rmon-ethernet-statistics.png"}};
    for (const auto& shot : kShots)
        if (HWND w = findTop(shot.cls)) {
            std::string path = g_folder + "/" + shot.file;
            if (hubwin::saveWindowPng(w, path))
                std::printf("%s\n", path.c_str());
            else
                std::fprintf(stderr, "RMON: cannot write %s\n", path.c_str());
        }
    std::fflush(stdout);
}

void CALLBACK step(HWND, UINT, UINT, DWORD) {
    ++g_seconds;
    if (!IsWindow(g_first)) {
        KillTimer(0, g_timer);
        return;
    }
    if (g_seconds == 3) // the interface list is in
        SendMessage(g_first, WM_COMMAND, 6, 0);
    if (g_seconds == 5) // the statistics list is in
        if (HWND list = findTop("RMONStatsList"))
            SendMessage(list, WM_COMMAND, 6, 0);
    if (g_seconds == 14) { // a few polls of the statistics
        KillTimer(0, g_timer);
        saveAll();
        DestroyWindow(g_first);
    }
}

} // namespace

void StartPictureTour(HWND interfaces) {
    const char* folder = std::getenv("HUBDESK_RMON_PICTURES");
    if (!folder || !*folder || !interfaces)
        return;
    g_first = interfaces;
    g_folder = folder;
    g_seconds = 0;
    g_timer = SetTimer(0, kTimer, kStepMs, step);
}

} // namespace rmon
