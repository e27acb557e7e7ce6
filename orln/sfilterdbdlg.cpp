// The edit-filter dialog "DLG_SDB_EDITFILTER": one filter's addresses,
// data type, data offset and 64-byte data mask as texts, each checked on
// OK before anything is stored into the filter's entry. Clear empties the
// fields only: Cancel after it leaves the filter as it was.
#include <handylib.h>

#include <cstring>
#include <string>

#include "devwin.h"
#include "sfilterdb.h"

namespace sdb {

namespace {

// The eight data mask fields take the ids 1016 to 1023, counted up from kIdMaskEdit, so the Clear
// button's 1024 is the next one in use. A ninth mask field would collide with it.
enum : int {
    kIdSourceEdit = 1012,
    kIdDestinationEdit = 1013,
    kIdTypeEdit = 1014,
    kIdOffsetEdit = 1015,
    kIdMaskEdit = 1016,
    kIdClear = 1024,
    kIdDialogHelp = 1025,
    kIdDialogOk = 1026,
    kIdDialogCancel = 1027,
};
// Eight fields of 16 digits hold 128 characters; with the two addresses of 12 and the type of 4
// they make up the 156 of kDataChars.
constexpr int kMaskEdits = 8;

// The window whose filter the open dialog edits (the dialog is modal: one
// at a time).
HWND g_window = 0;

bool isSeparator(char c) { return c == ' ' || c == '-' || c == ':' || c == ';'; }

void box(HWND dialog, const char* text) { MessageBox(dialog, text, kCaption, MB_OK); }

// The buffer fits the longest address text, six pairs with five separators (17 characters), and
// the NUL. Anything longer comes back cut to that size.
std::string itemText(HWND dialog, int id) {
    char text[18] = {};  // at most 17 characters
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void fill(HWND dialog, const char* data, uint16_t offset) {
    // Exactly kDataChars characters are copied without looking for a NUL, so `data` must have that
    // many readable. The slices below follow the entry's order: destination at 0, source at 12,
    // type at 24, and mask field i at 28 + 16 i, the last one starting at 140.
    const std::string d(data, kDataChars);
    SetDlgItemText(dialog, kIdDestinationEdit, d.substr(0, 12).c_str());
    SetDlgItemText(dialog, kIdSourceEdit, d.substr(12, 12).c_str());
    // Addresses may be typed with separators, hence a limit of 17 although only 12 digits are
    // filled in. The other fields are limited to the exact length that `check` demands.
    SendDlgItemMessage(dialog, kIdDestinationEdit, EM_LIMITTEXT, 17, 0);
    SendDlgItemMessage(dialog, kIdSourceEdit, EM_LIMITTEXT, 17, 0);
    for (int i = 0; i < kMaskEdits; ++i) {
        SetDlgItemText(dialog, kIdMaskEdit + i, d.substr(28 + 16 * size_t(i), 16).c_str());
        SendDlgItemMessage(dialog, kIdMaskEdit + i, EM_LIMITTEXT, 16, 0);
    }
    SetDlgItemText(dialog, kIdTypeEdit, d.substr(24, 4).c_str());
    SendDlgItemMessage(dialog, kIdTypeEdit, EM_LIMITTEXT, 4, 0);
    char text[16];
    HANDYINTTOTEXT(offset, text, 4, sizeof text);
    SetDlgItemText(dialog, kIdOffsetEdit, text);
    SendDlgItemMessage(dialog, kIdOffsetEdit, EM_LIMITTEXT, 4, 0);
}

// `CheckSpecialDbDialog`: true when every field may be stored.
bool check(HWND dialog, const SpecialDbVariant& v) {
    const struct {
        int id;
        const char* invalid;
        const char* truncated;
    } addresses[] = {
        {kIdSourceEdit, "Invalid Source Address Format", "Source Address truncated to 12 characters."},
        {kIdDestinationEdit, "Invalid Destination Address Format", "Destination Address truncated to 12 characters."},
    };
    // The first bad field ends the check with its own box. The truncation box only informs: the
    // check goes on after it, and the cut itself is made later by AddressDigits when the filter is
    // stored.
    for (const auto& a : addresses) {
        const std::string t = itemText(dialog, a.id);
        if (!IsMacAddressText(t.c_str(), t.size())) {
            box(dialog, a.invalid);
            return false;
        }
        if (t.size() > 12 && v.truncationMessages)
            box(dialog, a.truncated);
    }
    static const char* const kMaskFaults[kMaskEdits] = {
        "Invalid Data Mask Format, Bytes(1-8)",   "Invalid Data Mask Format, Bytes(8-16)",
        "Invalid Data Mask Format, Bytes(17-24)", "Invalid Data Mask Format, Bytes(25-32)",
        "Invalid Data Mask Format, Bytes(33-40)", "Invalid Data Mask Format, Bytes(41-48)",
        "Invalid Data Mask Format, Bytes(49-56)", "Invalid Data Mask Format, Bytes(57-64)"};
    // Each mask field must be full: an empty or shorter one is refused, while 'X' counts as a
    // digit and stands for anything.
    for (int i = 0; i < kMaskEdits; ++i) {
        const std::string t = itemText(dialog, kIdMaskEdit + i);
        if (!IsHexText16(t.c_str(), t.size())) {
            box(dialog, kMaskFaults[i]);
            return false;
        }
    }
    const std::string type = itemText(dialog, kIdTypeEdit);
    if (!IsHexText4(type.c_str(), type.size())) {
        box(dialog, "Invalid Data Type Format");
        return false;
    }
    const std::string offset = itemText(dialog, kIdOffsetEdit);
    // Exactly four decimal digits are wanted, so "0022" passes and "22" does not. That keeps signs
    // and blanks from the conversion below and bounds its value at 9999, which fits the entry's
    // 16-bit offset.
    if (offset.size() != 4 || offset.find_first_not_of("0123456789") != std::string::npos) {
        box(dialog, "Invalid Data Offset Format");
        return false;
    }
    if (HANDYTEXTTOINT(offset.c_str()) > kMostOffset) {
        box(dialog, "Invalid Data Offset, Value > 1437. ");
        return false;
    }
    return true;
}

// `StoreSpecialDbFilter`.
void store(HWND dialog, Entry e) {
    // The parts are joined in the entry's order, destination before source, the same order in
    // which `fill` takes them apart. The fields are read again here, so this must run only after
    // `check` has accepted them.
    std::string d = AddressDigits(itemText(dialog, kIdDestinationEdit).c_str()) +
                    AddressDigits(itemText(dialog, kIdSourceEdit).c_str()) + itemText(dialog, kIdTypeEdit);
    for (int i = 0; i < kMaskEdits; ++i)
        d += itemText(dialog, kIdMaskEdit + i);
    // After a successful check the length is 12 + 12 + 4 + 128 = 156. With any other length the
    // old data stays, because a copy of fixed size would read past the end of a shorter string.
    if (d.size() == size_t(kDataChars))
        std::memcpy(e.data(), d.data(), kDataChars);
    // This is byte 165 of the entry, the last one before the data offset at 166.
    e.data()[kDataChars] = 0;
    e.setOffset(uint16_t(HANDYTEXTTOINT(itemText(dialog, kIdOffsetEdit).c_str())));
}

void closeHelp(HWND dialog, const SpecialDbVariant& v) { HANDYCLOSEHELP(dialog, v.helpFile); }

BOOL CALLBACK editProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    // Variant and selected row are looked up anew for each message through g_window, which
    // therefore has to be set before the dialog is created.
    const SpecialDbVariant* v = VariantOf(g_window);
    const int k = SelectedEntry(g_window);
    if (!v)
        return FALSE;
    // The lock object lives until this call returns, so it also spans the boxes shown by `check`
    // and the redraw message sent on OK. Its row can be null and is tested before use.
    devwin::LockedRow<uint8_t> table(g_window, 8);
    if (msg == WM_INITDIALOG) {
        // Without a table or a selected row there is nothing to edit, and the dialog ends before
        // any field is filled.
        if (!table.row || k < 0) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        Entry e = FilterTable(table.row, v->portBlocks).at(k);
        fill(dialog, e.data(), e.offset());
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    switch (WORD(wParam)) {
    case kIdClear: {
        // Clearing means 156 times 'X' and offset 0. The address, type and mask texts this gives
        // are valid filter digits, so OK can store them as a filter that matches anything.
        const std::string anything(kDataChars, 'X');
        fill(dialog, anything.c_str(), 0);
        return TRUE;
    }
    case kIdDialogHelp:
        if (v->helpTopicDialog)
            HANDYSHOWHELP(dialog, v->helpTopicDialog, v->helpFile);
        else
            MessageBox(dialog, "Help for Special Filter Database not implemented.", kCaption,
                       MB_OK | MB_ICONINFORMATION);
        return TRUE;
    case kIdDialogOk:
        // TRUE without EndDialog keeps the dialog open with the texts as typed, so that the user
        // can correct the field just named.
        if (!check(dialog, *v))
            return TRUE;
        if (table.row && k >= 0) {
            store(dialog, FilterTable(table.row, v->portBlocks).at(k));
            MarkEdited(g_window, k);
        }
        // SendMessage returns only once the window has handled the message, so the redraw comes
        // after the entry was stored and marked and before the dialog ends.
        SendMessage(g_window, kMsgRedrawRows, 0, 0);
        closeHelp(dialog, *v);
        EndDialog(dialog, 0);
        return TRUE;
    case kIdDialogCancel:
    // The dialog manager sends IDCANCEL for the Esc key, so that key takes the same way out as the
    // button.
    case IDCANCEL:
        closeHelp(dialog, *v);
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

bool filterDigits(const char* text, size_t length, size_t wanted) {
    if (!text || length != wanted)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (!IsFilterDigit(text[i]))
            return false;
    return true;
}

} // namespace

// `at` walks the text pair by pair: "00-00-0C-00-51-23" takes five steps of 3 and one of 2, ending
// at 17. Separators are optional after each pair and may be mixed, as in "00:000C-005123", but two
// in a row fail because the second stands where a digit is due.
bool IsMacAddressText(const char* text, size_t length) {
    if (!text || length < 12 || length > 17)
        return false;
    size_t at = 0;
    for (int pair = 0; pair < 6; ++pair) {
        // The length test comes first, so no character past the end is read. "00-00-0C-00-" has
        // the 12 characters asked for above but fails here at its fifth pair, where 12 + 2 exceeds
        // 12.
        if (at + 2 > length || !IsFilterDigit(text[at]) || !IsFilterDigit(text[at + 1]))
            return false;
        at += 2;
        if (pair < 5 && at < length && isSeparator(text[at]))
            ++at;
    }
    return true;
}

bool IsHexText16(const char* text, size_t length) { return filterDigits(text, length, 16); }
bool IsHexText4(const char* text, size_t length) { return filterDigits(text, length, 4); }

// Only separators are dropped; whether the rest are digits is for IsMacAddressText to decide
// beforehand. A null text gives an empty string, and a short one gives fewer than 12 characters.
std::string AddressDigits(const char* text) {
    std::string out;
    for (const char* p = text; p && *p && out.size() < 12; ++p)
        if (!isSeparator(*p))
            out += *p;
    return out;
}

void RunSpecialDbEditDialog(HWND window) {
    const SpecialDbVariant* v = VariantOf(window);
    // g_window holds a single window, so a second call while a dialog is open returns without
    // doing anything.
    if (!v || g_window)
        return;
    HINSTANCE instance = InstanceOf(window);
    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(&editProc), instance);
    int result = -1;
    if (proc) {
        // WM_INITDIALOG arrives inside DialogBoxParam and editProc already needs g_window then. It
        // is reset afterwards, as otherwise the next call would be turned away above.
        g_window = window;
        result = DialogBoxParam(instance, "DLG_SDB_EDITFILTER", window, reinterpret_cast<DLGPROC>(proc),
                                LPARAM(GetWindowWord(window, 4)));
        g_window = 0;
        FreeProcInstance(proc);
    }
    // DialogBoxParam returns -1 when no dialog could be made, whereas editProc ends the dialog
    // with 0 on OK and Cancel alike, so neither of them leads to this box.
    if (!proc || result == -1)
        MessageBox(window, "Unable to create Edit Filter Dialog Box.", kCaption, MB_OK);
}

} // namespace sdb
