// PICKLIB: the Open and Save As dialogs of the filter files and the split
// of a chosen path, over the window layer's common dialogs.
#include <commdlg.h>
#include <hubmodule.h>

#include <cstring>
#include <string>

#include "picklib.h"
#include "windows.h"

namespace {

// Pairs of label and pattern, each ended by a zero. The list ends at an empty string, which the
// written last zero and the literal's own one form together.
constexpr char kFilter[] = "Filter Files (*.flt)\0*.flt\0All Files (*.*)\0*.*\0";
constexpr char kDefaultName[] = "Untitled.flt";

// One dialog, again as long as the chosen path does not fit the caller's
// buffer; nonzero with the path in `path` once one does.
int pick(HWND owner, LPCSTR currentName, LPSTR path, bool save) {
    if (!path)
        return 0;
    for (;;) {
        // Made anew on each turn, so a refused path is not offered again, and the caller's buffer
        // stays untouched until a path fits.
        char file[PICKLIB_PATH_SIZE] = {};
        const char* offered = currentName && *currentName ? currentName : save ? kDefaultName : "";
        // At most 79 characters are copied; the zeroed array supplies the end.
        std::strncpy(file, offered, sizeof file - 1);
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner && IsWindow(owner) ? owner : 0;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrDefExt = "flt";
        ofn.lpstrTitle = save ? "Save Filter File As" : "Open Filter File";
        ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
        const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
        if (chosen) {
            // Copies all 80 bytes whatever the path's length, so the caller's buffer must have the
            // full PICKLIB_PATH_SIZE.
            std::memcpy(path, file, sizeof file);
            return 1;
        }
        // Cancel leaves no error and ends here with 0, as does any other failure; only a path too
        // long for the buffer goes round again.
        if (CommDlgExtendedError() != FNERR_BUFFERTOOSMALL)
            return 0;
        std::string text = "The path is too long: at most " + std::to_string(PICKLIB_PATH_SIZE - 1) +
                           " characters.\nPlease choose a file in a shorter folder.";
        MessageBox(ofn.hwndOwner, text.c_str(), ofn.lpstrTitle, MB_OK | MB_ICONEXCLAMATION);
    }
}

void copyCut(LPSTR out, size_t size, const std::string& text) {
    if (!out || size == 0)
        return;
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

extern "C" {

int FAR PASCAL utlPickFile(HWND owner, LPCSTR currentName, LPSTR path) { return pick(owner, currentName, path, false); }
int FAR PASCAL utlSaveAs(HWND owner, LPCSTR currentName, LPSTR path) { return pick(owner, currentName, path, true); }

// For "/home/op/averylongname.filter" the last slash is at 8, so the folder is the first 9
// characters; the rest is cut to "averylon" and "fil". The dot is sought after the slash only, so
// "/a.b/noext" has no extension.
int FAR PASCAL split(LPCSTR path, LPSTR directory, LPSTR name, LPSTR extension) {
    const std::string p = path ? path : "";
    const size_t slash = p.rfind('/');
    const size_t at = slash == std::string::npos ? 0 : slash + 1;
    const std::string base = p.substr(at);
    const size_t dot = base.rfind('.');
    copyCut(directory, PICKLIB_PATH_SIZE, p.substr(0, at));
    // Sizes 9 and 4 include the ending zero, leaving 8 and 3 characters.
    copyCut(name, 9, base.substr(0, dot));
    copyCut(extension, 4, dot == std::string::npos ? std::string() : base.substr(dot + 1));
    return 0;
}

int FAR PASCAL LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }
int FAR PASCAL WEP(int) { return 1; }

}  // extern "C"

}  // namespace

// The functions have no outside linkage, so this table is how callers find them; the strings must
// match those given to GetProcAddress.
HUBWIN_EXPORTS({1, "WEP", HUBWIN_PROC(WEP)}, {2, "LibMain", HUBWIN_PROC(LibMain)},
               {3, "utlPickFile", HUBWIN_PROC(utlPickFile)}, {4, "utlSaveAs", HUBWIN_PROC(utlSaveAs)},
               {5, "split", HUBWIN_PROC(split)});
