// The device title control: one device's name and type at the top of a
// window, with the addressing data of its platform device reference (the
// name, physical and IP address and the device community come from the
// device's entry in the registry).
#include <cstring>
#include <map>
#include <string>

#include "common.h"
#include "devreg.h"
#include "handylib.h"
#include "widglib.h"

namespace widglib {

namespace {

constexpr int kTitleWidth = 228;
constexpr int kTitleHeight = 34;
constexpr size_t kTextSize = 33;       // name and type text, with their NUL
constexpr size_t kShortTextSize = 8;   // as the bridge's title reply gives it
constexpr size_t kCommunitySize = 32;
constexpr uint16_t kDeviceCommunity = 2;
constexpr int kNameLimit = 32;

struct DeviceTitle {
    WORD reference = 0;
    std::string name;
    std::string type;
    std::string shortText;
    BYTE mac[6] = {};
    DWORD ip = 0;  // first octet in the most significant byte
    WORD flag = 0;
    std::string community;
    bool centred = false;  // the second form
};

// createTitle alone adds entries, and forgetTitle drops them when the window goes.
std::map<HWND, DeviceTitle>& titles() {
    static auto* t = new std::map<HWND, DeviceTitle>;
    return *t;
}

// Uses find rather than the index operator, so a handle that is no title control yields null and
// leaves no empty entry behind. The exported functions rely on this to ignore such handles.
DeviceTitle* titleOf(HWND hwnd) {
    auto it = titles().find(hwnd);
    return it == titles().end() ? nullptr : &it->second;
}

// Copies at most size - 1 characters and stops at a NUL, so the source need not be terminated
// within that length: with a size of 33, 32 characters are kept. Null gives an empty string.
std::string bounded(LPCSTR text, size_t size) {
    return text ? std::string(text, strnlen(text, size - 1)) : std::string();
}

std::string dotted(DWORD ip) {
    char text[16];
    return HANDYFORMATIPADDRESS(ip, text);
}

bool lookUp(WORD reference, devreg::Device& device) {
    // Reference 0 stands for no device and never reaches the registry.
    return reference && devreg::findByReference(reference, device);
}

void forgetTitle(HWND hwnd) { titles().erase(hwnd); }

void paintTitle(HWND hwnd, HDC dc, const RECT& r) {
    // The erase message is answered without erasing, so the old content has to be covered here,
    // even when the control has no entry yet.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const DeviceTitle* t = titleOf(hwnd);
    if (!t) return;
    if (!t->centred) {
        // A sunken one-pixel frame.
        HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ old = SelectObject(dc, dark);
        MoveTo(dc, r.left, r.bottom - 1);
        LineTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
        // The pen changes at the top right corner. The current position carries over, so the next
        // line goes on from there down the right edge.
        SelectObject(dc, GetStockObject(WHITE_PEN));
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left, r.bottom - 1);
        SelectObject(dc, old);
        DeleteObject(dark);
    }
    // Without a name the address moves up to the bold first line, and it still appears in the
    // second.
    std::string first = t->name.empty() ? dotted(t->ip) : t->name;
    std::string second = t->type;
    for (const std::string& part : {t->shortText, dotted(t->ip)})
        if (!part.empty()) second += (second.empty() ? "" : "  ") + part;
    UINT align = (t->centred ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    LOGFONT lf{};
    // The bold font is derived from a copy of the shared font's description, so the shared font
    // stays as it is. Only the derived one is deleted below, after it has been selected out.
    GetObject(WIDGGETFONT(), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirect(&lf);
    HGDIOBJ oldFont = SelectObject(dc, bold);
    // The two text lines are 16 pixels high each, rows 1 to 16 and 17 to 32 of the 34. titleProc's
    // test for a click on the name depends on this split.
    RECT line{r.left + 4, r.top + 1, r.right - 4, r.top + 1 + 16};
    DrawText(dc, first.c_str(), static_cast<int>(first.size()), &line, align);
    SelectObject(dc, WIDGGETFONT());
    OffsetRect(&line, 0, 16);
    DrawText(dc, second.c_str(), static_cast<int>(second.size()), &line, align);
    SelectObject(dc, oldFont);
    DeleteObject(bold);
}

// Asks the user for a new name, stores it and then tells the parent. Any prompt result other than
// 1 leaves the name alone.
void rename(HWND hwnd) {
    DeviceTitle* t = titleOf(hwnd);
    if (!t) return;
    handylib::PromptRequest request;
    request.owner = GetParent(hwnd);
    request.caption = "Device Name";
    request.prompt = "Device Name:";
    request.limit = kNameLimit;
    request.text = t->name;
    if (handylib::runPrompt(request) != 1) return;
    t = titleOf(hwnd);  // the prompt ran the loop: the control may be gone
    if (!t) return;
    t->name = request.text;
    InvalidateRect(hwnd, nullptr, TRUE);
    // Sent only after the new name is stored, so the parent can fetch it with WIDGTITLEGETNAME
    // while handling the message. As the handler could destroy the control, t is not used
    // afterwards.
    SendMessage(GetParent(hwnd), WIDGNAMECHANGED, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                MAKELPARAM(hwnd, 0));
}

LRESULT CALLBACK titleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDBLCLK) {
        // Rows 0 to 16 hold the name line. A double click lower down is swallowed without effect.
        if (static_cast<SHORT>(HIWORD(lParam)) < 17) rename(hwnd);
        return 0;
    }
    return paintedControlMessage(hwnd, msg, wParam, lParam, paintTitle, forgetTitle);
}

// CS_DBLCLKS is required: without it Windows sends no WM_LBUTTONDBLCLK and the name could not be
// edited.
[[maybe_unused]] const bool kRegistered =
    registerWidgClass("widgdevtitle", titleProc, 0, CS_DBLCLKS);

HWND createTitle(HINSTANCE instance, HWND parent, WORD id, WORD reference, int x, int y,
                 bool centred) {
    HWND hwnd = CreateWindow("widgdevtitle", "", WS_CHILD | WS_VISIBLE, x, y, kTitleWidth,
                             kTitleHeight, parent, static_cast<HMENU>(id), instance, nullptr);
    if (!hwnd) return 0;
    // The entry is made only once CreateWindow has returned, so messages sent during creation find
    // no title and titleOf's callers must cope with null.
    DeviceTitle& t = titles()[hwnd];
    t.reference = reference;
    t.centred = centred;
    devreg::Device device;
    // A reference the registry does not know still yields a working control, with an empty name
    // and address 0.
    if (lookUp(reference, device)) {
        // The registry keeps the octets as stored; callers want the first
        // one in the most significant byte, and swap it back themselves.
        t.ip = HANDYSWAPLONG(device.ipv4);
        // The name and the physical address the platform knows come with
        // the reference too; the holder sets them again from its replies.
        t.name = device.name.substr(0, kTextSize - 1);
        memcpy(t.mac, device.mac, sizeof t.mac);
        auto it = device.communities.find(kDeviceCommunity);
        if (it != device.communities.end()) t.community = it->second.substr(0, kCommunitySize - 1);
    }
    return hwnd;
}

void changed(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

}  // namespace

}  // namespace widglib

using namespace widglib;

HWND WIDGCREATEDEVICETITLE(HINSTANCE instance, HWND parent, WORD id, WORD reference, int x, int y) {
    return createTitle(instance, parent, id, reference, x, y, false);
}

HWND WIDGCREATEDEVICETITLEALT(HINSTANCE instance, HWND parent, WORD id, WORD reference, int x,
                              int y) {
    return createTitle(instance, parent, id, reference, x, y, true);
}

int WIDGTITLEWIDTH() { return kTitleWidth; }

// Keeps at most 32 characters. Null or empty text clears the name, and the address then takes its
// place on the first line.
void WIDGTITLESETNAME(HWND control, LPCSTR text) {
    if (DeviceTitle* t = titleOf(control)) {
        t->name = bounded(text, kTextSize);
        changed(control);
    }
}

// An unknown control yields an empty string, so the caller's buffer does not keep old content.
void WIDGTITLEGETNAME(HWND control, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return;
    const DeviceTitle* t = titleOf(control);
    HANDYSTRNCPY(buffer, t ? t->name.c_str() : "", static_cast<size_t>(size));
}

void WIDGTITLESETTYPE(HWND control, LPCSTR text) {
    if (DeviceTitle* t = titleOf(control)) {
        t->type = bounded(text, kTextSize);
        changed(control);
    }
}

// FALSE tells an unknown control from a title whose type is merely empty. The buffer is emptied in
// both cases.
BOOL WIDGTITLEGETTYPE(HWND control, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return FALSE;
    const DeviceTitle* t = titleOf(control);
    HANDYSTRNCPY(buffer, t ? t->type.c_str() : "", static_cast<size_t>(size));
    return t ? TRUE : FALSE;
}

void WIDGTITLESETSHORTTEXT(HWND control, LPCSTR text) {
    if (DeviceTitle* t = titleOf(control)) {
        // Eight bytes of a reply, ended by a NUL only when shorter.
        t->shortText = text ? std::string(text, strnlen(text, kShortTextSize)) : std::string();
        changed(control);
    }
}

void WIDGTITLESETFLAG(HWND control, WORD flag) {
    // No repaint here or in WIDGTITLESETMAC, since paintTitle shows neither value.
    if (DeviceTitle* t = titleOf(control)) t->flag = flag;
}

void WIDGTITLESETMAC(HWND control, const BYTE* mac) {
    DeviceTitle* t = titleOf(control);
    if (t && mac) memcpy(t->mac, mac, sizeof t->mac);
}

// The buffer must hold six bytes. An unknown control gives six zeros.
void WIDGTITLEGETMAC(HWND control, BYTE* mac) {
    if (!mac) return;
    const DeviceTitle* t = titleOf(control);
    if (t)
        memcpy(mac, t->mac, sizeof t->mac);
    else
        memset(mac, 0, 6);
}

DWORD WIDGTITLEGETIPADDR(HWND control) {
    const DeviceTitle* t = titleOf(control);
    return t ? t->ip : 0;
}

WORD WIDGTITLEGETDEVICE(HWND control) {
    const DeviceTitle* t = titleOf(control);
    return t ? t->reference : 0;
}

// Reads the registry directly by reference, so no title control is needed. No size is passed: the
// buffer must have room for kCommunitySize bytes.
void WIDGGETCOMMUNITY(WORD reference, LPSTR buffer) {
    if (!buffer) return;
    // Emptied first, so an unknown device or a missing entry leaves a valid empty string.
    buffer[0] = '\0';
    devreg::Device device;
    if (!lookUp(reference, device)) return;
    auto it = device.communities.find(kDeviceCommunity);
    if (it != device.communities.end()) HANDYSTRNCPY(buffer, it->second.c_str(), kCommunitySize);
}
