// Message boxes shown as windows: a dialog with the style's icon, the text
// and the style's buttons, run modally. System-modal and task-modal boxes
// (and boxes without an owner) disable every other top-level window while
// they are up.
#include <algorithm>
#include <string>
#include <vector>

#include "internal/dialog_bytes.h"
#include "internal/hooks.h"
#include "internal/paint_internal.h"
#include "windows.h"
#include "winpresent.h"

namespace hubwin::internal {
namespace {

// Draws a message box as a modal dialog built at run time. showBox passes the text, style and
// button set to boxProc through the dialog's init parameter; boxProc measures the text, creates
// the controls, sizes and centres the window, and ends the dialog with the id of the chosen
// button. That id travels back through showBox to MessageBox, which reaches it through the hook
// drawMessageBoxes installs.
constexpr int kMargin = 12;
constexpr int kIconGap = 12;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kMaxTextWidth = 420;
constexpr int kTextId = 0xFFFF;

// Only the first `count` ids are buttons; the rest are zero.
struct ButtonSet {
    int ids[3];
    int count;
};

// The buttons of each MB_ type, left to right.
const ButtonSet kButtons[] = {
    {{IDOK}, 1},
    {{IDOK, IDCANCEL}, 2},
    {{IDABORT, IDRETRY, IDIGNORE}, 3},
    {{IDYES, IDNO, IDCANCEL}, 3},
    {{IDYES, IDNO}, 2},
    {{IDRETRY, IDCANCEL}, 2},
};

const char* buttonText(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "";
    }
}

LPCSTR iconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

// Lives on showBox's stack, which is enough because the dialog is modal and boxProc reads it only
// during WM_INITDIALOG.
struct Box {
    std::string text;
    UINT type;
    const ButtonSet* buttons;
};

// Gives the size the text takes when wrapped at kMaxTextWidth; DT_CALCRECT adjusts the rectangle
// without drawing. DT_NOPREFIX keeps an ampersand as plain text and matches SS_NOPREFIX on the
// control, so measured and shown text agree.
SIZE measure(const std::string& text) {
    HDC dc = GetDC(0);
    RECT r{0, 0, kMaxTextWidth, 0};
    DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    ReleaseDC(0, dc);
    return {r.right - r.left, r.bottom - r.top};
}

BOOL CALLBACK boxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const Box& box = *reinterpret_cast<const Box*>(lParam);
        // Kept in the window because later messages no longer carry the Box; WM_COMMAND needs the
        // type to know which buttons exist.
        SetWindowLong(dlg, DWL_USER, static_cast<LONG>(box.type));
        SIZE text = measure(box.text);
        LPCSTR icon = iconFor(box.type);
        int left = kMargin;
        int iconSize = GetSystemMetrics(SM_CXICON);
        if (icon) {
            HWND pic = CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_ICON, kMargin, kMargin,
                                    iconSize, iconSize, dlg, (HMENU)0xFFFE, 0, nullptr);
            SendMessage(pic, STM_SETICON, LoadIcon(0, icon), 0);
            left += iconSize + kIconGap;
        }
        // Centres text that is shorter than the icon: with a 32 pixel icon and 16 pixels of text
        // it starts at 12 + 8 = 20. Taller text starts at the margin.
        int textTop = kMargin + (icon && text.cy < iconSize ? (iconSize - text.cy) / 2 : 0);
        CreateWindow("static", box.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, left,
                     textTop, text.cx + 1, text.cy, dlg, (HMENU)kTextId, 0, nullptr);
        int count = box.buttons->count;
        int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
        // The wider of text and button row sets the width. For OK and Cancel with no icon and text
        // of 100 by 16, the row is 2 * 64 + 8 = 136, so width is max(124, 160) = 160, top is 40,
        // height is 76, and the buttons start at 12 and 84.
        int width = std::max(left + text.cx + kMargin, rowWidth + 2 * kMargin);
        int top = std::max(textTop + text.cy, icon ? kMargin + iconSize : 0) + kMargin;
        int height = top + kButtonHeight + kMargin;
        int which = static_cast<int>((box.type & MB_DEFMASK) >> 8);
        // Keeps the default within the buttons this box has, so that one of them always gets the
        // default style and the focus.
        if (which >= count) which = 0;
        HWND focus = 0;
        for (int i = 0; i < count; ++i) {
            int id = box.buttons->ids[i];
            DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == which ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            HWND b = CreateWindow("button", buttonText(id), style,
                                  (width - rowWidth) / 2 + i * (kButtonWidth + kButtonGap), top,
                                  kButtonWidth, kButtonHeight, dlg, (HMENU)id, 0, nullptr);
            if (i == which) focus = b;
        }
        // Width and height so far cover the client area only. The frame is added before centring,
        // or the controls at the right and bottom would be cut off.
        RECT in = frameInsets(GetWindowLong(dlg, GWL_STYLE), WS_EX_DLGMODALFRAME, false);
        int w = width + in.left + in.right, h = height + in.top + in.bottom;
        SetWindowPos(dlg, 0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        if (focus) SetFocus(focus);
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
        // focus to a control of its own choice.
        return FALSE;
    }
    case WM_COMMAND: {
        // The notification code is in the high word of lParam. BN_CLICKED is 0, so a command that
        // comes with a zero lParam passes as well.
        if (HIWORD(lParam) != BN_CLICKED) return FALSE;
        UINT type = static_cast<UINT>(GetWindowLong(dlg, DWL_USER));
        int id = static_cast<int>(wParam);
        if (id == IDCANCEL) {
            // Esc or Close: Cancel when the box has it, OK on an OK box,
            // nothing on a box that must be answered.
            const ButtonSet& set = kButtons[std::min<UINT>(type & MB_TYPEMASK, MB_RETRYCANCEL)];
            bool hasCancel = std::find(set.ids, set.ids + set.count, IDCANCEL) != set.ids + set.count;
            if (!hasCancel && (type & MB_TYPEMASK) != MB_OK) return TRUE;
            id = hasCancel ? IDCANCEL : IDOK;
        }
        // The id becomes the result of DialogBoxIndirectParam in showBox.
        EndDialog(dlg, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

int showBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    UINT kind = type & MB_TYPEMASK;
    if (kind > MB_RETRYCANCEL) kind = MB_OK;
    Box box{text ? text : "", type, &kButtons[kind]};
    // An empty template: the procedure makes and places the controls.
    DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 0,
                            caption ? caption : "Error");
    // A box of the whole system (or one without an owner) keeps the user
    // out of every other window until answered.
    std::vector<HWND> disabled;
    if ((type & (MB_SYSTEMMODAL | MB_TASKMODAL)) || !owner) {
        for (HWND top : topLevelWindows()) {
            // Skips the owner's own top-level window, and those already disabled, so that only
            // windows this box disabled are enabled again afterwards.
            if (top == topLevelOf(owner) || !IsWindowVisible(top) || !IsWindowEnabled(top)) continue;
            EnableWindow(top, FALSE);
            disabled.push_back(top);
        }
    }
    int r = DialogBoxIndirectParam(0, t.data(), owner, boxProc, reinterpret_cast<LPARAM>(&box));
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    // A negative result means the dialog could not be run; it is reported as 0, which is no
    // button's id.
    return r < 0 ? 0 : r;
}

}  // namespace
}  // namespace hubwin::internal

namespace hubwin {

// Installing the hook also turns Auto mode from recording to drawing, and removing it turns Auto
// back to recording.
void drawMessageBoxes(bool on) { internal::hooks().showMessageBox = on ? internal::showBox : nullptr; }

}  // namespace hubwin
