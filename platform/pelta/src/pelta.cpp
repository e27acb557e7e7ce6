/*
 * Shows and edits an agent's system group, taking the agent's answers as window messages. Both
 * exported functions reduce their arguments to an address and a community and call create, which
 * makes the window, its comm class and its children, then registers and starts one read request
 * with the seven fields as attributes. Values arrive as kMsgValue and are kept in the window's map
 * entry, where Set compares them with the edits. Changed fields go out one at a time, each after
 * the previous answer, and a fresh read ends the round.
 */
#include "pelta.h"
#include "peltaread.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "devreg.h"
#include "devwin.h"
#include "pollkit.h"
#include "widglib.h"

namespace {

constexpr int kWidth = 420, kHeight = 300;
constexpr size_t kCommunitySize = 32;
constexpr int kTextLimit = 255;  // a DisplayString

// The messages of the window's own requests.
constexpr UINT kMsgComplete = WM_USER + 0x260;
// wParam carries the attribute number and lParam points to the value.
constexpr UINT kMsgValue = WM_USER + 0x261;
constexpr UINT kMsgOther = WM_USER + 0x262;
constexpr UINT kMsgEnd = WM_USER + 0x263;
constexpr UINT kMsgSetDone = WM_USER + 0x264;
constexpr UINT kMsgSetFailed = WM_USER + 0x265;
// One request per window, registered by create and started again for each read.
constexpr uint16_t kReadRequest = 1;

// The system group in the order of its arcs: attribute n reads system.n.
struct Field {
    const char* object;
    const char* label;
    int id;
    bool editable;
};
constexpr Field kFields[] = {
    {"sysDescr", "Description:", PELTA_DESCR, false},
    {"sysObjectID", "Object ID:", PELTA_OBJECTID, false},
    {"sysUpTime", "Up Time:", PELTA_UPTIME, false},
    {"sysContact", "Contact:", PELTA_CONTACT, true},
    {"sysName", "Name:", PELTA_NAME, true},
    {"sysLocation", "Location:", PELTA_LOCATION, true},
    {"sysServices", "Services:", PELTA_SERVICES, false},
};
constexpr size_t kFieldCount = sizeof kFields / sizeof kFields[0];

struct Window {
    CommClass commClass = 0;
    std::string address;                 // dotted, for the status line
    std::string held[kFieldCount];       // what the agent said last
    bool heard[kFieldCount] = {};
    // The front field is the one being set; it leaves the list when its answer comes. While the
    // list is not empty, both Set and Refresh are ignored.
    std::vector<size_t> pendingSets;     // fields still to send, in order
    // Set by startRead and cleared by the complete or end message; Refresh does nothing in
    // between.
    bool reading = false;
};

// Allocated once and not freed, so it stays usable while static objects are destroyed at exit. A
// std::map also keeps references to its entries valid when other windows come and go, which create
// relies on.
std::map<HWND, Window>& windows() {
    static auto* w = new std::map<HWND, Window>;
    return *w;
}

// Null while CreateWindow is still running, since create adds the entry afterwards, and again
// after WM_NCDESTROY. Handlers must test for it.
Window* windowOf(HWND hwnd) {
    auto it = windows().find(hwnd);
    return it == windows().end() ? nullptr : &it->second;
}

std::vector<pelta::Call>& callLog() {
    static auto* c = new std::vector<pelta::Call>;
    return *c;
}

void setStatus(HWND hwnd, const std::string& text) { SetDlgItemText(hwnd, PELTA_STATUS, text.c_str()); }

// The buffer holds the 255 characters the edits are limited to, and the terminator.
std::string fieldText(HWND hwnd, int id) {
    char buffer[kTextLimit + 1] = {};
    GetDlgItemText(hwnd, id, buffer, sizeof buffer);
    return buffer;
}

// Turns a reply into the text shown. The field's id decides how the value is read: as arcs, as a
// number or, by default, as a string cut to the same 255 characters as the edits, so that the two
// can be compared.
std::string valueText(size_t field, LPARAM lParam) {
    const void* value = reinterpret_cast<const void*>(lParam);
    switch (kFields[field].id) {
    case PELTA_OBJECTID: {
        const auto* oid = static_cast<const AttributeValueOid*>(value);
        std::string text;
        for (uint32_t k = 0; k < oid->count; ++k) {
            uint32_t arc;
            // Copied as bytes, so the arcs need not be aligned for uint32_t. Arcs 1, 3 and 6 give
            // "1.3.6".
            std::memcpy(&arc, reinterpret_cast<const uint8_t*>(oid->subids) + k * sizeof arc, sizeof arc);
            text += (k ? "." : "") + std::to_string(arc);
        }
        return text;
    }
    case PELTA_UPTIME:
        return pelta::upTimeText(devwin::NumberValue(lParam));
    case PELTA_SERVICES:
        return pelta::servicesText(devwin::NumberValue(lParam));
    default: {
        char text[kTextLimit + 1];
        devwin::CopyStringValue(lParam, text, sizeof text);
        return text;
    }
    }
}

// Starts the request that create registered under the same number. Does nothing once WM_DESTROY
// has cleared the comm class.
void startRead(HWND hwnd, Window& w) {
    if (!w.commClass)
        return;
    w.reading = true;
    setStatus(hwnd, "Reading the system group...");
    STARTREQUEST(w.commClass, kReadRequest, "PELTA_SYSGROUP", 0);
}


// Sends the next changed field, or, when none is left, reads the group
// again so that the window shows what the agent now holds.
void sendNextSet(HWND hwnd, Window& w) {
    // Each pass returns: the front field is either sent or the round given up. A field that was
    // sent stays in front, so the answer handlers know which one is meant.
    while (!w.pendingSets.empty()) {
        size_t field = w.pendingSets.front();
        // Read at the moment of sending, so text edited while earlier fields were being set goes
        // out as it now stands.
        std::string text = fieldText(hwnd, kFields[field].id);
        if (SET(w.commClass, hwnd, kFields[field].object, static_cast<uint16_t>(text.size()),
                reinterpret_cast<uintptr_t>(text.data()), 0, nullptr, kMsgSetDone, kMsgSetFailed, 0))
            return;
        setStatus(hwnd, std::string("Could not send ") + kFields[field].object + ".");
        // Clearing the list ends the round, so that Set and Refresh work again.
        w.pendingSets.clear();
        return;
    }
    startRead(hwnd, w);
}

// Queues the changed fields in table order (contact, name, location) and sends the first. While a
// round is under way it does nothing, since the list then still drives that round.
void setChanged(HWND hwnd) {
    Window* w = windowOf(hwnd);
    if (!w || !w->commClass || !w->pendingSets.empty())
        return;
    for (size_t field = 0; field < kFieldCount; ++field)
        // Only a value the agent has given can be compared, and so changed.
        if (kFields[field].editable && w->heard[field] && fieldText(hwnd, kFields[field].id) != w->held[field])
            w->pendingSets.push_back(field);
    if (w->pendingSets.empty()) {
        setStatus(hwnd, "Nothing has changed.");
        return;
    }
    setStatus(hwnd, "Setting...");
    sendNextSet(hwnd, *w);
}

// Drops the accepted field and goes on to the next. The held text is not touched here: the read
// that follows the last field brings the agent's new value.
void onSetDone(HWND hwnd) {
    Window* w = windowOf(hwnd);
    if (!w || w->pendingSets.empty())
        return;
    w->pendingSets.erase(w->pendingSets.begin());
    sendNextSet(hwnd, *w);
}

// The first refusal ends the round. No read follows, since its values would overwrite what the
// user typed.
void onSetFailed(HWND hwnd, LONG status) {
    Window* w = windowOf(hwnd);
    if (!w || w->pendingSets.empty())
        return;
    // Taken before the clear, which removes the index it is found by.
    std::string object = kFields[w->pendingSets.front()].object;
    w->pendingSets.clear();
    // The changes not yet sent stay in their fields; the one refused shows
    // what the user typed, so it can be mended and set again.
    setStatus(hwnd, "Not set: " + object + ", " + devwin::RequestFailureText(status) + ".");
}

// Attributes count from 1, as create numbered them: attribute 3 is field 2, sysUpTime. Numbers
// outside 1 to 7 and null values are dropped before the table is indexed.
void onValue(HWND hwnd, WPARAM attribute, LPARAM lParam) {
    Window* w = windowOf(hwnd);
    if (!w || attribute < 1 || attribute > kFieldCount || !lParam)
        return;
    size_t field = attribute - 1;
    w->held[field] = valueText(field, lParam);
    w->heard[field] = true;
    // The control shows exactly the held text, so a field the user leaves alone compares equal in
    // setChanged.
    SetDlgItemText(hwnd, kFields[field].id, w->held[field].c_str());
}

void onReadEnd(HWND hwnd, LONG status) {
    Window* w = windowOf(hwnd);
    if (!w)
        return;
    // Lets Refresh start another read.
    w->reading = false;
    // The fields keep what they showed.
    setStatus(hwnd, "Could not read the system group: " + devwin::RequestFailureText(status) + ".");
}

// Builds the rows from top to bottom and creates nothing more after a first failure, upon which
// create destroys the window. Starting at 10, the description row takes 40 and the six others 26
// each, which brings y to 206; the status line then stands at 208 and the buttons from 232 to 258.
bool makeChildren(HWND hwnd, HINSTANCE instance) {
    HFONT font = WIDGGETFONT();
    auto make = [&](const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, int id) {
        HWND child = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd,
                                  static_cast<HMENU>(id), instance, nullptr);
        if (child && font)
            SendMessage(child, WM_SETFONT, static_cast<WPARAM>(font), 0);
        return child != 0;
    };
    bool made = true;
    int y = 10;
    for (size_t field = 0; field < kFieldCount; ++field) {
        const Field& f = kFields[field];
        int height = f.id == PELTA_DESCR ? 36 : 22;
        // The labels get ids 101 to 107, clear of the PELTA_ ids.
        made = made && devwin::CreateLabel(hwnd, instance, 101 + static_cast<int>(field), f.label, 10, y + 3, 88,
                                           WS_VISIBLE);
        if (f.editable)
            made = made && make("edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 100, y, 305, height, f.id);
        else
            made = made && make("static", "", 0, 104, y + 3, 300, height - 4, f.id);
        if (f.editable)
            SendDlgItemMessage(hwnd, f.id, EM_LIMITTEXT, kTextLimit, 0);
        y += height + 4;
    }
    made = made && make("static", "", 0, 10, y + 2, 395, 16, PELTA_STATUS);
    y += 26;
    made = made && make("button", "Set", WS_TABSTOP | BS_DEFPUSHBUTTON, 10, y, 80, 26, PELTA_SET) &&
           make("button", "Refresh", WS_TABSTOP | BS_PUSHBUTTON, 100, y, 80, 26, PELTA_REFRESH) &&
           make("button", "Close", WS_TABSTOP | BS_PUSHBUTTON, 325, y, 80, 26, PELTA_CLOSE);
    return made;
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgComplete:
        if (Window* w = windowOf(hwnd)) {
            w->reading = false;
            setStatus(hwnd, "");
        }
        return 0;
    case kMsgEnd:
        onReadEnd(hwnd, static_cast<LONG>(lParam));
        return 0;
    case kMsgOther:
        return 0;
    case kMsgSetDone:
        onSetDone(hwnd);
        return 0;
    case kMsgSetFailed:
        onSetFailed(hwnd, static_cast<LONG>(lParam));
        return 0;
    case WM_COMMAND:
        // Edits send WM_COMMAND too, on focus and on each change; their codes are not 0, so they
        // stop here.
        if (HIWORD(lParam) != BN_CLICKED && HIWORD(lParam) != 0)
            return 0;
        switch (wParam) {
        case PELTA_SET:
            setChanged(hwnd);
            return 0;
        case PELTA_REFRESH:
            // Refused during a round of sets as well, because the values read would replace texts
            // still waiting to be sent.
            if (Window* w = windowOf(hwnd); w && !w->reading && w->pendingSets.empty())
                startRead(hwnd, *w);
            return 0;
        case PELTA_CLOSE:
        case IDCANCEL:
            DestroyWindow(hwnd);
            return 0;
        default:
            return 0;
        }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // The comm class goes while the window and its entry still exist. Zeroing it afterwards
        // stops startRead and setChanged from using it again.
        if (Window* w = windowOf(hwnd)) {
            if (w->commClass)
                DELETECOMMCLS(w->commClass);
            w->commClass = 0;
        }
        return 0;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window gets, so the entry outlasts the handlers that
        // look it up. The message still goes on to DefWindowProc.
        windows().erase(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// CS_GLOBALCLASS makes the class usable with whatever instance a caller passes, so one
// registration serves the process and the probe finds it on later calls.
bool registerClass() {
    WNDCLASS probe;
    if (GetClassInfo(0, PELTA_CLASS, &probe))
        return true;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = windowProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // Windows takes a system colour here as its index plus 1.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = PELTA_CLASS;
    return RegisterClass(&wc) != 0;
}

// Arguments are checked before anything is made. After CreateWindow a failure destroys the window,
// and its WM_DESTROY and WM_NCDESTROY release the comm class and the map entry.
HWND create(HINSTANCE instance, HWND parent, int16_t x, int16_t y, const std::string& community,
            const uint8_t ip[4]) {
    if (community.empty() || (parent && !IsWindow(parent)) || !registerClass())
        return 0;
    AgentAddress address{};  // no physical address: the system group needs none
    std::memcpy(address.ip, ip, sizeof address.ip);
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
    std::string caption = std::string("System Group - ") + dotted;
    HWND hwnd = CreateWindow(PELTA_CLASS, caption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, x, y,
                             kWidth, kHeight, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    // The entry has to exist before the request starts, as the handlers ignore messages for a
    // window without one.
    Window& w = windows()[hwnd];
    w.address = dotted;
    w.commClass = NEWCOMMCLSSTRUCT(instance, community.c_str(), &address);
    uint16_t existed = 0;
    if (!w.commClass || !makeChildren(hwnd, instance) ||
        !NEWREQUEST(w.commClass, hwnd, kReadRequest, &existed, "PELTA_SYSGROUP", 0, kMsgComplete, kMsgValue,
                    kMsgOther, kMsgEnd)) {
        // This erases the map entry through WM_NCDESTROY, so w must not be used after it.
        DestroyWindow(hwnd);
        return 0;
    }
    for (size_t field = 0; field < kFieldCount; ++field)
        ADDATTRIBUTE(w.commClass, kReadRequest, static_cast<uint16_t>(field + 1), kFields[field].object, 0, 0, 0,
                     nullptr, 0);
    startRead(hwnd, w);
    return hwnd;
}

// strnlen stops at 31 characters, so a longer text is cut there. Null gives an empty string, which
// create refuses.
std::string bounded(LPCSTR text) { return text ? std::string(text, strnlen(text, kCommunitySize - 1)) : ""; }

} // namespace

extern "C" HWND PELTASYSGROUPFROMADDR(HINSTANCE instance, HWND parent, int16_t x, int16_t y, LPCSTR community,
                                      const void* ip) {
    pelta::Call call;
    call.instance = instance;
    call.parent = parent;
    call.x = x;
    call.y = y;
    call.community = bounded(community);
    if (ip)
        std::memcpy(call.ip, ip, sizeof call.ip);
    call.window = ip ? create(instance, parent, x, y, call.community, call.ip) : 0;
    // Logged whatever the outcome; a refused call has window 0.
    callLog().push_back(call);
    return call.window;
}

// Reference 0, or one that devreg does not find, never reaches create. A device without community
// 2 does, with an empty community, and is refused there. Each of these calls is still logged, with
// window 0.
extern "C" HWND PELTASYSGROUPFROMREF(HINSTANCE instance, HWND parent, WORD reference, int16_t x, int16_t y) {
    pelta::Call call;
    call.byReference = true;
    call.instance = instance;
    call.parent = parent;
    call.x = x;
    call.y = y;
    call.reference = reference;
    devreg::Device device;
    if (reference && devreg::findByReference(reference, device)) {
        std::memcpy(call.ip, &device.ipv4, sizeof call.ip);  // stored: the first octet is the low byte
        auto it = device.communities.find(2);
        if (it != device.communities.end())
            call.community = bounded(it->second.c_str());
        call.window = create(instance, parent, x, y, call.community, call.ip);
    }
    callLog().push_back(call);
    return call.window;
}

namespace pelta {
// Ticks are hundredths of a second. 9006100 ticks are 90061 seconds, that is one day and 3661
// seconds, shown as "1 day 01:01:01"; below 86400 seconds the day part is left out.
std::string upTimeText(uint32_t ticks) {
    uint32_t seconds = ticks / 100, days = seconds / 86400;
    seconds %= 86400;
    char text[48];
    if (days)
        std::snprintf(text, sizeof text, "%u day%s %02u:%02u:%02u", days, days == 1 ? "" : "s", seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// The number and the layers its bits name (layer L is bit L - 1).
std::string servicesText(uint32_t services) {
    // The null entries are layers 5 and 6, whose bits show in the number alone. 72 is 64 + 8, so
    // it gives "72 (end-to-end, applications)", while 16 gives just "16".
    static const char* const kLayers[] = {"physical", "datalink", "internet", "end-to-end", nullptr, nullptr,
                                          "applications"};
    std::string text = std::to_string(services), layers;
    for (int layer = 0; layer < 7; ++layer)
        if (kLayers[layer] && (services >> layer & 1u))
            layers += (layers.empty() ? "" : ", ") + std::string(kLayers[layer]);
    return layers.empty() ? text : text + " (" + layers + ")";
}

// This is the live log, not a copy: a later call or clearCalls can invalidate references to its
// elements.
const std::vector<Call>& calls() { return callLog(); }
void clearCalls() { callLog().clear(); }
} // namespace pelta
