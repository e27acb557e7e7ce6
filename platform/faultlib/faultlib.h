// FAULTLIB: error boxes. Each is modal (messages go on while it is up) and
// returns when it is dismissed; the answer is the box's, 0 when it could
// not be shown.
#pragma once

#include "windows.h"

// String `stringId` of the caller's table (`instance`), owned by `owner`
// and captioned with the owner's title.
int FAULTSHOWID(HINSTANCE instance, WORD stringId, HWND owner);
// String `stringId` captioned with string `captionId`, both of the
// caller's table; no owner.
int FAULTSHOWIDCAPTION(HINSTANCE instance, WORD stringId, WORD captionId);
// A literal text and caption; no owner.
int FAULTSHOWTEXT(LPCSTR text, LPCSTR caption);
