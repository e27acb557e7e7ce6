// The one-line entry box behind HANDYINPUTBOX and WIDGLIB's prompts: a
// modal dialog with a prompt, an edit field, OK and Cancel, built in
// memory so that it needs no resource of the calling module.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "handylib.h"

namespace handylib {

namespace {

// The ids tie the template items made in runPrompt to the lookups in promptProc and its helpers;
// changing one without the other breaks the box.
constexpr WORD kPromptId = 100;
constexpr WORD kEditId = 101;

// Sized from the field's own length plus one byte for the NUL that GetWindowText writes; the final
// resize drops that NUL, so an empty field gives an empty string.
std::string editText(HWND dialog) {
    HWND edit = GetDlgItem(dialog, kEditId);
    int length = GetWindowTextLength(edit);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// Without a wellFormed test every text, even an empty one, leaves OK enabled.
void updateOk(HWND dialog, const PromptRequest& request) {
    bool ok = !request.wellFormed || request.wellFormed(editText(dialog));
    EnableWindow(GetDlgItem(dialog, IDOK), ok);
}

// The request travels as the lParam of WM_INITDIALOG and is kept in the DWL_USER slot, where later
// messages find it. The pointer is borrowed: the request outlives the box because runPrompt blocks
// until the dialog ends.
BOOL CALLBACK promptProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* request = static_cast<PromptRequest*>(GetWindowPtr(dialog, DWL_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        request = reinterpret_cast<PromptRequest*>(lParam);
        SetWindowPtr(dialog, DWL_USER, request);
        HANDYNEWCHILDWINDOW(request->owner, dialog);
        HWND edit = GetDlgItem(dialog, kEditId);
        // Bounds what the user can type, so that an entry fits the caller's buffer.
        SendMessage(edit, EM_LIMITTEXT, static_cast<WPARAM>(request->limit), 0);
        SetWindowText(edit, request->text.c_str());
        // Selects the whole text, start 0 to end -1, so that the first key typed replaces it.
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
        // Judges the initial text explicitly, so the state of OK does not depend on an EN_CHANGE
        // having come from the setup above.
        updateOk(dialog, *request);
        SetFocus(edit);
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        // A command can arrive while the controls are still being created, before the request has
        // been stored.
        if (!request) return FALSE;
        if (wParam == kEditId && HIWORD(lParam) == EN_CHANGE) {
            updateOk(dialog, *request);
            return TRUE;
        }
        if (wParam == IDOK) {
            std::string text = editText(dialog);
            // Tested again here, so that acceptance does not rest on the button having been
            // disabled in time.
            if (request->wellFormed && !request->wellFormed(text)) return TRUE;
            // A refused entry keeps the box up for correction.
            if (request->accept && !request->accept(text)) {
                SetFocus(GetDlgItem(dialog, kEditId));
                return TRUE;
            }
            // Written only once the entry is accepted; after Cancel the request keeps its initial
            // text.
            request->text = text;
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

// Lays down the header of a 16-bit dialog template. The field order is fixed by that format, and
// DS_SETFONT must be set because the point size and face name follow the caption. The two empty
// strings mean no menu and the standard dialog class.
DialogTemplate::DialogTemplate(DWORD style, int cx, int cy, const std::string& caption) {
    u32(style | DS_SETFONT);
    bytes_.push_back(0);  // the item count, counted up as items come
    i16(0), i16(0), i16(cx), i16(cy);
    str(""), str(""), str(caption);
    u16(8), str("Helv");
}

// Appends one control record; its closing zero byte says that no creation data follows.
void DialogTemplate::item(uint8_t kind, int x, int y, int cx, int cy, WORD id, DWORD style,
                          const std::string& text) {
    i16(x), i16(y), i16(cx), i16(cy);
    u16(id);
    u32(WS_CHILD | WS_VISIBLE | style);
    bytes_.push_back(kind);
    str(text);
    bytes_.push_back(0);
    // The count sits at offset 4, just after the four style bytes. It is a single byte, so a
    // template holds at most 255 items.
    ++bytes_[4];
}

void DialogTemplate::u16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

// Low word first and, through u16, low byte first: 0x12345678 is stored as 78 56 34 12.
void DialogTemplate::u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
}

void DialogTemplate::str(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    bytes_.push_back(0);
}

// Answers 1 for OK, 0 for Cancel and -1 for any other result, such as a box that could not be
// created.
int runPrompt(PromptRequest& request) {
    constexpr int kWidth = 180, kHeight = 62;
    DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kWidth, kHeight,
                    request.caption);
    t.item(DialogTemplate::kStatic, 6, 6, kWidth - 12, 10, kPromptId, SS_LEFT | SS_NOPREFIX, request.prompt);
    t.item(DialogTemplate::kEdit, 6, 18, kWidth - 12, 12, kEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "");
    // The buttons are centred: with a width of 180, OK spans 34 to 84 and Cancel 96 to 146,
    // leaving 34 units on each side.
    t.item(DialogTemplate::kButton, kWidth / 2 - 56, 40, 50, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK");
    t.item(DialogTemplate::kButton, kWidth / 2 + 6, 40, 50, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "Cancel");
    HWND owner = IsWindow(request.owner) ? request.owner : 0;
    int result = DialogBoxIndirectParam(0, t.data(), owner, promptProc,
                                        reinterpret_cast<LPARAM>(&request));
    return result == 1 ? 1 : result == 0 ? 0 : -1;
}

}  // namespace handylib

BOOL HANDYINPUTBOX(HWND owner, LPSTR buffer, LPCSTR prompt, int maxLength, HANDYCHECKPROC check) {
    if (!buffer || maxLength < 2) return FALSE;
    // Reads at most maxLength - 1 bytes, so a buffer without a NUL is not overrun.
    std::string initial(buffer, strnlen(buffer, static_cast<size_t>(maxLength) - 1));
    handylib::PromptRequest request;
    request.owner = owner;
    char caption[256] = "";
    if (IsWindow(owner)) GetWindowText(owner, caption, sizeof caption);
    request.caption = caption;
    request.prompt = prompt ? prompt : "";
    request.text = initial;
    // One byte stays free for the NUL: a maxLength of 20 admits 19 characters.
    request.limit = maxLength - 1;
    request.accept = [&](const std::string& text) {
        if (text == initial) return true;  // unchanged: nothing to check
        // The copy comes before the check because the callback reads the entry from the caller's
        // buffer.
        HANDYSTRNCPY(buffer, text.c_str(), static_cast<size_t>(maxLength));
        return !check || check(buffer) != 0;
    };
    return handylib::runPrompt(request) == 1 ? TRUE : FALSE;
}
