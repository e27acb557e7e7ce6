// What ORLN's network summary, board summary and timer statistics windows
// share: the views of the summaries and their percentages, the device
// reference chained to the window that opened them, the end of a failed
// creation, the release at WM_DESTROY and the one box an outage.
#pragma once

#include <pollkit.h>

#include <cstddef>
#include <cstdint>

#include "orln.h"
#include "windows.h"

namespace orln {

// ---- The summaries' views ("Status_Switch") --------------------------------
constexpr WORD kViewLoad = 3111, kViewErrors = 3112, kViewCollisions = 3113;
// "Percent Load", "Percent Errors", "Percent Collisions"; null for another.
const char* ViewHeading(WORD view);
// One bar of a summary from the changes of the counters over `ms`
// milliseconds, 0 to 100: the load of 10 Mbit/s (0 when no time passed),
// errors or collisions per hundred packets (collisions without packets
// show 100, errors without packets 0). Computed in 64 bits.
uint32_t SummaryPercent(WORD view, uint32_t bytes, uint32_t errors, uint32_t collisions, uint32_t packets,
                        uint32_t ms);

// ---- The device reference --------------------------------------------------
// The window's reference chained to `opener`'s, then the communities of
// `index` (the window's) and of the device (2), each into a 32-byte
// buffer; QVALINK's first result other than 1, else 1.
uint16_t ChainReference(HWND hwnd, HWND opener, WORD index, char* windowCommunity, char* deviceCommunity);
// A failed creation: FAULTSHOWTEXT(text, caption), QVALINK's text of
// `qvalinkResult` when it is an error (not 0 or 1) with the same caption,
// and the window destroyed. Answers 0.
HWND FailCreation(HWND hwnd, const char* text, const char* caption, uint16_t qvalinkResult);
// WM_DESTROY's release: the reference (QVALINK's error traced with
// "WM_DESTROY", `line` and `module`), the comm class in the long at
// `classLong`, the blocks whose handles are in the words given, and the
// help viewer of "orln".
void ReleaseWindow(HWND hwnd, int classLong, const int* blockWords, size_t blockCount, int line, const char* module);

// ---- Failures of repeating requests ------------------------------------------
// True when a failure begins an outage (the flag bit in the window word
// `word` was clear): the caller shows its box then, and not again until
// EndOutage (a success).
bool BeginOutage(HWND hwnd, int word, WORD bit = 1);
void EndOutage(HWND hwnd, int word, WORD bit = 1);

// ---- Values --------------------------------------------------------------
// The network letter of a CommunityIndex: 'A', 'B', 'C' for 3, 4, 5, else
// '?'.
char NetworkLetter(WORD communityIndex);
// The last arc of an object identifier value (0 for none).
uint32_t LastArc(LPARAM value);
// A text value copied into `out`, bounded by the field and NUL-ended.
void TextValue(LPARAM value, char* out, size_t size);

} // namespace orln
