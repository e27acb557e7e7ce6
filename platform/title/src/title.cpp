/*
 * Draws a small child window with one row for a device and, where asked for, rows for a board and
 * a port. The four create calls turn their arguments into a list of rows and pass it to one
 * function, which makes the window, files a record under its handle and starts one agent request
 * per row. Answers come back as window messages, are stored in that record and cause a repaint.
 * Painting, renaming and the getters work from the same record, which lives until the window's
 * last message, so a getter called later finds nothing and gives empty results.
 */
#include "title.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "devreg.h"
#include "handylib.h"
#include "mibnames.h"
#include "pollkit.h"
#include "widglib.h"
#include "wingdi.h"

namespace {

constexpr const char* kClassName = "TitleBanner";
// Placed at x 5, the banner must end before x 220, where the windows that
// hold it put their first labels beside it.
constexpr int kWidth = 210;
constexpr int kLineHeight = 16;
// Counts the closing NUL: 31 characters of a community are kept at creation and handed out again.
constexpr size_t kCommunitySize = 32;
// Limits the rename prompt and the name handed to callers. The painted name is not cut to it;
// there the row's width decides.
constexpr size_t kNameShown = 20;
constexpr size_t kTextLimit = 255;  // what a read keeps of an agent's text
constexpr UINT kRereadTimer = 1;
constexpr UINT kRereadMs = 2000;

// The messages of the banner's own requests, apart from the holders'.
constexpr UINT kMsgComplete = WM_USER + 0x240;
// The one message of the four that changes the banner: wParam is the attribute number and lParam
// points at the value.
constexpr UINT kMsgValue = WM_USER + 0x241;
constexpr UINT kMsgOther = WM_USER + 0x242;
constexpr UINT kMsgEnd = WM_USER + 0x243;

// Indexes into a banner's lines. Adding 1 gives the request id and attribute number, so the order
// here, in the create calls and in the requests must stay the same.
enum Level { kDevice = 0, kBoard = 1, kPort = 2 };

struct Line {
    std::string community;
    std::string attribute;
    // Stays a text when the attribute's name cannot be resolved.
    hubsnmp::Syntax syntax = hubsnmp::Syntax::OctetString;
    // The index of the object's row: empty for the device, {board} for a board name, {board, port}
    // for a port name.
    std::vector<uint32_t> instance;
    std::string text;  // what the agent said; empty until it has
    bool read = false;
};

struct Banner {
    WORD link = 0;
    AgentAddress address{};
    WORD board = 0;
    WORD port = 0;
    std::vector<Line> lines;  // device, then board, then port
    // 0 while there is nothing to read with: before the requests are defined, when that failed,
    // and after WM_DESTROY.
    CommClass commClass = 0;
};

// Allocated once and not deleted, so a window destroyed late in the program's exit still finds the
// map. A map also keeps a record's address stable while other banners come and go.
std::map<HWND, Banner>& banners() {
    static auto* b = new std::map<HWND, Banner>;
    return *b;
}

Banner* bannerOf(HWND hwnd) {
    auto it = banners().find(hwnd);
    return it == banners().end() ? nullptr : &it->second;
}

// Size counts the NUL, so 32 keeps at most 31 characters; it must be at least 1. The bounded
// length search lets the source lack a NUL within that range.
std::string bounded(LPCSTR text, size_t size) {
    return text ? std::string(text, strnlen(text, size - 1)) : std::string();
}

std::string dotted(const AgentAddress& a) {
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", a.ip[0], a.ip[1], a.ip[2], a.ip[3]);
    return text;
}

// The device line's text: the agent's, or its address while it has none.
std::string deviceText(const Banner& b) {
    const Line& l = b.lines[kDevice];
    return l.read && !l.text.empty() ? l.text : dotted(b.address);
}

// For the board and port rows alone: any level but kBoard is labelled as a port. Board 3 shows as
// "Board 3" until its name is read, then as "Board 3: Engineering".
std::string lineText(const Banner& b, int level) {
    const Line& l = b.lines[level];
    char head[32];
    snprintf(head, sizeof head, level == kBoard ? "Board %u" : "Port %u",
             static_cast<unsigned>(level == kBoard ? b.board : b.port));
    return l.read && !l.text.empty() ? std::string(head) + ": " + l.text : head;
}

// Request id n + 1 reads line n; its attribute number is n + 1 too, so a
// value message says which line it is for.
void startRead(Banner& b, int level) {
    // Also covers the reread timer when no requests could be set up.
    if (!b.commClass) return;
    STARTREQUEST(b.commClass, static_cast<uint16_t>(level + 1), "TITLE_NAME", 0);
}

// The rows share one communication class made with the device's community; each request then gets
// its own row's community. A row whose request cannot be made is skipped and keeps its fallback
// text, while the others are still read.
void defineReads(HWND hwnd, Banner& b, HINSTANCE instance) {
    b.commClass = NEWCOMMCLSSTRUCT(instance, b.lines[kDevice].community.c_str(), &b.address);
    if (!b.commClass) return;
    for (size_t level = 0; level < b.lines.size(); ++level) {
        Line& l = b.lines[level];
        // The value's form follows the object's syntax; a name object that
        // is a number shows as one, and is never read as counted bytes.
        hubsnmp::MibObject object;
        if (hubsnmp::resolveName(l.attribute, object)) l.syntax = object.syntax;
        uint16_t id = static_cast<uint16_t>(level + 1), existed = 0;
        if (!NEWREQUEST(b.commClass, hwnd, id, &existed, "TITLE_NAME", 0, kMsgComplete, kMsgValue,
                        kMsgOther, kMsgEnd))
            continue;
        SETREQCOMMUNITYNAME(b.commClass, id, l.community.c_str());
        ADDATTRIBUTE(b.commClass, id, id, l.attribute.c_str(), 0, 0,
                     static_cast<uint16_t>(l.instance.size()),
                     l.instance.empty() ? nullptr : l.instance.data(), 0);
        startRead(b, static_cast<int>(level));
    }
}

// Attribute numbers start at 1, so 2 fills lines[1], the board. The range check comes before the
// subtraction, and a value for a row this banner does not have is dropped.
void takeValue(HWND hwnd, WPARAM attribute, LPARAM lParam) {
    Banner* b = bannerOf(hwnd);
    if (!b || attribute < 1 || attribute > b->lines.size() || !lParam) return;
    Line& l = b->lines[attribute - 1];
    if (hubsnmp::isNumeric(l.syntax)) {
        uint32_t number;
        // Copied out byte by byte, so the value need not be aligned for a 32-bit load.
        memcpy(&number, reinterpret_cast<const void*>(lParam), sizeof number);
        l.text = std::to_string(number);
    } else if (l.syntax == hubsnmp::Syntax::OctetString) {
        const auto* value = reinterpret_cast<const AttributeValueString*>(lParam);
        size_t count = value->count < kTextLimit ? value->count : kTextLimit;
        const char* bytes = reinterpret_cast<const char*>(value->bytes);
        // A text that fills its field has no NUL of its own.
        l.text.assign(bytes, strnlen(bytes, count));
    } else {
        return;  // an identifier or an address is no name
    }
    // Set for an empty text too; the display functions therefore also test for emptiness before
    // they drop the fallback.
    l.read = true;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// DrawText clips to the rectangle, so a long text stops at the right edge. DT_NOPREFIX keeps an
// ampersand in a name from turning into an underline.
void drawLine(HDC dc, int top, const std::string& text, COLORREF colour, int left, int right) {
    RECT r{left, top, right, top + kLineHeight};
    SetTextColor(dc, colour);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
             DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    // The whole client area is filled here because WM_ERASEBKGND leaves it untouched.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (const Banner* b = bannerOf(hwnd)) {
        HGDIOBJ oldFont = SelectObject(dc, WIDGGETFONT());
        SetBkMode(dc, TRANSPARENT);
        std::string name = deviceText(*b), address = dotted(b->address);
        // A name equal to the address text counts as none, so the address is not drawn twice.
        bool named = name != address;
        SIZE extent{};
        GetTextExtentPoint(dc, address.c_str(), static_cast<int>(address.size()), &extent);
        // The address is set against the right edge and the name ends 6 pixels before it. In a
        // client width of 210 with an address 60 wide, the address starts at 146 and the name is
        // clipped at 140.
        int addressLeft = r.right - 4 - extent.cx;
        drawLine(dc, 1, name, RGB(0, 0, 0), 4, named ? addressLeft - 6 : r.right - 4);
        if (named) drawLine(dc, 1, address, RGB(128, 128, 128), addressLeft, r.right - 4);
        for (int level = kBoard; level < static_cast<int>(b->lines.size()); ++level)
            drawLine(dc, 1 + level * kLineHeight, lineText(*b, level), RGB(0, 0, 0), 4, r.right - 4);
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &ps);
}

void rename(HWND hwnd) {
    Banner* b = bannerOf(hwnd);
    if (!b) return;
    handylib::PromptRequest request;
    request.owner = GetParent(hwnd);
    request.caption = "Device Name";
    request.prompt = "Device Name:";
    request.limit = static_cast<int>(kNameShown);
    // Cut beforehand so that the offered text fits the prompt's limit.
    request.text = deviceText(*b).substr(0, kNameShown);
    if (handylib::runPrompt(request) != 1) return;
    b = bannerOf(hwnd);  // the prompt ran the loop: the banner may be gone
    if (!b) return;
    // Shown at once, before the agent has confirmed anything.
    b->lines[kDevice].text = request.text;
    b->lines[kDevice].read = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    // What the agent really holds shows two seconds later, so a rename the
    // holder does not send leaves no false name on screen.
    SetTimer(hwnd, kRereadTimer, kRereadMs, nullptr);
    // Sent, not posted: the holder can already fetch the new name while handling it. The holder
    // may also destroy the banner there, so the record must not be touched after this call.
    SendMessage(GetParent(hwnd), WIDGNAMECHANGED, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                MAKELPARAM(hwnd, 0));
}

LRESULT CALLBACK bannerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case kMsgValue:
        takeValue(hwnd, wParam, lParam);
        return 0;
    case kMsgComplete:
    case kMsgOther:
    case kMsgEnd:
        return 0;  // a failed read leaves the line as it stands
    case WM_LBUTTONDBLCLK:
        // The device row ends at y 17; double clicks on the rows below do nothing. The signed cast
        // keeps a negative y from looking like a large one.
        if (static_cast<SHORT>(HIWORD(lParam)) < 1 + kLineHeight) rename(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == kRereadTimer) {
            // Windows timers repeat, so it is stopped at the first tick to give a single reread.
            KillTimer(hwnd, kRereadTimer);
            if (Banner* b = bannerOf(hwnd)) startRead(*b, kDevice);
        }
        return 0;
    case WM_DESTROY:
        if (Banner* b = bannerOf(hwnd)) {
            // The requests name this window as their target, so they end while it still exists.
            // The zero then stops a later start.
            if (b->commClass) DELETECOMMCLS(b->commClass);
            b->commClass = 0;
        }
        return 0;
    case WM_NCDESTROY:
        // Done at the last message, so the getters still answer during WM_DESTROY.
        banners().erase(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool registerClass() {
    WNDCLASS probe;
    // Registering an existing class name would fail, so every banner after the first takes this
    // way out.
    if (GetClassInfo(0, kClassName, &probe)) return true;
    WNDCLASS wc{};
    // Without CS_DBLCLKS no double click would arrive and renaming could not start.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = bannerProc;
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}

HWND create(HINSTANCE instance, HWND parent, LONG link, int x, int y, WORD id, const void* agent,
            const std::vector<Line>& lines, WORD board, WORD port) {
    if (!IsWindow(parent) || !registerClass()) return 0;
    // Rows of 16 with a pixel above and below: 1 + 3 * 16 + 1 = 50 and 1 + 2 * 16 + 1 = 34. A
    // banner with the device row alone gets 34 as well.
    int height = lines.size() > 2 ? 50 : 34;
    HWND hwnd = CreateWindow(kClassName, "", WS_CHILD | WS_VISIBLE, x, y, kWidth, height, parent,
                             static_cast<HMENU>(id), instance, nullptr);
    if (!hwnd) return 0;
    Banner& b = banners()[hwnd];
    b.link = LOWORD(link);
    if (agent) {
        memcpy(b.address.ip, agent, sizeof b.address.ip);
        // The physical address, where the platform's registry knows it.
        uint32_t id = 0;
        // The registry is searched by the four address bytes as they lie in memory, without
        // swapping.
        memcpy(&id, agent, sizeof id);
        devreg::Device device;
        if (devreg::findById(id, device)) memcpy(b.address.mac, device.mac, sizeof b.address.mac);
    }
    b.board = board;
    b.port = port;
    // Must come before defineReads, which walks these rows and stores each one's syntax in them.
    // If no read can be set up the window is still returned and shows the address.
    b.lines = lines;
    defineReads(hwnd, b, instance);
    return hwnd;
}

Line line(LPCSTR community, LPCSTR attribute, std::vector<uint32_t> instance, LPCSTR fallback) {
    Line l;
    l.community = bounded(community, kCommunitySize);
    // A null or empty attribute name selects the fallback object.
    l.attribute = attribute && *attribute ? attribute : fallback;
    l.instance = std::move(instance);
    return l;
}

}  // namespace

HWND TITLECREATEDEVICE(HINSTANCE instance, HWND parent, LONG link, int x, int y, WORD id,
                       const void* agent, LONG, LPCSTR community, LPCSTR attribute) {
    return create(instance, parent, link, x, y, id, agent, {line(community, attribute, {}, "sysName")},
                  0, 0);
}

HWND TITLECREATEDESCR(HINSTANCE instance, HWND parent, LONG link, int x, int y, WORD id,
                      const void* agent, LONG, LPCSTR community, LPCSTR attribute) {
    return create(instance, parent, link, x, y, id, agent,
                  {line(community, attribute, {}, "sysDescr")}, 0, 0);
}

HWND TITLECREATEBOARD(HINSTANCE instance, HWND parent, LONG link, int x, int y, WORD id,
                      const void* agent, LONG, LPCSTR community, LPCSTR attribute,
                      LPCSTR boardCommunity, WORD board, LPCSTR boardAttribute) {
    return create(instance, parent, link, x, y, id, agent,
                  {line(community, attribute, {}, "sysName"),
                   line(boardCommunity, boardAttribute, {board}, "boardName")},
                  board, 0);
}

HWND TITLECREATEPORT(HINSTANCE instance, HWND parent, LONG link, int x, int y, WORD id,
                     const void* agent, LONG, LPCSTR community, LPCSTR attribute,
                     LPCSTR boardCommunity, WORD board, LPCSTR boardAttribute,
                     LPCSTR portCommunity, WORD port, LPCSTR portAttribute) {
    return create(instance, parent, link, x, y, id, agent,
                  {line(community, attribute, {}, "sysName"),
                   line(boardCommunity, boardAttribute, {board}, "boardName"),
                   line(portCommunity, portAttribute, {board, port}, "commonP.portName")},
                  board, port);
}

void TITLEGETADDRESS(HWND banner, void* address) {
    if (!address) return;
    // Starts as zeros, which is what a handle without a banner yields.
    AgentAddress a{};
    if (const Banner* b = bannerOf(banner)) a = b->address;
    memcpy(address, &a, sizeof a);
}

void TITLEGETCOMMUNITY(HWND banner, LPSTR community) {
    if (!community) return;
    const Banner* b = bannerOf(banner);
    HANDYSTRNCPY(community, b ? b->lines[kDevice].community.c_str() : "", kCommunitySize);
}

void TITLEGETNAME(HWND banner, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return;
    const Banner* b = bannerOf(banner);
    // Cut twice, first to 20 characters, then to the buffer: "hub-7" with size 4 comes out as
    // "hub".
    std::string name = b ? deviceText(*b).substr(0, kNameShown) : std::string();
    HANDYSTRNCPY(buffer, name.c_str(), static_cast<size_t>(size));
}

WORD TITLEGETWORD(HWND banner) {
    const Banner* b = bannerOf(banner);
    // 0 can mean an unknown handle as well as a stored 0.
    return b ? b->link : 0;
}
