// Type texts of boards, devices and ports. The maker's code tables are not
// part of this system, so each is a section of WIN.INI that the site
// fills with the codes of its own hardware.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "handylib.h"
#include "internal.h"

using handylib::internal::typeText;

LPCSTR HANDYBOARDTYPETEXT(DWORD boardType) {
    // Valid until the next call, as the callers use it.
    static std::string* text = new std::string;
    *text = typeText("HandyLib.BoardTypes", boardType);
    if (text->empty() && (boardType >> 16) != 0)
        *text = typeText("HandyLib.BoardTypes", boardType & 0xFFFF);
    if (text->empty()) *text = "?";
    return text->c_str();
}

LPCSTR HANDYDEVICETYPETEXT(DWORD deviceType) {
    // The title puts this text in front of a 40-byte caption.
    static std::string* text = new std::string;
    *text = typeText("HandyLib.DeviceTypes", deviceType).substr(0, 19);
    return text->c_str();
}

LPSTR HANDYFORMATTYPE(const void* attributeValue, LPSTR buffer, size_t size) {
    if (!buffer || size == 0) return buffer;
    uint32_t code = 0;
    if (attributeValue) memcpy(&code, attributeValue, sizeof code);
    std::string text = typeText("HandyLib.PortTypes", code);
    if (text.empty()) {
        char number[32];
        snprintf(number, sizeof number, "Type %" PRIu32, code);
        text = number;
    }
    handylib::internal::copyBounded(buffer, size, text);
    return buffer;
}
