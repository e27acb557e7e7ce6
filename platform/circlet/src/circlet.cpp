// CIRCLET's ring map: the stations on a circle in ring order, clockwise
// from the top, the managing station drawn filled, each labelled with its
// name and address; an open ring (the walk not yet back at its start) is
// drawn with a gap before the first station.
#include "circlet.h"

#include <widglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Each map window owns one state object, held in its window extra bytes; the exported functions
// create it and read it back, and messages change it and invalidate the window. Painting, click
// testing and read back all work out positions afresh from the client size and the station count,
// so no position is stored that could go stale. Addresses are converted when stored and again when
// shown. The window stays blank until it receives CIRCLETM_549, whatever was added before.
constexpr char kClass[] = "CircletRingMap";
constexpr int kMark = 5;  // the radius of a station's mark
constexpr double kPi = 3.14159265358979323846;

struct Map {
    std::vector<MapStationRecord> stations;  // addresses canonical
    size_t most = 0;
    bool mac = false;
    bool ready = false;
    bool complete = false;
    HWND notify = 0;
    WPARAM code = 0;
    // The margins to the parent's client area at creation (CIRCLETM_SIZE).
    int rightMargin = 0, bottomMargin = 0;
};

// Null while CreateWindow is still sending its first messages, since the state is stored only
// afterwards, and again once WM_NCDESTROY has cleared the slot. Callers must check.
Map* mapOf(HWND hwnd) { return static_cast<Map*>(GetWindowPtr(hwnd, 0)); }

// Bit i moves to bit 7 - i, so 0x1B (00011011) becomes 0xD8 (11011000).
uint8_t reverseBits(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = uint8_t(r | (0x80u >> i));
    return r;
}
// The bytes keep their places; only the bits in each turn round. Doing it twice restores the
// address, so one function serves for both directions.
void reverseAddress(uint8_t* a) {
    for (int i = 0; i < 6; ++i)
        a[i] = reverseBits(a[i]);
}

// The centre of station n's mark, and the ring's centre and radius.
struct Geometry {
    int cx, cy, r;
};
// A client area of 400 by 300 gives centre 200, 150 and radius 120 (both 200 - 80 and 150 - 30). A
// very small window would give a negative radius, which the floor of 10 prevents.
Geometry geometryOf(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // Room for the labels beside the ring.
    const int r = std::max(10, std::min(w / 2 - 80, h / 2 - 30));
    return {w / 2, h / 2, r};
}
// The quarter turn subtracted puts station 0 at the top, and y growing downwards makes the order
// clockwise: with centre 200, 150, radius 120 and four stations, station 0 is at 200, 30 and
// station 1 at 320, 150.
POINT pointOf(const Geometry& g, size_t n, size_t count) {
    const double a = 2 * kPi * double(n) / double(std::max<size_t>(count, 1)) - kPi / 2;
    return {int(std::lround(g.cx + g.r * std::cos(a))), int(std::lround(g.cy + g.r * std::sin(a)))};
}

void format(const uint8_t* a, char* out) {
    std::snprintf(out, 18, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
}

void shown(const Map& m, const MapStationRecord& s, MapStationRecord& out) {
    out = s;
    if (m.mac)
        reverseAddress(out.address);
}

void paint(HWND hwnd, Map& m) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, HBRUSH(GetStockObject(WHITE_BRUSH)));
    if (m.ready) {
        const Geometry g = geometryOf(hwnd);
        const size_t count = m.stations.size();
        HGDIOBJ oldFont = SelectObject(dc, WIDGGETFONT());
        SetBkMode(dc, TRANSPARENT);
        // The ring: the cable from each station to the next; the last one's
        // to the first only when the ring is complete.
        HPEN cable = CreatePen(PS_SOLID, 2, RGB(0, 0, 128));
        HGDIOBJ oldPen = SelectObject(dc, cable);
        // Open, four stations give three lines; complete, n also reaches 3 and the modulo leads
        // back to station 0. The count > 1 test keeps a lone station from being joined to itself.
        for (size_t n = 0; n + 1 < count || (m.complete && n < count && count > 1); ++n) {
            const POINT a = pointOf(g, n, count), b = pointOf(g, (n + 1) % count, count);
            MoveToEx(dc, a.x, a.y, nullptr);
            LineTo(dc, b.x, b.y);
        }
        SelectObject(dc, oldPen);
        DeleteObject(cable);
        HBRUSH first = CreateSolidBrush(RGB(0, 128, 0));
        HBRUSH other = CreateSolidBrush(RGB(255, 255, 0));
        for (size_t n = 0; n < count; ++n) {
            MapStationRecord s;
            shown(m, m.stations[n], s);
            const POINT p = pointOf(g, n, count);
            HGDIOBJ oldBrush = SelectObject(dc, (s.flags & CIRCLET_FIRST) ? first : other);
            // Ellipse leaves out the right and bottom edges, so the + 1 keeps the mark centred on
            // p, 11 pixels wide.
            Ellipse(dc, p.x - kMark, p.y - kMark, p.x + kMark + 1, p.y + kMark + 1);
            SelectObject(dc, oldBrush);
            char address[18];
            format(s.address, address);
            // Labels outside the ring: left of it on the left half.
            const bool left = p.x < g.cx;
            SetTextAlign(dc, left ? TA_RIGHT : TA_LEFT);
            const int x = p.x + (left ? -kMark - 3 : kMark + 3);
            TextOut(dc, x, p.y - 14, s.name, int(std::strlen(s.name)));
            TextOut(dc, x, p.y, address, 17);
        }
        SetTextAlign(dc, TA_LEFT);
        DeleteObject(first);
        DeleteObject(other);
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &ps);
}

// The station under a client point, or -1.
int stationAtPoint(HWND hwnd, const Map& m, int x, int y) {
    const Geometry g = geometryOf(hwnd);
    for (size_t n = 0; n < m.stations.size(); ++n) {
        const POINT p = pointOf(g, n, m.stations.size());
        // A square reaching 7 pixels each way, slightly larger than the mark; where marks overlap,
        // the earlier station wins.
        if (std::abs(p.x - x) <= kMark + 2 && std::abs(p.y - y) <= kMark + 2)
            return int(n);
    }
    return -1;
}

// The first switch handles messages that must work without a state object; the null check between
// the two lets the second use m freely.
LRESULT CALLBACK mapProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Map* m = mapOf(hwnd);
    switch (msg) {
    case WM_NCDESTROY:
        delete static_cast<Map*>(SetWindowPtr(hwnd, 0, nullptr));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT:
        if (m)
            paint(hwnd, *m);
        else
            ValidateRect(hwnd, nullptr);
        return 0;
    case WM_LBUTTONDOWN: {
        if (!m || !m->notify || !IsWindow(m->notify))
            return 0;
        const int n = stationAtPoint(hwnd, *m, short(LOWORD(lParam)), short(HIWORD(lParam)));
        if (n < 0)
            return 0;
        // Taken from the stored station, so the address is canonical whatever form is shown. The
        // record lives on this stack: the receiver must copy what it needs before it returns from
        // the message.
        MapStationRecord click = m->stations[size_t(n)];
        POINT at = {short(LOWORD(lParam)), short(HIWORD(lParam))};
        ClientToScreen(hwnd, &at);
        click.x = int16_t(at.x);
        click.y = int16_t(at.y);
        SendMessage(m->notify, CIRCLETM_STATIONCLICK, m->code, reinterpret_cast<LPARAM>(&click));
        return 0;
    }
    default:
        break;
    }
    if (!m)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case CIRCLETM_SETADDRFORM:
        m->mac = wParam == 1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case CIRCLETM_SIZE: {
        HWND parent = GetParent(hwnd);
        RECT pc, own;
        GetClientRect(parent, &pc);
        GetWindowRect(hwnd, &own);
        POINT tl = {own.left, own.top};
        ScreenToClient(parent, &tl);
        // Keeps the top left corner and the margins from creation: with a right margin of 20, a
        // parent 600 wide and tl.x 10, the width is 570.
        const int w = std::max(1, pc.right - m->rightMargin - tl.x);
        const int h = std::max(1, pc.bottom - m->bottomMargin - tl.y);
        MoveWindow(hwnd, tl.x, tl.y, w, h, TRUE);
        return 0;
    }
    case CIRCLETM_SETNOTIFY:
        m->code = wParam;
        m->notify = HWND(LOWORD(lParam));
        return 0;
    case CIRCLETM_549:
        m->ready = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case CIRCLETM_ADDSTATION: {
        const auto* s = reinterpret_cast<const MapStationRecord*>(lParam);
        if (!s || m->stations.size() >= m->most)
            return 0;
        MapStationRecord kept = *s;
        kept.x = kept.y = 0;
        // Painting calls strlen on the name, so a full 21 bytes must not be left without a
        // terminator.
        kept.name[20] = '\0';
        // The form in force at this moment decides, so the adder has to set it before sending
        // stations.
        if (m->mac)
            reverseAddress(kept.address);
        m->stations.push_back(kept);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    }
    case CIRCLETM_RINGCOMPLETE:
        m->complete = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    // Keeps the form, the notify window, the limit and the ready flag, so a new walk can add
    // stations at once.
    case CIRCLETM_CLEAR:
        m->stations.clear();
        m->complete = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool registerClass() {
    WNDCLASS wc{};
    if (GetClassInfo(0, kClass, &wc))
        return true;
    // The redraw styles repaint the whole window on a size change, which is needed because the
    // ring's centre and radius depend on the size.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = mapProc;
    wc.cbWndExtra = 4;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    return RegisterClass(&wc) != 0;
}

}  // namespace

extern "C" {

HWND CIRCLETCREATEMAP(HWND parent, const RECT* area, WORD, WORD most, int16_t) {
    if (!parent || !IsWindow(parent) || !area || !registerClass())
        return 0;
    HWND hwnd = CreateWindow(kClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, area->left, area->top,
                             area->right - area->left, area->bottom - area->top, parent, 0, 0, nullptr);
    if (!hwnd)
        return 0;
    Map* m = new (std::nothrow) Map;
    if (!m) {
        DestroyWindow(hwnd);
        return 0;
    }
    m->most = most;
    RECT pc;
    GetClientRect(parent, &pc);
    m->rightMargin = pc.right - area->right;
    m->bottomMargin = pc.bottom - area->bottom;
    // From here the window owns the object, and WM_NCDESTROY deletes it.
    SetWindowPtr(hwnd, 0, m);
    return hwnd;
}

int CIRCLETSTATIONCOUNT(HWND map) {
    const Map* m = IsWindow(map) ? mapOf(map) : nullptr;
    return m ? int(m->stations.size()) : 0;
}

BOOL CIRCLETSTATIONAT(HWND map, int n, MapStationRecord* out) {
    Map* m = IsWindow(map) ? mapOf(map) : nullptr;
    if (!m || !out || n < 0 || size_t(n) >= m->stations.size())
        return FALSE;
    shown(*m, m->stations[size_t(n)], *out);
    const POINT p = pointOf(geometryOf(map), size_t(n), m->stations.size());
    out->x = int16_t(p.x);
    out->y = int16_t(p.y);
    return TRUE;
}

BOOL CIRCLETRINGCOMPLETE(HWND map) {
    const Map* m = IsWindow(map) ? mapOf(map) : nullptr;
    return m && m->complete;
}

}  // extern "C"
