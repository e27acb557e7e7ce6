// Printing. The printer is the "device=" entry of WIN.INI's [windows]
// section; a printer DC writes each document as a PDF file into the
// folder HUBDESK_PRINTDIR names (by default a "print" folder beside
// WIN.INI). A document appears there only once it is ended: an aborted or
// failed job leaves no file.
#pragma once

#include "wintypes.h"

// Escape codes.
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define FLUSHOUTPUT 6
#define DRAFTMODE 7
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13

// Results of the spooler.
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

typedef BOOL (CALLBACK* ABORTPROC)(HDC, int);

typedef struct tagDOCINFO {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
} DOCINFO, *LPDOCINFO;

// inData for SETABORTPROC is the abort procedure itself, for STARTDOC the
// document name.
int Escape(HDC hdc, int escape, int inCount, LPCSTR inData, void* outData);
int SetAbortProc(HDC hdc, ABORTPROC proc);
int StartDoc(HDC hdc, const DOCINFO* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);

namespace hubwin {
// The file the last ended document of this process went to ("" if none).
const char* lastPrintedFile();
}  // namespace hubwin
