// QVALINK's references (see qvalink.h). A reference binds a window to a
// device, not to the window that opened it, so a chained window outlives
// its opener.
#include "qvalink.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "devreg.h"

namespace {

constexpr size_t kCommunityBuffer = 32;
constexpr uint16_t kDeviceIndex = 2;

struct Reference {
    uint32_t deviceId = 0;
    std::string community; // the platform's, for the device itself
    bool status = false;   // registered with QVLNEWREFERENCE
    uint16_t msgChanged = 0;
};

std::map<HWND, Reference>& references() {
    static std::map<HWND, Reference> r;
    return r;
}

// The window's reference; one of a window that has gone is forgotten.
Reference* referenceOf(HWND hwnd) {
    auto& r = references();
    auto it = r.find(hwnd);
    if (it == r.end())
        return nullptr;
    if (!IsWindow(hwnd)) {
        r.erase(it);
        return nullptr;
    }
    return &it->second;
}

// Whether every index falls back to the device's own community when the
// registry holds none for it ("CommunityFallback", on unless set to 0), so
// that a plain agent works without any set-up.
bool fallBackToDevice() {
    char buf[16] = {};
    const char* env = std::getenv("HUBDESK_COMMUNITYFALLBACK");
    if (env)
        return std::strcmp(env, "0") != 0;
    GetProfileString("hubdesk", "CommunityFallback", "1", buf, sizeof buf);
    return std::strcmp(buf, "0") != 0;
}

void copyOut(const std::string& text, char* buffer) {
    size_t n = std::min(text.size(), kCommunityBuffer - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

const char* errorText(uint16_t code) {
    switch (code) {
    case QVL_OK:
        return "No error.";
    case QVL_NO_REFERENCE:
        return "The window holds no device reference.";
    case QVL_OPENER_NO_REFERENCE:
        return "The opening window holds no device reference.";
    case QVL_NO_COMMUNITY:
        return "The device has no community for this index.";
    case QVL_UNKNOWN_DEVICE:
        return "The device is not known.";
    case QVL_NO_MEMORY:
        return "Out of memory.";
    default:
        return nullptr;
    }
}

} // namespace

extern "C" {

uint16_t QVLNEWREFERENCE(HWND statusWindow, uint32_t deviceId, const char* community, uint16_t msgReady,
                         uint16_t msgChanged) {
    if (!statusWindow || !IsWindow(statusWindow))
        return QVL_NO_REFERENCE;
    Reference r;
    r.deviceId = deviceId;
    r.community = community ? std::string(community, strnlen(community, 255)) : std::string();
    r.status = true;
    r.msgChanged = msgChanged;
    references()[statusWindow] = r;
    // Posted, so that it arrives after the create function has returned.
    if (msgReady)
        PostMessage(statusWindow, msgReady, 1, 0);
    return QVL_OK;
}

uint16_t QVLNEWWNDREFERENCE(HWND newWindow, HWND opener) {
    if (!newWindow || !IsWindow(newWindow))
        return QVL_NO_REFERENCE;
    if (referenceOf(newWindow))
        return QVL_OK; // already referring: nothing changes
    Reference* from = referenceOf(opener);
    if (!from)
        return QVL_OPENER_NO_REFERENCE;
    Reference r = *from;
    r.status = false;
    r.msgChanged = 0;
    references()[newWindow] = r;
    return QVL_OK;
}

uint16_t QVLGETCMTYNAME(HWND hwnd, uint16_t communityIndex, char* buffer) {
    if (!buffer)
        return QVL_NO_COMMUNITY;
    buffer[0] = 0;
    Reference* r = referenceOf(hwnd);
    if (!r)
        return QVL_NO_REFERENCE;
    devreg::Device d;
    bool known = devreg::findById(r->deviceId, d);
    if (known) {
        auto it = d.communities.find(communityIndex);
        if (it != d.communities.end()) {
            copyOut(it->second, buffer);
            return QVL_OK;
        }
    }
    if (communityIndex != kDeviceIndex && !fallBackToDevice())
        return QVL_NO_COMMUNITY;
    if (known) {
        auto it = d.communities.find(kDeviceIndex);
        if (it != d.communities.end()) {
            copyOut(it->second, buffer);
            return QVL_OK;
        }
    }
    copyOut(r->community, buffer);
    return QVL_OK;
}

void QVLTRANSLATEERROR(uint16_t code, char* buffer, uint16_t size) {
    if (!buffer || !size)
        return;
    const char* text = errorText(code);
    if (text)
        std::snprintf(buffer, size, "%s", text);
    else
        std::snprintf(buffer, size, "Device reference error %u.", code);
}

uint16_t QVLDELETEREFERENCE(HWND hwnd) {
    auto& refs = references();
    auto it = refs.find(hwnd);
    if (it == refs.end())
        return QVL_NO_REFERENCE;
    refs.erase(it);
    return QVL_OK;
}

void QVLUPDATEREFERENCE(HWND hwnd) {
    Reference* r = referenceOf(hwnd);
    if (r && r->status && r->msgChanged)
        PostMessage(hwnd, r->msgChanged, 1, 0);
}

} // extern "C"
