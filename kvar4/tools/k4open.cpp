// k4open: opens one of KVAR4's windows on an agent as ORLN's network,
// board and port menus do, for trying the windows on the simulated module
// before ORLN is there. It registers the agent as a device of the platform
// with one community an index (2 the device, 3, 4 and 5 the repeater
// networks A, B and C; the defaults are orln.scenario's), holds a QVALINK
// reference in a hidden window of its own, loads KVAR4.DLL and calls the
// window's create function by ordinal with ORLN's arguments. It ends when
// the window is closed; with --picture FILE it saves the window as PNG
// after a few seconds of polling instead, and ends.
#include <devreg.h>
#include <handylib.h>
#include <hubmodule.h>
#include <qvalink.h>
#include <winpresent.h>
#include <winsnapshot.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvar4.h"

namespace {

const char kUsage[] =
    "usage: k4open [--net a|b|c] [--communities DEVICE,A,B,C] [--picture FILE]\n"
    "              stat|graph|alarm|addresses [BOARD [PORT]] ADDRESS\n"
    "  without BOARD: the repeater network's window (addresses needs a port);\n"
    "  --net: the network (and so the community) the board is on, a when not given.\n";

struct Options {
    char network = 'a';
    std::string communities[4] = {"orln-dev", "orln-net-a", "orln-net-b", "orln-net-c"};
    std::string picture;
    std::string window;
    int board = 0, port = 0;
    std::string address;
};

bool parse(int argc, char** argv, Options& o) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--net" && i + 1 < argc) {
            o.network = argv[++i][0];
            if (o.network < 'a' || o.network > 'c')
                return false;
        } else if (a == "--communities" && i + 1 < argc) {
            std::string list = argv[++i];
            for (int k = 0; k < 4; ++k) {
                size_t comma = list.find(',');
                o.communities[k] = list.substr(0, comma);
                if (comma == std::string::npos) {
                    if (k != 3)
                        return false;
                    break;
                }
                list = list.substr(comma + 1);
            }
        } else if (a == "--picture" && i + 1 < argc) {
            o.picture = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() < 2 || rest.size() > 4)
        return false;
    o.window = rest.front();
    o.address = rest.back();
    if (rest.size() >= 3)
        o.board = std::atoi(rest[1].c_str());
    if (rest.size() == 4)
        o.port = std::atoi(rest[2].c_str());
    return o.window == "stat" || o.window == "graph" || o.window == "alarm" || o.window == "addresses";
}

constexpr UINT kPictureTimer = 1;
HWND g_opened = 0;
std::string g_picture;

LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kPictureTimer) {
        KillTimer(hwnd, kPictureTimer);
        if (IsWindow(g_opened) && !hubwin::saveWindowPng(g_opened, g_picture))
            std::fprintf(stderr, "k4open: cannot write %s\n", g_picture.c_str());
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

Options g_options;

int PASCAL openWindow(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const Options& o = g_options;
    DWORD value = 0;
    if (!HANDYPARSEIPADDRESS(o.address.c_str(), &value)) {
        std::fprintf(stderr, "k4open: \"%s\" is not an IPv4 address\n", o.address.c_str());
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if (o.picture.empty() && display && *display && !hubwin::startPresenter(display))
        std::fprintf(stderr, "k4open: cannot open the display %s; running without it\n", display);
    if (o.picture.empty() && !(display && *display)) {
        std::fputs("k4open: no DISPLAY; give --picture FILE\n", stderr);
        return 2;
    }
    g_picture = o.picture;
    // The engines find the MIB database through WIN.INI; where it names
    // none, the database built beside this program.
    char data[256] = {};
    GetProfileString("Openview", "DefaultDataPath", "", data, sizeof data);
    if (!data[0]) {
        char self[PATH_MAX] = {};
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string folder = n > 0 ? std::string(self, size_t(n)) : std::string("./k4open");
        folder = folder.substr(0, folder.rfind('/'));
        WriteProfileString("Openview", "DefaultDataPath", (folder + "/../mibdb").c_str());
    }

    devreg::Device device;
    device.id = HANDYSWAPLONG(value);
    devreg::findById(device.id, device);
    device.id = device.ipv4 = HANDYSWAPLONG(value);
    if (device.name.empty())
        device.name = o.address;
    for (WORD i = 0; i < 4; ++i)
        device.communities[WORD(i + 2)] = o.communities[i];
    if (!devreg::save(device)) {
        std::fprintf(stderr, "k4open: cannot register the device in %s\n", devreg::iniPath().c_str());
        return 1;
    }

    WNDCLASS wc = {};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = instance;
    wc.lpszClassName = "K4OpenHost";
    RegisterClass(&wc);
    HWND host = CreateWindow("K4OpenHost", "k4open", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, instance, nullptr);
    if (!host || QVLNEWREFERENCE(host, device.id, o.communities[0].c_str(), QVLM_REFERENCE, QVLM_REFERENCE) != QVL_OK) {
        std::fputs("k4open: no device reference\n", stderr);
        return 1;
    }
    HINSTANCE library = LoadLibrary("KVAR4.DLL");
    if (uintptr_t(library) < 32) {
        std::fprintf(stderr, "k4open: KVAR4.DLL does not load (%u)\n", unsigned(uintptr_t(library)));
        return 1;
    }

    // ORLN's arguments for the menu of that level.
    const WORD index = WORD(3 + (o.network - 'a'));
    const char* nets[] = {"ORLN Net A", "ORLN Net B", "ORLN Net C"};
    const int level = o.board == 0 ? 0 : o.port == 0 ? 1 : 2;
    const char* prefix = level == 0 ? nets[o.network - 'a'] : level == 1 ? "ORLN Board" : "ORLN Port";
    uint8_t agent[4];
    std::memcpy(agent, &device.ipv4, 4);
    if (o.window == "addresses") {
        if (level != 2) {
            std::fputs("k4open: the source addresses are a port's: give BOARD and PORT\n", stderr);
            return 2;
        }
        auto create = reinterpret_cast<KVAR4SRCADDRCREATEPROC>(GetProcAddress(library, MAKEINTRESOURCE(8)));
        g_opened = create ? create(host, instance, 20, 20, o.board, o.port, index, agent) : 0;
    } else {
        const int ordinal = o.window == "stat" ? 10 : o.window == "graph" ? 5 : 2;
        int x = 20, y = 20;
        if (o.window == "stat")
            x = level == 0 ? 20 + 20 * (o.network - 'a') : level == 1 ? 50 : 30, y = level == 2 ? 30 : 20;
        else if (o.window == "alarm")
            x = y = level == 0 ? 10 : level == 1 ? 20 : 30;
        auto create = reinterpret_cast<KVAR4CREATEPROC>(GetProcAddress(library, MAKEINTRESOURCE(ordinal)));
        // At network level the statistics window is given the network's
        // number as board.
        const int board = level == 0 && o.window == "stat" ? 1 + (o.network - 'a') : o.board;
        g_opened = create ? create(host, instance, x, y, board, o.port, level, index, agent, prefix) : 0;
    }
    if (!g_opened || !IsWindow(g_opened)) {
        FreeLibrary(library);
        return 1;
    }
    ShowWindow(g_opened, SW_SHOW);
    if (!g_picture.empty())
        SetTimer(host, kPictureTimer, 5000, nullptr);
    MSG msg;
    while (IsWindow(g_opened) && GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (IsWindow(g_opened))
        DestroyWindow(g_opened);
    QVLDELETEREFERENCE(host);
    DestroyWindow(host);
    FreeLibrary(library);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv, g_options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return hubwin::runWinMain(openWindow, argc, argv);
}
