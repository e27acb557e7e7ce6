#include "hostpage.h"

#include <faultlib.h>
#include <handylib.h>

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
        out[n++] = kMacBytes;
        for (size_t i = 0; i < kMacBytes; ++i)
            out[n++] = before[half * kMacBytes + i];
    }
    return n;
}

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

void EnableChildren(HWND hwnd, const int* ids, size_t count, bool enable) {
    for (size_t i = 0; i < count; ++i)
        EnableWindow(GetDlgItem(hwnd, ids[i]), enable ? TRUE : FALSE);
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
    const LONG value = HANDYTEXTTOLONG(line);
    if (value <= 0)
        return false;
    index = static_cast<uint32_t>(value);
    return true;
}

} // namespace rmon
