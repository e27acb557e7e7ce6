// The prompts: modal one-line entry boxes owned by the owner window. The
// buffer changes only on OK.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "handylib.h"
#include "widglib.h"

namespace {

constexpr size_t kTimeField = 9;  // "hh:mm:ss" or "mm/dd/yy" and a NUL
constexpr int kDefaultLimit = 255;
constexpr int kNameLimit = 20;

// Holds limits by owner window. An entry lives from WIDGSETPROMPTLIMIT until takeLimit uses it or
// WIDGWINDOWDONE drops it.
std::map<HWND, int>& limits() {
    static auto* l = new std::map<HWND, int>;
    return *l;
}

// The limit set for the owner's next text prompt, used once.
int takeLimit(HWND owner) {
    auto it = limits().find(owner);
    if (it == limits().end()) return kDefaultLimit;
    int limit = it->second;
    limits().erase(it);
    return limit;
}

// The match is exact and case-sensitive. WIDGPROMPTTEXT asks only when the caller gave no
// capacity.
bool namesAName(const std::string& caption) {
    static const char* const kNameCaptions[] = {"BOARDNAME",    "NETNAME",      "STNAME",
                                                "STATION NAME", "Station Name", "Device Name",
                                                "BOARD NAME"};
    for (const char* c : kNameCaptions)
        if (caption == c) return true;
    return false;
}

// Reads s[at] and s[at + 1] unchecked, so callers test the length first. The casts matter because
// isdigit is undefined for negative char values.
bool twoDigits(const std::string& s, size_t at, int high) {
    if (!isdigit(static_cast<unsigned char>(s[at])) || !isdigit(static_cast<unsigned char>(s[at + 1])))
        return false;
    int v = (s[at] - '0') * 10 + (s[at + 1] - '0');
    return v <= high;
}

// The size test comes first so that the indexing after it stays in range. "24:00:00" has the right
// shape but fails because 24 is above 23.
bool isClockText(const std::string& s) {
    return s.size() == 8 && s[2] == ':' && s[5] == ':' && twoDigits(s, 0, 23) && twoDigits(s, 3, 59) &&
           twoDigits(s, 6, 59);
}

bool isDateText(const std::string& s) {
    if (s.size() != 8 || s[2] != '/' || s[5] != '/' || !twoDigits(s, 0, 12) || !twoDigits(s, 3, 31) ||
        !twoDigits(s, 6, 99))
        return false;
    // twoDigits has an upper bound only, so a month or day of "00" is refused here.
    return s.substr(0, 2) != "00" && s.substr(3, 2) != "00";
}

// Result 1 stands for OK; with another result the buffer is left as it was. The capacity counts
// the NUL, so callers pass their text limit plus one.
int runInto(handylib::PromptRequest& request, LPSTR buffer, size_t capacity) {
    int result = handylib::runPrompt(request);
    if (result == 1) HANDYSTRNCPY(buffer, request.text.c_str(), capacity);
    return result;
}

}  // namespace

BOOL WIDGSETPROMPTLIMIT(HWND owner, WORD limit) {
    limits()[owner] = limit;
    return TRUE;
}

int WIDGPROMPTTEXT(HWND owner, LPCSTR caption, LPCSTR prompt, LPSTR buffer, size_t capacity) {
    // Returning before takeLimit leaves a limit set for this owner waiting for its next prompt.
    if (!buffer) return -1;
    handylib::PromptRequest request;
    request.owner = owner;
    request.caption = caption ? caption : "";
    request.prompt = prompt ? prompt : "";
    int limit = takeLimit(owner);
    // A capacity of 9 leaves 8 characters, or fewer if the owner's limit is lower. With capacity 0
    // the buffer must hold the limit plus a NUL: 256 bytes by default, 21 for a name caption.
    if (capacity > 0)
        limit = std::min<int>(limit, static_cast<int>(capacity) - 1);
    else if (namesAName(request.caption))
        limit = std::min(limit, kNameLimit);
    request.limit = std::max(limit, 0);
    // strnlen stops at the limit, so starting text that is longer is cut and a missing NUL is not
    // run past.
    request.text.assign(buffer, strnlen(buffer, static_cast<size_t>(request.limit)));
    return runInto(request, buffer, static_cast<size_t>(request.limit) + 1);
}

namespace {

// A prompt for the 8-character forms of the clock and the calendar.
int promptForm(HWND owner, const char* caption, LPCSTR prompt, LPSTR buffer,
               bool (*wellFormed)(const std::string&)) {
    if (!buffer) return -1;
    handylib::PromptRequest request;
    request.owner = owner;
    request.caption = caption;
    request.prompt = prompt ? prompt : "";
    // The form is 8 characters, so the caller's buffer must have at least 9 bytes; no size is
    // passed in to check that.
    request.limit = kTimeField - 1;
    request.text.assign(buffer, strnlen(buffer, kTimeField - 1));
    request.wellFormed = wellFormed;
    return runInto(request, buffer, kTimeField);
}

}  // namespace

int WIDGPROMPTTIME(HINSTANCE, HWND owner, LPSTR buffer, LPCSTR prompt) {
    return promptForm(owner, "Time", prompt, buffer, isClockText);
}

int WIDGPROMPTDATE(HINSTANCE, HWND owner, LPSTR buffer, LPCSTR prompt) {
    return promptForm(owner, "Date", prompt, buffer, isDateText);
}

BOOL WIDGPROMPTVALIDATED(HINSTANCE, LPCSTR name, HWND owner, LPSTR buffer, WORD size,
                         BOOL (*validator)(LPCSTR text)) {
    // Below 2 there is no room for even one character and its NUL.
    if (!buffer || size < 2) return FALSE;
    handylib::PromptRequest request;
    request.owner = owner;
    // This name selects a fixed caption and prompt text. Another name becomes the caption itself,
    // with an empty prompt.
    bool findAddress = name && strcmp(name, "FINDSRCADDR") == 0;
    request.caption = findAddress ? "Find Source Address" : (name ? name : "");
    request.prompt = findAddress ? "Source Address:" : "";
    request.limit = size - 1;
    request.text.assign(buffer, strnlen(buffer, static_cast<size_t>(request.limit)));
    // Without a validator every text is accepted.
    request.accept = [validator](const std::string& text) {
        return !validator || validator(text.c_str()) != 0;
    };
    return runInto(request, buffer, size) == 1 ? TRUE : FALSE;
}

// Dropping an unused limit keeps it from reaching a later window that is given the same handle
// value.
void WIDGWINDOWDONE(HWND window) { limits().erase(window); }

namespace {

constexpr WORD kFourId = 201, kSixteenId = 202;

BOOL CALLBACK ringSpeedProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        // lParam is the current speed passed on by DialogBoxIndirectParam. Anything but 4,
        // including 0, presets the 16 megabit button.
        CheckRadioButton(dialog, kFourId, kSixteenId, lParam == 4 ? kFourId : kSixteenId);
        return TRUE;
    case WM_COMMAND:
        // wParam is compared whole, as the control id is expected there alone.
        if (wParam == IDOK) {
            EndDialog(dialog, IsDlgButtonChecked(dialog, kFourId) ? 4 : 16);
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

DWORD WIDGPROMPTRINGSPEED(HINSTANCE, HWND owner, DWORD current) {
    handylib::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 120, 64,
                               "Ring Speed");
    // WS_GROUP on the first radio button puts both in one group, so choosing one clears the other.
    t.item(handylib::DialogTemplate::kButton, 10, 6, 100, 12, kFourId,
           BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "4 Megabits");
    t.item(handylib::DialogTemplate::kButton, 10, 20, 100, 12, kSixteenId, BS_AUTORADIOBUTTON,
           "16 Megabits");
    t.item(handylib::DialogTemplate::kButton, 6, 42, 50, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP,
           "OK");
    t.item(handylib::DialogTemplate::kButton, 64, 42, 50, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP,
           "Cancel");
    // An owner that is no longer a window is replaced by 0, which opens the dialog without an
    // owner.
    int result = DialogBoxIndirectParam(0, t.data(), IsWindow(owner) ? owner : 0, ringSpeedProc,
                                        static_cast<LPARAM>(current));
    // Cancel ends the dialog with 0 and a failed creation gives a negative result; both reach the
    // caller as 0.
    return result > 0 ? static_cast<DWORD>(result) : 0;
}
