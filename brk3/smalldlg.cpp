// Small shared pieces of BRK3: the one way the library's windows send a
// template set, the text of an uptime, the one-line name dialog "BPNAME"
// and the "WAITING" dialog that stays up while a port walk runs.
#include <faultlib.h>
#include <handylib.h>
#include <templatechain.h>

#include <cstdio>
#include <cstring>

#include "brk3.h"

namespace brk3 {

bool SendTemplateSet(HWND window, HWND banner, WORD templ, const void FAR* values, HINSTANCE instance, BYTE byte0,
                     BYTE byte1) {
    const uint8_t bytes[2] = {byte0, byte1};
    // An empty community goes out as the engines' default one.
    const templatechain::BannerAgent agent = templatechain::BannerAgentOf(banner);
    if (DORICSET(0, instance, window, HANDYMAPCODE(kMapCodeSet), &agent.address, agent.community,
                 MAKEINTRESOURCE(templ), values, bytes, 0) == 0)
        return true;
    FAULTSHOWID(g_instance, kStrTransmissionFailure, window);
    return false;
}

void FormatUptimeText(DWORD ticks, LPSTR buffer) {
    const DWORD days = ticks / 8640000u;
    const DWORD rest = ticks % 8640000u;
    const DWORD hours = rest / 360000u, minutes = (rest % 360000u) / 6000u, seconds = (rest % 6000u) / 100u;
    char* out = buffer;
    if (days != 0)
        out += std::sprintf(out, "%lu days ", static_cast<unsigned long>(days));
    std::sprintf(out, "%02lu:%02lu:%02lu", static_cast<unsigned long>(hours), static_cast<unsigned long>(minutes),
                 static_cast<unsigned long>(seconds));
}

namespace {

// What one name dialog was given; it lives on its caller's stack for as
// long as the dialog runs and reaches the dialog through DialogBoxParam.
struct EditTitleArgs {
    LPSTR text;
    LPCSTR prompt;
    int length;
    EditTitleCheck check;
};

} // namespace

int EditOneTitle(HINSTANCE instance, HWND owner, LPSTR text, LPCSTR prompt, int length, EditTitleCheck check) {
    if (!text || length <= 0)
        return 0;
    EditTitleArgs args{text, prompt, length, check};
    const int result = DialogBoxParam(instance, "BPNAME", owner, reinterpret_cast<DLGPROC>(EDITONETITLEPROC),
                                      reinterpret_cast<LPARAM>(&args));
    return result == -1 ? 0 : result;
}

} // namespace brk3

extern "C" {

BOOL FAR PASCAL EDITONETITLEPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    using brk3::EditTitleArgs;
    auto* args = static_cast<EditTitleArgs*>(GetWindowPtr(dialog, DWL_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        args = reinterpret_cast<EditTitleArgs*>(lParam);
        SetWindowPtr(dialog, DWL_USER, args);
        HANDYNEWCHILDWINDOW(GetParent(dialog), dialog);
        if (!args)
            return TRUE;
        SetDlgItemText(dialog, brk3::kIdNamePrompt, args->prompt ? args->prompt : "");
        SendDlgItemMessage(dialog, brk3::kIdNameEdit, EM_LIMITTEXT, WPARAM(args->length - 1), 0);
        // The initial text, bounded by the buffer it came in.
        std::string initial(args->text, strnlen(args->text, size_t(args->length)));
        if (initial.size() >= size_t(args->length))
            initial.resize(size_t(args->length - 1));
        SetDlgItemText(dialog, brk3::kIdNameEdit, initial.c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == IDOK) {
            if (args && SendDlgItemMessage(dialog, brk3::kIdNameEdit, EM_GETMODIFY, 0, 0)) {
                GetDlgItemText(dialog, brk3::kIdNameEdit, args->text, args->length);
                if (args->check && args->check(args->text) == 0)
                    return TRUE;
            }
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

BOOL FAR PASCAL B3WAITINGDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    // The dialog's user word is set once it has been ended: message 2 is
    // also WM_DESTROY, which the window system sends as the ended dialog
    // goes, and must not end it a second time with another result.
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLong(dialog, DWL_USER, 0);
        // The owner keeps the dialog so that it can end it.
        SendMessage(GetParent(dialog), brk3::kMsgWaitingShown, WPARAM(dialog), 0);
        return TRUE;
    case brk3::kMsgEndWaiting:
        if (GetWindowLong(dialog, DWL_USER) == 0) {
            SetWindowLong(dialog, DWL_USER, 1);
            EndDialog(dialog, 1);
        }
        return TRUE;
    case WM_COMMAND:
        // Escape: the dialog has no button, but can always be closed.
        if (wParam == IDCANCEL && GetWindowLong(dialog, DWL_USER) == 0) {
            SetWindowLong(dialog, DWL_USER, 1);
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
}
