// The helpers ORLN's summary and timer statistics windows share (sumwin.h).
#include "sumwin.h"

#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <qvalink.h>

#include <algorithm>
#include <cstring>

namespace orln {

// An unrecognised view yields a null pointer, so callers must test the result before using it as
// text.
const char* ViewHeading(WORD view) {
    switch (view) {
    case kViewLoad:
        return "Percent Load";
    case kViewErrors:
        return "Percent Errors";
    case kViewCollisions:
        return "Percent Collisions";
    default:
        return nullptr;
    }
}

// Divisions truncate, so a share below one percent shows as 0.
uint32_t SummaryPercent(WORD view, uint32_t bytes, uint32_t errors, uint32_t collisions, uint32_t packets,
                        uint32_t ms) {
    uint64_t value = 0;
    switch (view) {
    case kViewLoad:
        // Load is measured against 10 Mbit/s: bytes * 8 * 100 over ms * 10000 reduces to bytes * 2
        // / (ms * 25). For example, 125000 bytes in 1000 ms gives 250000 / 25000 = 10. The 64-bit
        // operands keep the products from wrapping.
        value = ms ? uint64_t(bytes) * 2 / (uint64_t(ms) * 25) : 0;
        break;
    case kViewErrors:
        value = packets ? uint64_t(errors) * 100 / packets : 0;
        break;
    case kViewCollisions:
        // Collisions with no packets count as 100 percent, since nothing got through to divide by.
        value = packets ? uint64_t(collisions) * 100 / packets : (collisions ? 100 : 0);
        break;
    default:
        break;
    }
    // Collisions can outnumber packets, so the ratio may pass 100 before this cap.
    return uint32_t(std::min<uint64_t>(value, 100));
}

uint16_t ChainReference(HWND hwnd, HWND opener, WORD index, char* windowCommunity, char* deviceCommunity) {
    // Both buffers are emptied first so that an early return still leaves them as valid strings.
    windowCommunity[0] = deviceCommunity[0] = 0;
    uint16_t result = QVLNEWWNDREFERENCE(hwnd, opener);
    if (result != QVL_OK)
        return result;
    result = QVLGETCMTYNAME(hwnd, index, windowCommunity);
    if (result != QVL_OK)
        return result;
    return QVLGETCMTYNAME(hwnd, kDeviceCommunity, deviceCommunity);
}

HWND FailCreation(HWND hwnd, const char* text, const char* caption, uint16_t qvalinkResult) {
    FAULTSHOWTEXT(text, caption);
    if (qvalinkResult && qvalinkResult != QVL_OK) {
        char why[255] = {};
        QVLTRANSLATEERROR(qvalinkResult, why, sizeof why);
        FAULTSHOWTEXT(why, caption);
    }
    // DestroyWindow runs the window's WM_DESTROY handling before it returns, so hwnd is dead
    // afterwards.
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    return 0;
}

void ReleaseWindow(HWND hwnd, int classLong, const int* blockWords, size_t blockCount, int line, const char* module) {
    // A failure here is only traced, and the remaining cleanup still runs.
    const uint16_t result = QVLDELETEREFERENCE(hwnd);
    if (result != QVL_OK) {
        char why[255] = {};
        QVLTRANSLATEERROR(result, why, sizeof why);
        HANDYTRACE(why, "WM_DESTROY", line, module);
    }
    for (size_t i = 0; i < blockCount; ++i)
        devwin::FreeRowBlock(hwnd, blockWords[i]);
    devwin::CloseClass(hwnd, classLong);
    HANDYCLOSEHELP(hwnd, kHelpFile);
}

// Returns true only when the bit was clear, so an outage is reported once until EndOutage clears
// it.
bool BeginOutage(HWND hwnd, int word, WORD bit) {
    const WORD flags = GetWindowWord(hwnd, word);
    if (flags & bit)
        return false;
    SetWindowWord(hwnd, word, WORD(flags | bit));
    return true;
}

void EndOutage(HWND hwnd, int word, WORD bit) {
    SetWindowWord(hwnd, word, WORD(GetWindowWord(hwnd, word) & ~bit));
}

char NetworkLetter(WORD communityIndex) {
    return communityIndex >= kNetACommunity && communityIndex <= kNetCCommunity
               ? char('A' + (communityIndex - kNetACommunity))
               : '?';
}

uint32_t LastArc(LPARAM value) {
    if (!value)
        return 0;
    const auto* oid = reinterpret_cast<const AttributeValueOid*>(value);
    uint32_t count = 0;
    std::memcpy(&count, &oid->count, sizeof count);
    if (count == 0)
        return 0;
    uint32_t last = 0;
    // The count fills the first four bytes, so the last arc starts at 4 * count: with three arcs,
    // at offset 12. memcpy tolerates unaligned data.
    std::memcpy(&last, reinterpret_cast<const uint8_t*>(value) + sizeof(uint32_t) * count, sizeof last);
    return last;
}

void TextValue(LPARAM value, char* out, size_t size) { devwin::CopyStringValue(value, out, size); }

} // namespace orln
