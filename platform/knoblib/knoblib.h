// KNOBLIB: the small board control of the redundancy windows and the small
// status panels. The library is loaded by its file name ("knoblib.dll",
// any case) with LoadLibrary; loading registers the global window class
// "BoardPortWindow", and nothing of the library is called directly: a
// holder creates one control per board and drives it with WM_COMMAND.
//
//   SendMessage(control, WM_COMMAND, KNOBSETPORTSTATE, MAKELPARAM(port, state));
//   LRESULT state = SendMessage(control, WM_COMMAND, KNOBGETPORTSTATE, MAKELPARAM(port, 0));
//
// Ports are numbered from 1. Commands answer 0; queries answer as below.
// The control tells its parent (SendMessage, WM_COMMAND):
//   - a click on a port: wParam the control's id, lParam MAKELPARAM(port, 0);
//     a click on the board outside its ports gives port 0, but only from a
//     control with KNOBS_BOARDCLICKS (the status panels);
//   - KNOBN_SIZE after it resized itself to a new width: lParam
//     MAKELPARAM(control, 1) when the resize followed a port count change
//     (every place is back to KNOBSTATE_NONE), MAKELPARAM(control, 0) else.
#pragma once

#include "windows.h"

#define KNOBLIB_CLASS "BoardPortWindow"

// ---- Commands (wParam of WM_COMMAND to the control) -----------------------
#define KNOBSETBOARD 2001      // lParam: the slot (or board) number shown
#define KNOBSETPORTCOUNT 2002  // lParam: places to draw (0-255; more is 255)
#define KNOBSETPORTSTATE 2009  // lParam: MAKELPARAM(port, state code)
#define KNOBSETPORTVALUE 2010  // lParam: MAKELPARAM(port, hundredths of a percent)
#define KNOBSETBOARDTYPE 2012  // lParam: (LPARAM)(LONG) the 32-bit board type
#define KNOBSHOWVALUES 2013    // lParam: 1 the places show values, 0 states
#define KNOBFLASHPORT 2014     // lParam: MAKELPARAM(port, 0); flashes until KNOBSTOPFLASH
#define KNOBSTOPFLASH 2015     // lParam: 0; every flashing place stops

// ---- Queries ---------------------------------------------------------------
#define KNOBGETPORTCOUNT 3002  // lParam: 0 or the slot; answers the places last set
#define KNOBGETPORTSTATE 3009  // lParam: MAKELPARAM(port, any); answers the state
                               // (KNOBSTATE_NONE for a port the board lacks)
#define KNOBGETBOARDTYPE 3012  // lParam: 0; answers (LRESULT)(LONG) the type (0 before any)
#define KNOBGETPORTRECT 3013   // lParam: a KNOBPORTRECTREQUEST*; fills its RECT with
                               // the port's place in screen coordinates (a port
                               // the board lacks leaves the RECT as it was)

// ---- Notification ----------------------------------------------------------
#define KNOBN_SIZE 4000

// The record KNOBGETPORTRECT points at.
typedef struct tagKNOBPORTRECTREQUEST {
    WORD port;
    RECT FAR* rect;
} KNOBPORTRECTREQUEST, FAR* LPKNOBPORTRECTREQUEST;

// ---- The control's own style bits (low bits of the window style) ---------
#define KNOBS_HORIZONTAL 0x0001   // places in a row (else a column under a slot header)
#define KNOBS_BOARDCLICKS 0x0002  // clicks outside the places report port 0; with
                                  // KNOBS_HORIZONTAL: the status-panel form, whose
                                  // places are tall enough for a value
#define KNOBS_MAINMODULE 0x0004   // a heavier outline
#define KNOBS_VERTICAL 0x0000
#define KNOBS_STATUSPANEL (KNOBS_HORIZONTAL | KNOBS_BOARDCLICKS)

// ---- State codes of KNOBSETPORTSTATE ---------------------------------------
#define KNOBSTATE_PLAIN 1           // a place without a role of its own
#define KNOBSTATE_ON 2              // enabled ("ON")
#define KNOBSTATE_OFF 3             // disabled ("OFF")
#define KNOBSTATE_SEGMENTED 4       // enabled, partitioned ("SEG")
#define KNOBSTATE_OTHER 6           // any other enable or status ("?")
#define KNOBSTATE_NOLINK 9          // enabled, without link ("NLK")
#define KNOBSTATE_PRIMARY 10        // circuit member, primary, not active
#define KNOBSTATE_BACKUP 11         // circuit member, backup, not active
#define KNOBSTATE_PRIMARYACTIVE 12  // primary and active
#define KNOBSTATE_BACKUPACTIVE 13   // backup and active
#define KNOBSTATE_NONE 14           // no role: every place starts here
#define KNOBSTATE_NOTUSED 15        // member whose type is "not used"

// Places a board can have.
#define KNOB_MAX_PORTS 255
