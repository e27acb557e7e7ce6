// The common Open and Save As dialogs. GetOpenFileName and GetSaveFileName
// show a dialog of the layer (file name, files of the current folder
// matching the chosen filter, folders, file types); with message boxes
// recorded (the test harness) they record the request and answer the
// scripted file name instead. Both add lpstrDefExt to a name without an
// extension; Save As with OFN_OVERWRITEPROMPT asks "PATH\nThis file
// already exists.\n\nReplace existing file?" (Yes/No, captioned with the
// title) before it takes a file that exists, and stays open on No.
#pragma once

#include <string>
#include <vector>

#include "wintypes.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_NOVALIDATE 0x00000100
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

#define FNERR_FILENAMECODES 0x3000
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002

typedef UINT (CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFN {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of NUL-terminated texts, a second NUL at the end
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1-based
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    UINT nFileOffset;
    UINT nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} OPENFILENAME, *LPOPENFILENAME;

BOOL GetOpenFileName(LPOPENFILENAME ofn);
BOOL GetSaveFileName(LPOPENFILENAME ofn);
DWORD CommDlgExtendedError();

namespace hubwin {

// One GetOpenFileName or GetSaveFileName call, as it was asked.
struct RecordedOpenFileName {
    bool save = false;  // GetSaveFileName
    std::string title;
    std::string initialDir;
    std::string file;                  // the file name given on entry
    std::string defExt;
    std::vector<std::string> filters;  // description, pattern, description, ...
    DWORD flags = 0;
};

const std::vector<RecordedOpenFileName>& recordedOpenFileNames();
void clearRecordedOpenFileNames();
// The answer of the next recorded Open or Save As dialog: a path (relative
// to the initial folder, or absolute), or "" for Cancel. Without one,
// Cancel. A Save As whose replace question is answered No (a recorded
// box, answered by the box script) takes the next scripted name, as a
// user types another.
void scriptOpenFileName(const std::string& path);

}  // namespace hubwin
