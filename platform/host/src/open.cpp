// "hubdesk open": the platform's part for one device library, in this
// process. The device is registered, the library loaded (its LibMain runs
// with a heap), its create function called through the form of its own
// argument list, the window it returns shown, and the one message loop run
// until the library's last top-level window is gone. LOOPMON's exports (and
// KVAR4's, which ORLN's windows call) are called from a hidden window of the
// host that holds a QVALINK reference to the device, as their callers do.
//
// Picture mode (--pictures DIR) stays off the screen: it lets the windows
// poll until their first cycle has been answered (nothing left in flight
// and nothing posted, within a bound), saves a PNG of every top-level
// window the library opened, prints their names and ends.
#include <handylib.h>
#include <hubmodule.h>
#include <hubwin.h>
#include <pollkit.h>
#include <qvalink.h>
#include <winpresent.h>
#include <winsnapshot.h>

#include <cctype>
#include <clock.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host.h"
#include "hubplatform.h"
#include "windows.h"

namespace host {

namespace {

constexpr WORD kLibraryHeap = 0x2000;
constexpr char kHostClass[] = "HubdeskPlatform";
constexpr char kCallerClass[] = "HubdeskCaller";
constexpr int kDefaultX = 40;
constexpr int kDefaultY = 40;
// Picture mode: how long the windows are given at most, how long a run
// that sends nothing waits for a first request, and how long all must be
// quiet after the last answer.
constexpr uint64_t kPictureBoundMs = 30000;
constexpr uint64_t kNoTrafficMs = 2000;
constexpr uint64_t kSettleMs = 300;

struct OpenArguments {
    std::string library;
    DeviceArguments device;
    std::string exportName;
    bool at = false;
    int x = kDefaultX, y = kDefaultY;
    std::string pictures;
    bool station = false;
    uint8_t stationMac[6] = {};
    long board = 1, ringPort = 1, side = 0, kind = -1;
    long port = 0, level = 0, index = 3;
    std::string title;
};

bool parseNumber(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || errno || v < low || v > high)
        return false;
    out = v;
    return true;
}

bool parseMac(const char* text, uint8_t mac[6]) {
    std::string dashed = text;
    for (char& c : dashed)
        if (c == ':')
            c = '-';
    return std::strlen(text) == 17 && HANDYPARSEMAC(dashed.c_str(), mac) == 17;
}

bool parseArguments(int argc, char** argv, OpenArguments& a) {
    if (argc < 3)
        return false;
    a.library = argv[0];
    a.device.address = argv[1];
    a.device.community = argv[2];
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            size_t eq = arg.find('=');
            long index = 0;
            if (eq == std::string::npos || !parseNumber(arg.substr(0, eq).c_str(), 1, 64, index)) {
                std::fprintf(stderr, "hubdesk: \"%s\" is not INDEX=COMMUNITY\n", arg.c_str());
                return false;
            }
            a.device.communities[static_cast<uint16_t>(index)] = arg.substr(eq + 1);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "hubdesk: %s wants a value\n", arg.c_str());
            return false;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (arg == "--export")
            a.exportName = value;
        else if (arg == "--at") {
            long x = 0, y = 0;
            std::string v = value;
            size_t comma = v.find(',');
            ok = comma != std::string::npos && parseNumber(v.substr(0, comma).c_str(), -32768, 32767, x) &&
                 parseNumber(v.substr(comma + 1).c_str(), -32768, 32767, y);
            a.at = ok;
            a.x = int(x);
            a.y = int(y);
        } else if (arg == "--pictures")
            a.pictures = value;
        else if (arg == "--name")
            a.device.name = value;
        else if (arg == "--mac")
            ok = a.device.mac = parseMac(value, a.device.macBytes);
        else if (arg == "--station")
            ok = a.station = parseMac(value, a.stationMac);
        else if (arg == "--board")
            ok = parseNumber(value, 0, 0xFFFF, a.board);
        else if (arg == "--ring-port")
            ok = parseNumber(value, 0, 0xFFFF, a.ringPort);
        else if (arg == "--side")
            ok = parseNumber(value, 0, 0xFFFF, a.side);
        else if (arg == "--kind")
            ok = parseNumber(value, 0, 0xFFFF, a.kind);
        else if (arg == "--port")
            ok = parseNumber(value, -32768, 32767, a.port);
        else if (arg == "--level")
            ok = parseNumber(value, 0, 0xFFFF, a.level);
        else if (arg == "--index")
            ok = parseNumber(value, 0, 0xFFFF, a.index);
        else if (arg == "--title")
            a.title = value;
        else {
            std::fprintf(stderr, "hubdesk: unknown option %s\n", arg.c_str());
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "hubdesk: %s %s is not a valid value\n", arg.c_str(), value);
            return false;
        }
    }
    return true;
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY && GetParent(hwnd))
        QVLDELETEREFERENCE(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool registerHostClasses(HINSTANCE instance) {
    for (const char* name : {kHostClass, kCallerClass}) {
        WNDCLASS wc{};
        wc.lpfnWndProc = hostProc;
        wc.hInstance = instance;
        wc.lpszClassName = name;
        if (!RegisterClass(&wc))
            return false;
    }
    return true;
}

// The top-level windows of the libraries loaded: neither the host's own
// nor the engines' (which have no instance).
std::vector<HWND> libraryWindows(bool visibleOnly) {
    HINSTANCE program = GetModuleHandle(nullptr);
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT)) {
        HINSTANCE instance = GetWindowWord(h, GWW_HINSTANCE);
        if (!instance || instance == program)
            continue;
        if (visibleOnly && !IsWindowVisible(h))
            continue;
        out.push_back(h);
    }
    return out;
}

void runUntilClosed() {
    MSG msg;
    while (!libraryWindows(false).empty()) {
        if (!GetMessage(&msg, 0, 0, 0))
            break; // a library asked the loop to end
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Lets the windows poll until their first cycle has been answered:
// nothing in flight, nothing posted, and a short quiet since; a run that
// never sends is ended after a short wait, a run that never settles after
// the bound.
void settle() {
    uint64_t started = hubclock::realMonotonicMs();
    uint64_t last = started;
    bool traffic = false;
    MSG msg;
    for (;;) {
        uint64_t now = hubclock::realMonotonicMs();
        if (now - started >= kPictureBoundMs)
            return;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            last = hubclock::realMonotonicMs();
            traffic = traffic || hubwin::fdsAwaiting() > 0;
            continue;
        }
        if (hubwin::fdsAwaiting() > 0) {
            traffic = true;
            if (hubwin::pumpDescriptors(100))
                last = hubclock::realMonotonicMs();
            continue;
        }
        if (libraryWindows(false).empty())
            return;
        if (traffic ? now - last >= kSettleMs : now - started >= kNoTrafficMs)
            return;
        hubwin::pumpDescriptors(10);
    }
}

std::string fileStem(HWND hwnd) {
    char name[128] = {};
    GetClassName(hwnd, name, sizeof name);
    std::string stem;
    for (const char* p = name; *p; ++p)
        stem += std::isalnum(static_cast<unsigned char>(*p)) ? char(std::tolower(static_cast<unsigned char>(*p)))
                                                             : '-';
    return stem.empty() ? "window" : stem;
}

// Every visible window of the library as "<library>-<class>.png" (with a
// number after the second of a class); answers whether all were written.
bool savePictures(const std::string& folder, const std::string& library) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::map<std::string, int> seen;
    bool ok = true;
    std::vector<HWND> windows = libraryWindows(true);
    if (windows.empty())
        std::fprintf(stderr, "hubdesk: %s shows no window to save\n", library.c_str());
    // Oldest first, so that the numbering follows the order of opening.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        std::string stem = lower(library) + "-" + fileStem(*it);
        int n = ++seen[stem];
        std::string path = folder + "/" + stem + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
        if (hubwin::saveWindowPng(*it, path))
            std::printf("%s\n", path.c_str());
        else {
            std::fprintf(stderr, "hubdesk: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    std::fflush(stdout);
    return ok;
}

// Without a screen the boxes are answered by their default button; the
// user still reads what they said.
int tellBox(const hubwin::RecordedBox& box) {
    std::fprintf(stderr, "hubdesk: box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
    return 0;
}

void closeAll(HWND hostWindow) {
    for (HWND h : libraryWindows(false))
        if (IsWindow(h))
            DestroyWindow(h);
    if (IsWindow(hostWindow))
        DestroyWindow(hostWindow);
}

} // namespace

int openLibrary(int argc, char** argv) {
    OpenArguments a;
    if (!parseArguments(argc, argv, a))
        return usage();
    std::string library = upper(a.library);
    const hubplatform::CreateExport* entry = nullptr;
    if (!a.exportName.empty()) {
        entry = hubplatform::findCreateExport(a.exportName.c_str());
        if (!entry) {
            std::fprintf(stderr, "hubdesk: %s is not a create function the platform calls\n",
                         a.exportName.c_str());
            return 2;
        }
    } else {
        entry = hubplatform::defaultCreateExport(library.c_str());
        if (!entry) {
            std::fprintf(stderr,
                         "hubdesk: %s has no status window of its own: name its create function with --export\n",
                         library.c_str());
            return 2;
        }
    }
    using hubplatform::Form;
    if ((entry->form == Form::StationStat || entry->form == Form::MgmStationStat) && !a.station) {
        std::fprintf(stderr, "hubdesk: %s wants the station's address (--station MAC)\n", entry->name);
        return 2;
    }

    bool pictures = !a.pictures.empty();
    const char* display = std::getenv("DISPLAY");
    if (pictures)
        hubwin::recordMessageBoxes(true); // and the windows stay off the screen
    else if (display && *display && !hubwin::startPresenter(display))
        std::fprintf(stderr, "hubdesk: cannot open the display %s; running without it\n", display);
    hubwin::setMessageBoxAnswerer(tellBox);

    ensurePlatformIni();
    devreg::Device device;
    if (!registerDevice(a.device, device))
        return 2;

    HINSTANCE program = GetModuleHandle(nullptr);
    if (!registerHostClasses(program)) {
        std::fprintf(stderr, "hubdesk: cannot register the host's window classes\n");
        return 2;
    }
    HWND hostWindow = CreateWindow(kHostClass, "hubdesk", WS_OVERLAPPED, 0, 0, 0, 0, 0, 0, program, nullptr);

    // The request engine's database is the platform's, started before any
    // library makes a comm class.
    STARTDB();
    hubwin::setLibMainHeapSize(kLibraryHeap);
    std::string file = library + ".DLL";
    HINSTANCE instance = LoadLibrary(file.c_str());
    if (instance < HINSTANCE(32)) {
        std::fprintf(stderr, "hubdesk: cannot load %s (error %u)\n", file.c_str(), unsigned(instance));
        closeAll(hostWindow);
        STOPDB();
        return 2;
    }
    FARPROC proc = GetProcAddress(instance, entry->name);
    if (!proc) {
        std::fprintf(stderr, "hubdesk: %s does not export %s\n", file.c_str(), entry->name);
        FreeLibrary(instance);
        closeAll(hostWindow);
        STOPDB();
        return 2;
    }

    // Kept for the whole run: the library may keep the pointers it is given.
    static hubplatform::CreateArguments call;
    call.instance = instance;
    call.parent = hostWindow;
    call.x = a.x;
    call.y = a.y;
    call.agent = device.ipv4;
    std::memcpy(call.address.mac, device.mac, sizeof call.address.mac);
    std::memcpy(call.address.ip, &device.ipv4, sizeof call.address.ip);
    call.reference = device.reference;
    static std::string community;
    community = device.communities[2];
    call.community = community.c_str();
    call.station = a.station;
    std::memcpy(call.stationMac.b, a.stationMac, sizeof call.stationMac.b);
    call.board = WORD(a.board);
    call.ringPort = WORD(a.ringPort);
    call.side = WORD(a.side);
    if (a.kind >= 0)
        call.kind = WORD(a.kind);
    else if (entry->form == Form::StationList)
        call.kind = 4; // the list
    else if (entry->form == Form::TimerStats)
        call.kind = a.station ? 2 : 0; // a station's, else the ring's
    else if (entry->form == Form::BridgeWindow)
        call.kind = 2; // as BRX opens them
    call.port = int(a.port);
    call.level = WORD(a.level);
    call.communityIndex = WORD(a.index);
    static std::string title;
    title = a.title.empty() ? device.name : a.title;
    call.titlePrefix = title.c_str();
    if (entry->caller) {
        call.caller = CreateWindow(kCallerClass, "", WS_CHILD, 0, 0, 0, 0, hostWindow, HMENU(1), program, nullptr);
        uint16_t r = QVLNEWREFERENCE(call.caller, device.id, call.community, 0, 0);
        if (r != QVL_OK) {
            char text[255];
            QVLTRANSLATEERROR(r, text, sizeof text);
            std::fprintf(stderr, "hubdesk: no device reference for %s: %s\n", a.device.address.c_str(), text);
        }
    }

    HWND window = hubplatform::callCreate(proc, entry->form, call);
    int code = 0;
    if (!window) {
        std::fprintf(stderr, "hubdesk: %s opened no window\n", entry->name);
        code = 1;
    } else if (!IsWindow(window)) {
        std::fprintf(stderr, "hubdesk: %s answered %u, which is no window\n", entry->name, unsigned(window));
        code = 1;
    } else {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        if (pictures) {
            settle();
            if (!savePictures(a.pictures, library))
                code = 1;
        } else {
            runUntilClosed();
        }
    }
    closeAll(hostWindow);
    FreeLibrary(instance);
    STOPDB();
    return code;
}

} // namespace host
