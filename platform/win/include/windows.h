// The window layer in one include: one header per group of the API.
#pragma once

#include "wintypes.h"
#include "winstyles.h"
#include "winmsg.h"
#include "winwnd.h"
#include "wintimer.h"
// Drawing and printing.
#include "wingdi.h"
#include "winprint.h"
// Controls, input, dialogs and menus.
#include "winctl.h"
#include "wininput.h"
#include "winmenu.h"
#include "windlg.h"
// Memory, boxes, profiles, modules and resources.
#include "winmem.h"
#include "winmsgbox.h"
#include "winprofile.h"
#include "winmodule.h"
#include "winres.h"
#include "winkeys.h"
#include "winstr.h"
