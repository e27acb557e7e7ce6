// The three forms of error box. A number the caller's table lacks still
// says something: the shared text the device libraries give that number,
// else the number itself.
#include "faultlib.h"

#include <cstdio>
#include <string>

namespace {

constexpr UINT kBoxStyle = MB_OK | MB_ICONEXCLAMATION;

struct SharedText {
    WORD id;
    const char* text;
};

// The numbering the device libraries share.
const SharedText kSharedTexts[] = {
    {1001, "Can't create window."},       {1002, "Can't create child window."},
    {1003, "Device not responding."},     {1004, "Can't create polling timer."},
    {1005, "Transmission failure."},      {1006, "Set Failed."},
    {1007, "Reception Failure."},         {1021, "Out of memory."},
    {1022, "Low on memory."},
};

bool loadTableString(HINSTANCE instance, WORD id, std::string& out) {
    char buffer[512];
    if (LoadString(instance, id, buffer, sizeof buffer) <= 0) return false;
    out = buffer;
    return true;
}

std::string messageText(HINSTANCE instance, WORD id) {
    std::string text;
    if (loadTableString(instance, id, text)) return text;
    for (const SharedText& s : kSharedTexts)
        if (s.id == id) return s.text;
    char number[32];
    snprintf(number, sizeof number, "Error %u.", static_cast<unsigned>(id));
    return number;
}

}  // namespace

int FAULTSHOWID(HINSTANCE instance, WORD stringId, HWND owner) {
    // A window that has just failed may pass a stale owner; the box must
    // still be seen.
    HWND boxOwner = IsWindow(owner) ? owner : 0;
    char caption[256] = "";
    if (boxOwner) GetWindowText(boxOwner, caption, sizeof caption);
    return MessageBox(boxOwner, messageText(instance, stringId).c_str(), caption, kBoxStyle);
}

int FAULTSHOWIDCAPTION(HINSTANCE instance, WORD stringId, WORD captionId) {
    std::string caption;
    if (!loadTableString(instance, captionId, caption)) caption = "Error";
    return MessageBox(0, messageText(instance, stringId).c_str(), caption.c_str(), kBoxStyle);
}

int FAULTSHOWTEXT(LPCSTR text, LPCSTR caption) {
    return MessageBox(0, text ? text : "", caption ? caption : "", kBoxStyle);
}
