// HOSTPROBE.DLL: a device library for the host's tests. It exports a
// create function of every form the host calls, under the names the
// platform knows, and writes what each receives, and what QVALINK and the
// device title control answer for it, as "key=value" lines into the file
// that HOSTPROBE_RECORD names. Each opens one small window.
//
//   HOSTPROBE_FAIL=1    the create function shows its box and answers 0
//   HOSTPROBE_CLOSE=1   the window closes itself on a message it posts to
//                       itself at creation (after QVALINK's 1624)
//   HOSTPROBE_SECOND=1  a second window, which closes itself on a 300 ms
//                       timer after writing "second=timer"
//   HOSTPROBE_POLL=1    the identifier forms read the agent's sysName three
//                       times in a row once the reference is ready (each
//                       get started by the answer of the one before),
//                       writing "answered=N" after each
#include <hubmodule.h>
#include <pollkit.h>
#include <qvalink.h>
#include <widglib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "hubplatform.h"
#include "windows.h"

namespace {

// Both the form's window and the second window use this class, so probeProc serves them alike.
constexpr char kClass[] = "HostProbe";
// Private messages start from WM_USER, out of the way of the system's own. The numbers have to
// differ from each other and from QVLM_REFERENCE, because one window procedure receives them.
constexpr UINT kClose = WM_USER + 77;
constexpr UINT kSecondTimer = 7;
// The test expects one "cmty.N" line for each of these in the identifier forms, so a change here
// needs the same change in kCommunities.
constexpr uint16_t kIndexes[] = {1, 2, 3, 4, 5, 6, 11, 14};

// The three messages named to NEWREQUEST: one when a get is complete, one for each value it
// brings, and one for the end of the request.
constexpr UINT kPollComplete = WM_USER + 80;
constexpr UINT kPollValue = WM_USER + 81;
constexpr UINT kPollEnd = WM_USER + 82;
constexpr uint16_t kPollRequest = 1;
constexpr int kPolls = 3;

// Set by LibMain before a create function can run. It creates the windows and is what a passed
// instance is compared with for "instance.own".
HINSTANCE g_instance = 0;
// The polling window's channel (one window polls at a time).
CommClass g_class = 0;
// Kept from the create call because the polling is set up later, when QVLM_REFERENCE reaches the
// window procedure and the arguments are out of reach.
std::string g_community;
AgentAddress g_agent{};
int g_answers = 0;

// The file is opened for appending and closed again for each line, so what was written stands even
// if the process ends abruptly, and lines keep the order of the calls. Without HOSTPROBE_RECORD,
// or if the file cannot be opened, nothing is written.
void record(const char* format, ...) {
    const char* path = std::getenv("HOSTPROBE_RECORD");
    if (!path || !*path)
        return;
    FILE* f = std::fopen(path, "a");
    if (!f)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
}

// Only the exact text "1" switches a flag on; "0", another value or an unset variable leaves it
// off.
bool flag(const char* name) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, "1") == 0;
}

// Two capital digits per byte without separators, so 00 00 81 12 34 56 becomes 000081123456. The
// buffer needs three characters for digits and terminator.
std::string hex(const uint8_t* bytes, size_t n) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        s += b;
    }
    return s;
}

// The buffer is cleared first, so a failed call gives an empty name.
std::string className(HWND hwnd) {
    char name[64] = {};
    GetClassName(hwnd, name, sizeof name);
    return name;
}

// The 32-bit value an identifier points at (bytes 6 to 9 of an
// AgentAddress are not aligned).
DWORD idOf(const void* agent) {
    // A null pointer gives 0. The bytes are copied as stored, so 0A 01 02 03 reads as 0302010A on
    // a little-endian machine.
    DWORD v = 0;
    if (agent)
        std::memcpy(&v, agent, sizeof v);
    return v;
}

// The buffer is read only after QVL_OK; otherwise the code itself is written, as "cmty.N=error
// CODE", so a refusal is visible in the record.
void recordCommunities(HWND hwnd) {
    for (uint16_t index : kIndexes) {
        char buffer[32];
        uint16_t r = QVLGETCMTYNAME(hwnd, index, buffer);
        if (r == QVL_OK)
            record("cmty.%u=%s", index, buffer);
        else
            record("cmty.%u=error %u", index, r);
    }
}

LRESULT CALLBACK probeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // The reference is usable from here on, which is why the communities are asked for now and not
    // in the create function.
    case QVLM_REFERENCE:
        record("ready=%u", unsigned(wParam));
        recordCommunities(hwnd);
        // The check on g_class keeps a second reference message from opening another channel over
        // the first.
        if (flag("HOSTPROBE_POLL") && !g_class) {
            g_class = NEWCOMMCLSSTRUCT(g_instance, g_community.c_str(), &g_agent);
            uint16_t existed = 0;
            // Binds the request to this window and to the three messages; the answers arrive below
            // as kPollValue, kPollComplete or kPollEnd.
            NEWREQUEST(g_class, hwnd, kPollRequest, &existed, "PROBE_SYSNAME", 0, kPollComplete, kPollValue, 0,
                       kPollEnd);
            // sysName is a scalar in SNMP, and the instance of a scalar is 0.
            const uint32_t zero = 0;
            ADDATTRIBUTE(g_class, kPollRequest, 1, "sysName", 0, 0, 1, &zero, 0);
            // Only the first get is started here. The later ones are started from kPollComplete,
            // so no two are under way together.
            STARTREQUEST(g_class, kPollRequest, "PROBE_SYSNAME", 0);
        }
        return 0;
    case kPollValue: {
        const auto* v = reinterpret_cast<const AttributeValueString*>(lParam);
        // The text is printed by its count because it need not end in a null character. Without a
        // value the count is 0 and nothing follows the '='.
        record("sysname=%.*s", v ? int(v->count) : 0, v ? reinterpret_cast<const char*>(v->bytes) : "");
        return 0;
    }
    case kPollComplete:
        // The counter is raised before it is compared: answers 1 and 2 start another get, answer 3
        // does not, so exactly kPolls gets are made.
        record("answered=%d", ++g_answers);
        if (g_answers < kPolls)
            STARTREQUEST(g_class, kPollRequest, nullptr, 0);
        return 0;
    case kPollEnd:
        // LPARAM may be wider than the 32-bit LONG the code is taken as, so it is narrowed first
        // and then widened to fit %ld.
        record("end=%ld", long(LONG(lParam)));
        return 0;
    case kClose:
        // Written before DestroyWindow, since the host may end the run once the window is gone.
        record("closed=posted");
        DestroyWindow(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == kSecondTimer) {
            // A Windows timer repeats until it is killed, so it is stopped before the window goes.
            KillTimer(hwnd, kSecondTimer);
            record("second=timer");
            DestroyWindow(hwnd);
        }
        return 0;
    // Reached for both kinds of window, including those whose form did not ask for a reference.
    // Setting g_class back to 0 lets a later window open a channel of its own.
    case WM_DESTROY:
        QVLDELETEREFERENCE(hwnd);
        if (g_class && flag("HOSTPROBE_POLL")) {
            DELETECOMMCLS(g_class);
            g_class = 0;
        }
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Returning 0 tells the loader that the library failed to initialise. The heap size is written
// first, so the record shows it even when a size of 0 leads to that refusal.
int FAR PASCAL LibMain(HINSTANCE instance, WORD, WORD heapSize, LPSTR) {
    g_instance = instance;
    record("libmain.heap=%u", heapSize);
    if (!heapSize)
        return 0;
    WNDCLASS wc{};
    // CS_GLOBALCLASS makes the class usable from other modules in the process as well.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = probeProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A system colour used as a class brush is given as its index plus one, so that index 0 is not
    // mistaken for no brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClass;
    return RegisterClass(&wc) ? 1 : 0;
}

// Nothing needs releasing when the library is unloaded, so it simply reports success.
int FAR PASCAL WEP(int) { return 1; }

// The common part: the box and 0 when asked to fail, else the window
// (hidden: the platform shows it), owned by `owner`.
HWND open(const char* name, HWND owner, int x, int y) {
    // Written ahead of the failure branch, so the test can tell which export was reached even when
    // it opens no window.
    record("export=%s", name);
    // Taken before a window exists, so a failing form leaves nothing to destroy. The callers pass
    // the 0 on without writing their remaining lines.
    if (flag("HOSTPROBE_FAIL")) {
        MessageBox(owner, "Can't Create Window", "Host Probe", MB_OK | MB_ICONSTOP);
        return 0;
    }
    // The class name shows whose window was passed as owner; the test expects the platform's own
    // for each form.
    record("owner=%s", owner ? className(owner).c_str() : "none");
    HWND hwnd = CreateWindow(kClass, name, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, x, y, 240, 90, owner, 0,
                             g_instance, nullptr);
    CreateWindow("static", "Host probe", WS_CHILD | WS_VISIBLE, 8, 8, 200, 20, hwnd, HMENU(1), g_instance,
                 nullptr);
    if (flag("HOSTPROBE_SECOND")) {
        // Created without an owner, so it is not destroyed along with the first window, and with
        // WS_VISIBLE, since its handle is not returned for the host to show.
        HWND second = CreateWindow(kClass, "Second", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, x + 20, y + 20,
                                   200, 60, 0, 0, g_instance, nullptr);
        SetTimer(second, kSecondTimer, 300, nullptr);
    }
    return hwnd;
}

// The message is posted, not sent, so the window is destroyed only after the create function has
// returned and the host's loop has run. The check on hwnd matters: posting to window 0 would put
// the message in the thread's queue instead.
void finish(HWND hwnd) {
    if (hwnd && flag("HOSTPROBE_CLOSE"))
        PostMessage(hwnd, kClose, 0, 0);
}

// The identifier-and-community forms ask QVALINK for the reference, as
// the status windows of ORLN and XEWVQM do.
HWND identified(const char* name, HINSTANCE instance, HWND parent, int x, int y, const DWORD* id,
                LPCSTR community) {
    // The window has to exist first, because QVALINK delivers its reference message to it. A 0
    // here ends the form, and the caller gets that 0.
    HWND hwnd = open(name, parent, x, y);
    if (!hwnd)
        return 0;
    record("instance.own=%d", instance == g_instance);
    record("x=%d", x);
    record("y=%d", y);
    record("id=%08X", id ? *id : 0u);
    record("community=%s", community ? community : "(null)");
    // Filled before the reference is requested, so the values are ready when its message is
    // handled. A null community is kept as an empty string, which makes c_str() valid.
    g_community = community ? community : "";
    if (id)
        std::memcpy(g_agent.ip, id, sizeof g_agent.ip);
    // The same number is given for both messages, so either arrives at the QVLM_REFERENCE case.
    record("qvl.new=%u", QVLNEWREFERENCE(hwnd, id ? *id : 0, community, QVLM_REFERENCE, QVLM_REFERENCE));
    // Comes after the request so that the closing message queues behind the reference message;
    // otherwise the window could be gone before "ready" and the communities were written.
    finish(hwnd);
    return hwnd;
}

// The address-and-community forms of BRK3 and FEROSNMP.
HWND addressed(const char* name, HWND parent, int x, int y, const DWORD* agent, LPCSTR community) {
    // These forms only write down what they were handed and ask nothing of QVALINK, so the test
    // expects no "cmty" lines from them.
    HWND hwnd = open(name, parent, x, y);
    if (!hwnd)
        return 0;
    record("x=%d", x);
    record("y=%d", y);
    record("id=%08X", agent ? *agent : 0u);
    record("community=%s", community ? community : "(null)");
    finish(hwnd);
    return hwnd;
}

// The reference forms: the device title control answers from the
// reference.
HWND referenced(const char* name, HWND parent, WORD reference, int x, int y) {
    // The form gets no address or community, just a word. Each device value written below is
    // looked up from it, which shows that the host registered the device before the call.
    HWND hwnd = open(name, parent, x, y);
    if (!hwnd)
        return 0;
    record("reference=%u", reference);
    record("x=%d", x);
    record("y=%d", y);
    HWND title = WIDGCREATEDEVICETITLE(g_instance, hwnd, 2, reference, 4, 30);
    record("title.ip=%08X", WIDGTITLEGETIPADDR(title));
    char text[33];
    WIDGTITLEGETNAME(title, text, sizeof text);
    record("title.name=%s", text);
    BYTE mac[6];
    WIDGTITLEGETMAC(title, mac);
    record("title.mac=%s", hex(mac, 6).c_str());
    char community[32];
    // The community is asked for by the reference word itself, not through the title control.
    WIDGGETCOMMUNITY(reference, community);
    record("title.community=%s", community);
    finish(hwnd);
    return hwnd;
}

// LOOPMON's forms: the new window is owned by the calling window's parent
// and chains to its reference.
HWND called(const char* name, HWND caller, const void* agent, LPCSTR community) {
    // The host passes its calling window, whose parent becomes the owner. That is why the record
    // shows "HubdeskCaller" as caller but "HubdeskPlatform" as owner. The position 50,50 holds
    // until placed() moves the window.
    HWND hwnd = open(name, GetParent(caller), 50, 50);
    if (!hwnd)
        return 0;
    record("caller=%s", className(caller).c_str());
    // The pointer may be the address part of an AgentAddress, at an odd-word offset, so the value
    // is copied by idOf() and not read through a DWORD pointer.
    record("id=%08X", idOf(agent));
    record("community=%s", community ? community : "(null)");
    // The chain has to come before the lookup, which goes through the new window and would
    // otherwise have no reference to follow.
    record("qvl.chain=%u", QVLNEWWNDREFERENCE(hwnd, caller));
    char buffer[32];
    uint16_t r = QVLGETCMTYNAME(hwnd, 11, buffer);
    record("cmty.11=%s", r == QVL_OK ? buffer : "error");
    // Closing is left to the callers, which still have lines to write or a position to set before
    // they call finish().
    return hwnd;
}

void recordAddress(const AgentAddress* address) {
    record("address=%s", address ? hex(reinterpret_cast<const uint8_t*>(address), 10).c_str() : "(null)");
}

void placed(HWND hwnd, int x, int y) {
    if (!hwnd)
        return;
    record("x=%d", x);
    record("y=%d", y);
    // With SWP_NOSIZE the two zeros for width and height are ignored, and with SWP_NOZORDER so is
    // the window to insert after; only the position changes.
    SetWindowPos(hwnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

} // namespace

extern "C" {

HWND OLSTATUSCREATE(HINSTANCE instance, HWND parent, int x, int y, const DWORD* id, LPCSTR community) {
    return identified("OLSTATUSCREATE", instance, parent, x, y, id, community);
}

HWND XEBRSTATUSCREATE(HINSTANCE instance, HWND parent, int x, int y, const DWORD* id, LPCSTR community) {
    return identified("XEBRSTATUSCREATE", instance, parent, x, y, id, community);
}

HWND B3STATUSCREATE(HWND parent, int x, int y, const DWORD* agent, LPCSTR community) {
    return addressed("B3STATUSCREATE", parent, x, y, agent, community);
}

// Both coordinates share one 32-bit value: 000CFFF9 is 12 in the high word and FFF9 in the low.
// The casts to SHORT restore the sign, making FFF9 -7 and not 65529.
HWND VQSTATUS_CREATE(WORD unused, HWND parent, WORD reference, LONG position) {
    record("packed=%08X", static_cast<unsigned>(position));
    record("unused=%u", unused);
    return referenced("VQSTATUS_CREATE", parent, reference, static_cast<SHORT>(HIWORD(position)),
                      static_cast<SHORT>(LOWORD(position)));
}

// The unused word is written as well. Were the arguments shifted by one place, it would no longer
// be the 0 the test expects.
HWND PX28STATUS_CREATE(WORD unused, HWND parent, WORD reference, int x, int y) {
    record("unused=%u", unused);
    return referenced("PX28STATUS_CREATE", parent, reference, x, y);
}

HWND BRKSNMPSTATUS_CREATE(WORD unused, HWND parent, WORD reference, int x, int y) {
    record("unused=%u", unused);
    return referenced("BRKSNMPSTATUS_CREATE", parent, reference, x, y);
}

// This form has no leading word, so the parent comes first; the rest matches the other reference
// forms.
HWND MINITORVSTATUS_CREATE(HWND parent, WORD reference, int x, int y) {
    return referenced("MINITORVSTATUS_CREATE", parent, reference, x, y);
}

HWND FEROSTATUS_CREATE(WORD unused, HWND parent, int x, int y, const DWORD* agent, LPCSTR community) {
    record("unused=%u", unused);
    return addressed("FEROSTATUS_CREATE", parent, x, y, agent, community);
}

HWND TRSTATIONSTATUSCREATE(WORD unused, HWND parent, int x, int y, const DWORD* agent, LPCSTR community) {
    record("unused=%u", unused);
    return addressed("TRSTATIONSTATUSCREATE", parent, x, y, agent, community);
}

// The station comes as a pointer here and may be null, written as "(null)". The forms that take a
// MacAddress by value show twelve zeros when no station is given.
HWND LOOPMON_ALARMLIMITCREATE(HWND caller, WORD unused, const DWORD* agent, const uint8_t* station,
                              LPCSTR community) {
    record("unused=%u", unused);
    record("station=%s", station ? hex(station, 6).c_str() : "(null)");
    HWND hwnd = called("LOOPMON_ALARMLIMITCREATE", caller, agent, community);
    // Shown before finish() is called, so the window is visible by the time its closing message is
    // handled.
    if (hwnd)
        ShowWindow(hwnd, SW_SHOWNORMAL); // this one shows itself
    finish(hwnd);
    return hwnd;
}

// The word comes before the caller here, the reverse of LOOPMON_DEVICEINFOCREATE. One AgentAddress
// stands for both addresses, and its IP part is passed on as the agent.
HWND LOOPMON_CONFIGCREATE(WORD unused, HWND caller, int x, int y, const AgentAddress* address,
                          LPCSTR community) {
    record("unused=%u", unused);
    recordAddress(address);
    HWND hwnd = called("LOOPMON_CONFIGCREATE", caller, address ? address->ip : nullptr,
                       community);
    placed(hwnd, x, y);
    finish(hwnd);
    return hwnd;
}

// No check of the handle is needed, as placed() and finish() both ignore 0.
static HWND callerXY(const char* name, HWND caller, WORD unused, int x, int y, const DWORD* agent,
                     LPCSTR community) {
    record("unused=%u", unused);
    HWND hwnd = called(name, caller, agent, community);
    placed(hwnd, x, y);
    finish(hwnd);
    return hwnd;
}

HWND LOOPMON_DEVICEINFOCREATE(HWND caller, WORD unused, int x, int y, const DWORD* agent, LPCSTR community) {
    return callerXY("LOOPMON_DEVICEINFOCREATE", caller, unused, x, y, agent, community);
}

HWND LOOPMON_TRFRAMESIZECREATE(HWND caller, WORD unused, int x, int y, const DWORD* agent, LPCSTR community) {
    return callerXY("LOOPMON_TRFRAMESIZECREATE", caller, unused, x, y, agent, community);
}

HWND LOOPMON_TRPROTOCOLCREATE(HWND caller, WORD unused, int x, int y, const DWORD* agent, LPCSTR community) {
    return callerXY("LOOPMON_TRPROTOCOLCREATE", caller, unused, x, y, agent, community);
}

// No position is passed, so the window stays where called() put it and no "x" or "y" is written.
HWND LOOPMON_RINGSTATCREATE(HWND caller, HINSTANCE instance, const DWORD* agent, LPCSTR community) {
    record("instance.own=%d", instance == g_instance);
    HWND hwnd = called("LOOPMON_RINGSTATCREATE", caller, agent, community);
    finish(hwnd);
    return hwnd;
}

// The three words sit next to each other with the same type, so a mix-up would still compile; the
// test passes 2, 3 and 1 to tell them apart.
HWND LOOPMON_TRRINGPORTSTATUSCREATE(HWND caller, WORD unused, int x, int y, WORD board, WORD ringPort, WORD side,
                                    const DWORD* agent, LPCSTR community) {
    record("board=%u", board);
    record("ringport=%u", ringPort);
    record("side=%u", side);
    return callerXY("LOOPMON_TRRINGPORTSTATUSCREATE", caller, unused, x, y, agent, community);
}

// The kind is chosen by the host when the command line has none: the test expects 4 without --kind
// and 3 with "--kind 3".
HWND LOOPMON_STATIONLISTCREATE(HWND caller, int x, int y, WORD kind, const AgentAddress* address,
                               LPCSTR community) {
    record("kind=%u", kind);
    recordAddress(address);
    HWND hwnd = called("LOOPMON_STATIONLISTCREATE", caller,
                       address ? address->ip : nullptr, community);
    placed(hwnd, x, y);
    finish(hwnd);
    return hwnd;
}

// The six bytes arrive by value, so they are part of the argument list itself and no pointer has
// to be checked.
HWND LOOPMON_STNSTATCREATE(HWND caller, HINSTANCE instance, MacAddress station, const DWORD* agent,
                           LPCSTR community) {
    record("instance.own=%d", instance == g_instance);
    record("station=%s", hex(station.b, 6).c_str());
    HWND hwnd = called("LOOPMON_STNSTATCREATE", caller, agent, community);
    finish(hwnd);
    return hwnd;
}

// The kind follows from the station: the test expects 2 when one is given, and 0 with a station of
// zeros when not.
HWND LOOPMON_TIMERSTATSCREATE(WORD unused, HWND caller, int x, int y, MacAddress station, WORD kind,
                              const DWORD* agent, LPCSTR community) {
    record("station=%s", hex(station.b, 6).c_str());
    record("kind=%u", kind);
    return callerXY("LOOPMON_TIMERSTATSCREATE", caller, unused, x, y, agent, community);
}

HWND LOOPMON_MGMSTNSTATSCREATE(HWND caller, WORD unused, MacAddress station, const DWORD* agent,
                               LPCSTR community) {
    record("unused=%u", unused);
    record("station=%s", hex(station.b, 6).c_str());
    HWND hwnd = called("LOOPMON_MGMSTNSTATSCREATE", caller, agent, community);
    finish(hwnd);
    return hwnd;
}

HWND BRIDGESTATUSCREATE(HWND parent, int x, int y, WORD reference) {
    return referenced("BRIDGESTATUSCREATE", parent, reference, x, y);
}

// Shared by the three bridge windows that take an instance and a kind. Both are written before the
// window is opened, so they are in the record even when that fails.
static HWND bridgeWindow(const char* name, HWND parent, HINSTANCE instance, int x, int y, WORD reference,
                         WORD kind) {
    record("instance.own=%d", instance == g_instance);
    record("kind=%u", kind);
    return referenced(name, parent, reference, x, y);
}

HWND BRSUMSTATS_CREATE(HWND parent, HINSTANCE instance, int x, int y, WORD reference, WORD kind) {
    return bridgeWindow("BRSUMSTATS_CREATE", parent, instance, x, y, reference, kind);
}

HWND BRIDGESPANNINGTREECREATE(HWND parent, HINSTANCE instance, int x, int y, WORD reference, WORD kind) {
    return bridgeWindow("BRIDGESPANNINGTREECREATE", parent, instance, x, y, reference, kind);
}

HWND BRFILTDB_CREATE(HWND parent, HINSTANCE instance, int x, int y, WORD reference, WORD kind) {
    return bridgeWindow("BRFILTDB_CREATE", parent, instance, x, y, reference, kind);
}

// KVAR4's windows ask QVALINK for the community of the index they are given.
static HWND kvar4Window(const char* name, HWND caller, HINSTANCE instance, int x, int y, WORD board, int port,
                        WORD index, const DWORD* agent) {
    record("instance.own=%d", instance == g_instance);
    record("board=%u", board);
    record("port=%d", port);
    record("index=%u", index);
    // called() writes a "community" line of its own; the one below comes later, and the test keeps
    // the last value of a key.
    HWND hwnd = called(name, caller, agent, "");
    if (hwnd) {
        char buffer[32];
        // The answer depends on the device's entry: index 3 gives "net-a" and 11 gives "ring",
        // while 7, which the test's device does not have, gives "error".
        uint16_t r = QVLGETCMTYNAME(hwnd, index, buffer);
        record("community=%s", r == QVL_OK ? buffer : "error");
    }
    placed(hwnd, x, y);
    finish(hwnd);
    return hwnd;
}

// Level and title are written here and not in kvar4Window(), because KVAR4_SRCADDRCREATE uses that
// helper too and has neither.
HWND KVAR4_STATCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port, WORD level, WORD index,
                      const DWORD* agent, LPCSTR title) {
    record("level=%u", level);
    record("title=%s", title ? title : "(null)");
    return kvar4Window("KVAR4_STATCREATE", caller, instance, x, y, board, port, index, agent);
}

HWND KVAR4_ALARMCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port, WORD level, WORD index,
                       const DWORD* agent, LPCSTR title) {
    record("level=%u", level);
    record("title=%s", title ? title : "(null)");
    return kvar4Window("KVAR4_ALARMCREATE", caller, instance, x, y, board, port, index, agent);
}

HWND KVAR4_PERFGRAPHCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port, WORD level,
                           WORD index, const DWORD* agent, LPCSTR title) {
    record("level=%u", level);
    record("title=%s", title ? title : "(null)");
    return kvar4Window("KVAR4_PERFGRAPHCREATE", caller, instance, x, y, board, port, index, agent);
}

HWND KVAR4_SRCADDRCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port, WORD index,
                         const DWORD* agent) {
    return kvar4Window("KVAR4_SRCADDRCREATE", caller, instance, x, y, board, port, index, agent);
}

} // extern "C"

// Each export checked against the form the host calls it through.
using namespace hubplatform;
// The host calls an export through a function pointer of the form's type, where a wrong parameter
// list would go unnoticed until run time. Comparing the exact types turns a changed signature into
// a compile error.
static_assert(std::is_same_v<decltype(&OLSTATUSCREATE), InstanceXYIdCreate>);
static_assert(std::is_same_v<decltype(&XEBRSTATUSCREATE), InstanceXYIdCreate>);
static_assert(std::is_same_v<decltype(&B3STATUSCREATE), XYAddressCreate>);
static_assert(std::is_same_v<decltype(&VQSTATUS_CREATE), ReferencePackedCreate>);
static_assert(std::is_same_v<decltype(&PX28STATUS_CREATE), ReferenceXYCreate>);
static_assert(std::is_same_v<decltype(&BRKSNMPSTATUS_CREATE), ReferenceXYCreate>);
static_assert(std::is_same_v<decltype(&MINITORVSTATUS_CREATE), ParentReferenceXYCreate>);
static_assert(std::is_same_v<decltype(&FEROSTATUS_CREATE), WordXYAddressCreate>);
static_assert(std::is_same_v<decltype(&TRSTATIONSTATUSCREATE), WordXYAddressCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_ALARMLIMITCREATE), AlarmLimitCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_CONFIGCREATE), ConfigCreate>);
// LOOPMON_TRFRAMESIZECREATE and LOOPMON_TRPROTOCOLCREATE have the same parameter list as this one,
// so a change to the form concerns all three.
static_assert(std::is_same_v<decltype(&LOOPMON_DEVICEINFOCREATE), CallerXYCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_RINGSTATCREATE), RingStatCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_TRRINGPORTSTATUSCREATE), RingPortStatusCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_STATIONLISTCREATE), StationListCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_STNSTATCREATE), StationStatCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_TIMERSTATSCREATE), TimerStatsCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_MGMSTNSTATSCREATE), MgmStationStatCreate>);

static_assert(std::is_same_v<decltype(&BRIDGESTATUSCREATE), ParentXYReferenceCreate>);
static_assert(std::is_same_v<decltype(&BRSUMSTATS_CREATE), BridgeWindowCreate>);
static_assert(std::is_same_v<decltype(&KVAR4_STATCREATE), Kvar4WindowCreate>);
static_assert(std::is_same_v<decltype(&KVAR4_SRCADDRCREATE), Kvar4SourceAddressCreate>);

// The table by which the host finds a function by name: a new create function needs an entry here,
// with an ordinal not yet taken and the exact spelling used with --export. The test's "KNOBSTATUS"
// is not listed.
HUBWIN_EXPORTS({1, "WEP", HUBWIN_PROC(WEP)},
               {2, "LibMain", HUBWIN_PROC(LibMain)},
               {3, "OLSTATUSCREATE", HUBWIN_PROC(OLSTATUSCREATE)},
               {4, "XEBRSTATUSCREATE", HUBWIN_PROC(XEBRSTATUSCREATE)},
               {5, "B3STATUSCREATE", HUBWIN_PROC(B3STATUSCREATE)},
               {6, "VQSTATUS_CREATE", HUBWIN_PROC(VQSTATUS_CREATE)},
               {7, "PX28STATUS_CREATE", HUBWIN_PROC(PX28STATUS_CREATE)},
               {8, "BRKSNMPSTATUS_CREATE", HUBWIN_PROC(BRKSNMPSTATUS_CREATE)},
               {9, "MINITORVSTATUS_CREATE", HUBWIN_PROC(MINITORVSTATUS_CREATE)},
               {10, "FEROSTATUS_CREATE", HUBWIN_PROC(FEROSTATUS_CREATE)},
               {11, "TRSTATIONSTATUSCREATE", HUBWIN_PROC(TRSTATIONSTATUSCREATE)},
               {12, "LOOPMON_ALARMLIMITCREATE", HUBWIN_PROC(LOOPMON_ALARMLIMITCREATE)},
               {13, "LOOPMON_CONFIGCREATE", HUBWIN_PROC(LOOPMON_CONFIGCREATE)},
               {14, "LOOPMON_DEVICEINFOCREATE", HUBWIN_PROC(LOOPMON_DEVICEINFOCREATE)},
               {15, "LOOPMON_TRFRAMESIZECREATE", HUBWIN_PROC(LOOPMON_TRFRAMESIZECREATE)},
               {16, "LOOPMON_TRPROTOCOLCREATE", HUBWIN_PROC(LOOPMON_TRPROTOCOLCREATE)},
               {17, "LOOPMON_RINGSTATCREATE", HUBWIN_PROC(LOOPMON_RINGSTATCREATE)},
               {18, "LOOPMON_TRRINGPORTSTATUSCREATE", HUBWIN_PROC(LOOPMON_TRRINGPORTSTATUSCREATE)},
               {19, "LOOPMON_STATIONLISTCREATE", HUBWIN_PROC(LOOPMON_STATIONLISTCREATE)},
               {20, "LOOPMON_STNSTATCREATE", HUBWIN_PROC(LOOPMON_STNSTATCREATE)},
               {21, "LOOPMON_TIMERSTATSCREATE", HUBWIN_PROC(LOOPMON_TIMERSTATSCREATE)},
               {22, "LOOPMON_MGMSTNSTATSCREATE", HUBWIN_PROC(LOOPMON_MGMSTNSTATSCREATE)},
               {23, "BRIDGESTATUSCREATE", HUBWIN_PROC(BRIDGESTATUSCREATE)},
               {24, "BRSUMSTATS_CREATE", HUBWIN_PROC(BRSUMSTATS_CREATE)},
               {25, "BRIDGESPANNINGTREECREATE", HUBWIN_PROC(BRIDGESPANNINGTREECREATE)},
               {26, "BRFILTDB_CREATE", HUBWIN_PROC(BRFILTDB_CREATE)},
               {27, "KVAR4_STATCREATE", HUBWIN_PROC(KVAR4_STATCREATE)},
               {28, "KVAR4_ALARMCREATE", HUBWIN_PROC(KVAR4_ALARMCREATE)},
               {29, "KVAR4_PERFGRAPHCREATE", HUBWIN_PROC(KVAR4_PERFGRAPHCREATE)},
               {30, "KVAR4_SRCADDRCREATE", HUBWIN_PROC(KVAR4_SRCADDRCREATE)});
