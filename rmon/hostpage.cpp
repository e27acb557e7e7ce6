/*
 * Builds and runs a window that shows a collector table page by page, keyed by MAC addresses.
 * CreatePageWindow makes the window from its PageWindowLook; the caller then turns a start key
 * into an instance with PageInstance and starts the walk. ClassifyPageRow judges each row, and
 * ContinuePage either asks for the next one or closes the page through EndPage. PageWindowMessage
 * closes it when the walk itself ends. What the steps share, such as the row block, the control
 * index and the outage flag, lives in the window's extra words.
 */
#include "hostpage.h"

#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "rmon.h"

namespace rmon {

const char kZeroMacText[] = "00-00-00-00-00-00";
const char kEndOfTableLine[] = "----------------END OF TABLE --------------------";

bool TakeMac(LPARAM value, uint8_t* mac) {
    if (!value)
        return false;
    const auto* v = reinterpret_cast<const AttributeValueString*>(value);
    if (v->count != kMacBytes)
        return false;
    std::memcpy(mac, v->bytes, kMacBytes);
    return true;
}

void MakeAddressTexts(const uint8_t* mac, char* literal, char* shown) {
    HANDYFORMATMAC(mac, literal);
    char vendor[16] = {};
    // The first three octets take 8 characters, so literal + 8 starts at the dash after them:
    // 00-00-00-12-34-56 gives "-12-34-56" behind the name.
    if (VendorName(mac, vendor, sizeof vendor) == 0)
        std::snprintf(shown, kMacText, "%s%s", vendor, literal + 8);
    else
        std::snprintf(shown, kMacText, "%s", literal);
}

uint16_t PageInstance(uint32_t controlIndex, const uint8_t* key, size_t keyBytes, uint32_t* out) {
    uint8_t before[2 * kMacBytes] = {};
    std::memcpy(before, key, keyBytes);
    // One less than the key as a big-endian number: the walk's first row is
    // the key itself or the next one after it.
    bool borrow = true;
    // For example, 00-00-00-00-01-00 becomes 00-00-00-00-00-FF: the last byte wraps and borrows
    // from the one before. The borrow is still open after the loop only if every byte of the key
    // was 0.
    for (size_t i = keyBytes; i-- > 0 && borrow;) {
        borrow = before[i] == 0;
        --before[i];
    }
    out[0] = controlIndex;
    // The zero key has nothing before it under this control index: the
    // control index alone comes before its first row, and no row of the
    // control index before it (nor a wrap below 0) can be taken for one.
    if (borrow)
        return 1;
    uint16_t n = 1;
    for (size_t half = 0; half < keyBytes / kMacBytes; ++half) {
        // Each address is preceded by its length in the instance. One address gives 1 + 7 = 8
        // subidentifiers, two give 15.
        out[n++] = kMacBytes;
        for (size_t i = 0; i < kMacBytes; ++i)
            out[n++] = before[half * kMacBytes + i];
    }
    return n;
}

// The tests stand in this order so that a row with unusable addresses is passed over before the
// page can be called full, and its key never starts a page. With a fetch count of 2, listed 1
// gives List and listed 2 gives Full; a count of 0 lists nothing. The sum is taken in 64 bits, so
// listed + 1 cannot wrap.
PageRow ClassifyPageRow(uint32_t rowIndex, uint32_t controlIndex, bool usable, uint32_t fetch, uint32_t listed) {
    if (rowIndex != controlIndex)
        return PageRow::TableEnd;
    if (!usable)
        return PageRow::Skip;
    return uint64_t{fetch} >= uint64_t{listed} + 1 ? PageRow::List : PageRow::Full;
}

uint32_t ReadFetchCount(HWND hwnd, int id) {
    BOOL ok = FALSE;
    UINT fetch = GetDlgItemInt(hwnd, id, &ok, FALSE);
    if (!ok)
        return 0;
    if (fetch > kMaxFetch) {
        SetDlgItemInt(hwnd, id, kMaxFetch, FALSE);
        return kMaxFetch;
    }
    return fetch;
}

bool ReadStartAddress(HWND hwnd, int id, uint8_t* mac) {
    char text[64] = {};
    GetDlgItemText(hwnd, id, text, sizeof text);
    if (HANDYMACVALIDATOR(text) && HANDYPARSEMAC(text, mac))
        return true;
    MessageBox(hwnd, "Enter the address in the form 00-00-00-00-00-00.", nullptr, MB_OK);
    SetFocus(GetDlgItem(hwnd, id));
    return false;
}

bool CheckIfNot(HWND hwnd, int radio) {
    if (IsDlgButtonChecked(hwnd, radio))
        return false;
    CheckDlgButton(hwnd, radio, BST_CHECKED);
    return true;
}

void ReceptionFailureOnce(HWND hwnd, int flagAt) {
    if (GetWindowWord(hwnd, flagAt))
        return;
    // Set before the box is shown, so that a second failure handled while the box is up stays
    // quiet.
    SetWindowWord(hwnd, flagAt, 1);
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

bool SelectedLineIndex(HWND hwnd, int listId, uint32_t& index) {
    LRESULT at = SendDlgItemMessage(hwnd, listId, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR)
        return false;
    char line[400] = {};
    if (SendDlgItemMessage(hwnd, listId, LB_GETTEXTLEN, WPARAM(at), 0) >= LRESULT(sizeof line))
        return false;
    SendDlgItemMessage(hwnd, listId, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(line));
    // Takes the number the line begins with. Control indexes start at 1, so 0 or less names no
    // row.
    const LONG value = HANDYTEXTTOLONG(line);
    if (value <= 0)
        return false;
    index = static_cast<uint32_t>(value);
    return true;
}

// Starts no read: the caller still sets the control index and starts the first page. Once the
// window exists, a failure destroys it, and its WM_DESTROY handling gives back what was made.
HWND CreatePageWindow(const PageWindowLook& look, HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y,
                      DeviceRecord* record) {
    if (!record)
        return 0;
    HWND hwnd = CreateWindow(look.cls, look.caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, look.width,
                             look.height, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowPtr(hwnd, kPageRecord, record);
    auto fail = [hwnd] {
        DestroyWindow(hwnd);
        return HWND(0);
    };
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 1, 1, 0, record->agent.ip, 0, record->community, "sysName") ||
        !CreateChildControls(hwnd, g_instance, look.children, look.childCount))
        return fail();
    for (size_t i = 0; i < look.headingCount; ++i)
        WIDGSETTEXTCOLOR(GetDlgItem(hwnd, look.headings[i]), RGB(0, 0, 128));
    SetUpListInItsFont(hwnd, look.list, look.tabs, look.tabCount, 0);
    SetInterfaceDescription(hwnd, look.ifText, record, ifIndex);
    SetDlgItemInt(hwnd, look.fetch, 200, FALSE);
    if (!OpenCollectorClass(hwnd, GetDlgItem(hwnd, 0), record, kPageClass))
        return fail();
    HGLOBAL row = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(look.rowSize));
    if (!row) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        return fail();
    }
    SetWindowWord(hwnd, kPageRow, WORD(row));
    return hwnd;
}

bool PageWindowMessage(HWND hwnd, const PageWindowLook& look, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgEnd:
        if (isNormalEnd(LONG(lParam)))
            look.tableEnded(hwnd);
        else
            ReceptionFailureOnce(hwnd, look.outageAt); // the lines read so far stay
        // Both kinds of end finish the page, or its controls would stay disabled.
        EndPage(hwnd, look);
        return true;
    // The page walk may still be running, so the controls are left alone here.
    case kPageControlEnd:
        if (!isNormalEnd(LONG(lParam)))
            ReceptionFailureOnce(hwnd, look.outageAt);
        return true;
    case WM_COMMAND:
        if (wParam == 1)
            HANDYSHOWHELP(hwnd, look.helpTopic, "rmon");
        else if (wParam == 2)
            DestroyWindow(hwnd);
        else
            return false;
        return true;
    case WM_SHOWWINDOW:
        if (wParam)
            ShowChildren(hwnd, 0, look.lastChild);
        return false; // the window layer shows the window itself
    case WM_DESTROY:
        CloseClass(hwnd, kPageClass);
        FreeRowBlock(hwnd, kPageRow);
        HANDYCLOSEHELP(hwnd, "rmon");
        return true;
    default:
        return false;
    }
}

void StartControlRead(HWND hwnd, const PageWindowLook& look) {
    const uint32_t control = GetWindowWord(hwnd, kPageControl);
    StartPollRequest(static_cast<CommClass>(GetWindowLong(hwnd, kPageClass)), hwnd, *look.controlRead, 1, &control,
                     0, nullptr);
}

void ContinuePage(HWND hwnd, const PageWindowLook& look, const PollRequestDef& walk, bool next) {
    const CommClass cls = static_cast<CommClass>(GetWindowLong(hwnd, kPageClass));
    // The flag is tested first, so a finished page sends no further request.
    if (!next || !StartPollRequest(cls, hwnd, walk, 0, nullptr, 1, nullptr))
        EndPage(hwnd, look);
}

void EndPage(HWND hwnd, const PageWindowLook& look) {
    SendDlgItemMessage(hwnd, look.list, LB_SETCURSEL, 0, 0);
    EnableChildren(hwnd, look.pageControls, look.pageControlCount, true);
}

} // namespace rmon
