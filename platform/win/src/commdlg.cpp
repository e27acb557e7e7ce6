// GetOpenFileName and GetSaveFileName: the Open and Save As dialogs of the
// layer (file name, the files of the current folder that match the chosen
// filter, the folders, the file types), or, with message boxes recorded, a
// recorded request answered by script.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "commdlg.h"
#include "hubwin.h"
#include "internal/dialog_bytes.h"
#include "windows.h"

namespace hubwin::internal {
namespace {

// Item ids as the system's own Open dialog numbers them.
constexpr WORD kNameEdit = 1152;
// accept reads kNameEdit and nothing else, so a click in kFileList takes effect by copying the
// entry into that field first.
constexpr WORD kFileList = 1120;
constexpr WORD kDirText = 1088;
constexpr WORD kDirList = 1121;
constexpr WORD kTypeCombo = 1136;

// State shared by both dialogs and the scripting calls. error belongs to the latest call alone,
// since getFileName zeroes it on entry; recorded and scripted live on until
// clearRecordedOpenFileNames.
struct CommState {
    DWORD error = 0;
    std::vector<hubwin::RecordedOpenFileName> recorded;
    std::deque<std::string> scripted;
};

// Allocated on first use and never deleted, so it outlives static destruction at exit.
CommState& comm() {
    static auto* s = new CommState;
    return *s;
}

// Splits the caller's run of NUL-terminated strings, which an empty string ends, into name,
// pattern, name, pattern. "Text\0*.txt\0\0" gives {"Text", "*.txt"}. A last name without a pattern
// is dropped, so the size is even and entry i has its pattern at i * 2 + 1. A null filter gives an
// empty list.
std::vector<std::string> filterPairs(LPCSTR filter) {
    std::vector<std::string> out;
    for (const char* p = filter; p && *p; p += std::strlen(p) + 1) out.push_back(p);
    if (out.size() % 2) out.pop_back();
    return out;
}

bool isDir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The caller's folder counts only if it exists; otherwise the process's current folder is used.
std::string startDir(const OPENFILENAME& ofn) {
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir && isDir(ofn.lpstrInitialDir)) return ofn.lpstrInitialDir;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

std::string join(const std::string& dir, const std::string& name) {
    // An absolute name replaces the folder, which lets a full path be typed in the name field.
    if (!name.empty() && name[0] == '/') return name;
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// "a/b/.." and "a/./b" folded, so the folder shown stays readable.
std::string normal(const std::string& path) {
    // Works on the text alone and never asks the file system. "/a/b/../c" collects a, b, drops b
    // at "..", adds c and yields "/a/c". Empty parts from doubled or trailing slashes vanish, ".."
    // at the root does nothing, and the result starts with a slash whatever the input.
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// True if the name fits one of the patterns separated by semicolons, case ignored: "*.c;*.h" takes
// "MAIN.C". Empty patterns are skipped, so a stray semicolon matches nothing.
bool matches(const std::string& name, const std::string& patterns) {
    size_t at = 0;
    while (at <= patterns.size()) {
        size_t semi = patterns.find(';', at);
        std::string p = patterns.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
        if (!p.empty() && fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        if (semi == std::string::npos) break;
        at = semi + 1;
    }
    return false;
}

// Fills the caller's buffers; false (and the error) when the name does
// not fit.
bool deliver(OPENFILENAME& ofn, const std::string& path) {
    // The + 1 counts the terminating NUL, so a path of exactly nMaxFile characters is already too
    // long.
    if (!ofn.lpstrFile || path.size() + 1 > ofn.nMaxFile) {
        comm().error = FNERR_BUFFERTOOSMALL;
        if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
            // On failure the first two bytes of the buffer hold the size needed, not text: a path
            // of 299 characters reports 300. The cap keeps a larger size from wrapping round in
            // the WORD.
            WORD need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &need, sizeof need);
        }
        return false;
    }
    std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.rfind('/');
    // Both offsets count from the start of the whole path. For "/a/b.txt" the name starts at 3 and
    // the extension, after its dot, at 5; a name without a dot reports extension 0.
    size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(nameAt);
    size_t dot = name.rfind('.');
    ofn.nFileOffset = static_cast<UINT>(nameAt);
    ofn.nFileExtension = dot == std::string::npos ? 0 : static_cast<UINT>(nameAt + dot + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        // Unlike the full path, a title that doesn't fit is cut short and the call still succeeds.
        size_t n = std::min<size_t>(name.size(), ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, name.data(), n);
        ofn.lpstrFileTitle[n] = 0;
    }
    return true;
}

std::string withDefaultExt(const OPENFILENAME& ofn, const std::string& path) {
    // Looks for a dot in the last component only, so one in a folder name doesn't count. With
    // "txt" as default, "/v1.2/notes" becomes "/v1.2/notes.txt", while "/v1.2/notes.md" stays as
    // it is.
    size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.find('.') != std::string::npos || !ofn.lpstrDefExt || !*ofn.lpstrDefExt) return path;
    return path + "." + ofn.lpstrDefExt;
}

std::string titleOf(const OPENFILENAME& ofn, bool save) {
    // Only a null title selects the default; an empty string is kept as the title.
    if (ofn.lpstrTitle) return ofn.lpstrTitle;
    return save ? "Save As" : "Open";
}

// Save As of a file that exists, with OFN_OVERWRITEPROMPT: asks first.
// True when the file may be written.
bool mayReplace(HWND owner, const OPENFILENAME& ofn, bool save, const std::string& path) {
    // The question is asked only when saving, with the flag set, over an existing path. Any answer
    // other than Yes counts as a refusal.
    if (!save || !(ofn.Flags & OFN_OVERWRITEPROMPT) || !exists(path)) return true;
    std::string msg = path + "\nThis file already exists.\n\nReplace existing file?";
    UINT style = MB_YESNO | MB_ICONEXCLAMATION;
    return MessageBox(owner, msg.c_str(), titleOf(ofn, save).c_str(), style) == IDYES;
}

// State of one open dialog, owned by runDialog's stack frame and reached by openProc through a
// pointer. filters holds the alternating list from filterPairs, pattern is what the file list
// currently shows, and chosen is set by accept just before it ends the dialog with IDOK.
struct OpenDialog {
    OPENFILENAME* ofn;
    bool save;
    std::string dir;
    std::vector<std::string> filters;
    std::string pattern;
    std::string chosen;
};

// Rebuilds both lists from d.dir and d.pattern, so it must run after either changes. A folder that
// can't be opened leaves the file list empty but still offers "[..]", the way back out.
void refill(HWND dlg, OpenDialog& d) {
    SendDlgItemMessage(dlg, kFileList, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dlg, kDirList, LB_RESETCONTENT, 0, 0);
    SetDlgItemText(dlg, kDirText, d.dir.c_str());
    if (d.dir != "/") SendDlgItemMessage(dlg, kDirList, LB_ADDSTRING, 0, (LPARAM) "[..]");
    DIR* dir = opendir(d.dir.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        // Names starting with a dot are hidden, folders included; the parent gets its own entry
        // above.
        if (name == "." || name == ".." || name[0] == '.') continue;
        // Folders are tested before the pattern, so they stay listed whatever the filter. The
        // brackets added here are stripped again in openProc.
        if (isDir(join(d.dir, name))) {
            std::string shown = "[" + name + "]";
            SendDlgItemMessage(dlg, kDirList, LB_ADDSTRING, 0, (LPARAM)shown.c_str());
        } else if (matches(name, d.pattern)) {
            SendDlgItemMessage(dlg, kFileList, LB_ADDSTRING, 0, (LPARAM)name.c_str());
        }
    }
    closedir(dir);
}

void enterDir(HWND dlg, OpenDialog& d, const std::string& path) {
    d.dir = normal(path);
    refill(dlg, d);
}

// OK with the name field's text: a folder is entered, a pattern filters,
// a file is checked and taken.
void accept(HWND dlg, OpenDialog& d) {
    char text[1024] = {};
    GetDlgItemText(dlg, kNameEdit, text, sizeof text);
    std::string name = text;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return;
    // A typed pattern replaces the chosen type's until another type is picked; nFilterIndex keeps
    // its value.
    if (name.find_first_of("*?") != std::string::npos) {
        d.pattern = name;
        refill(dlg, d);
        return;
    }
    std::string path = join(d.dir, name);
    // Tested before the default extension is added; otherwise typing "src" would look for
    // "src.txt" instead of entering the folder.
    if (isDir(path)) {
        SetDlgItemText(dlg, kNameEdit, "");
        enterDir(dlg, d, path);
        return;
    }
    path = withDefaultExt(*d.ofn, path);
    // Each refusal from here on returns without EndDialog, which keeps the dialog up with the
    // typed name still in its field.
    if ((d.ofn->Flags & OFN_FILEMUSTEXIST) && !exists(path)) {
        std::string msg = name + "\nFile not found.\nPlease verify the correct filename was given.";
        MessageBox(dlg, msg.c_str(), titleOf(*d.ofn, d.save).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    path = normal(path);
    if (!mayReplace(dlg, *d.ofn, d.save, path)) return;  // the dialog stays for another name
    d.chosen = path;
    EndDialog(dlg, IDOK);
}

BOOL CALLBACK openProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Set from lParam at WM_INITDIALOG and cleared at WM_DESTROY; commands arriving outside that
    // span are declined.
    static OpenDialog* current = nullptr;
    switch (msg) {
    case WM_INITDIALOG: {
        current = reinterpret_cast<OpenDialog*>(lParam);
        OpenDialog& d = *current;
        for (size_t i = 0; i < d.filters.size(); i += 2)
            SendDlgItemMessage(dlg, kTypeCombo, CB_ADDSTRING, 0, (LPARAM)d.filters[i].c_str());
        // nFilterIndex counts from 1, and 0 also means the first entry. With four strings, 2 gives
        // index 1 and the pattern at 3; an index past the end falls back to the first. The pattern
        // must be settled before refill uses it.
        DWORD index = d.ofn->nFilterIndex ? d.ofn->nFilterIndex - 1 : 0;
        if (index * 2 + 1 >= d.filters.size()) index = 0;
        SendDlgItemMessage(dlg, kTypeCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        d.pattern = d.filters.empty() ? "*" : d.filters[index * 2 + 1];
        if (d.ofn->lpstrFile && *d.ofn->lpstrFile) SetDlgItemText(dlg, kNameEdit, d.ofn->lpstrFile);
        SendDlgItemMessage(dlg, kNameEdit, EM_LIMITTEXT, 255, 0);
        refill(dlg, d);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!current) return FALSE;
        OpenDialog& d = *current;
        // The control id fills wParam, and the notification code sits in the high word of lParam.
        WORD code = HIWORD(lParam);
        // LB_GETTEXT takes no buffer length, so this must hold the longest entry refill adds,
        // brackets included.
        char text[512] = {};
        switch (wParam) {
        case IDOK:
            accept(dlg, d);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        case kFileList: {
            int sel = static_cast<int>(SendDlgItemMessage(dlg, kFileList, LB_GETCURSEL, 0, 0));
            if (sel < 0) return TRUE;
            SendDlgItemMessage(dlg, kFileList, LB_GETTEXT, static_cast<WPARAM>(sel), (LPARAM)text);
            SetDlgItemText(dlg, kNameEdit, text);
            // The name field is filled first because accept reads the name from there; a single
            // click stops after filling it.
            if (code == LBN_DBLCLK) accept(dlg, d);
            return TRUE;
        }
        case kDirList: {
            int sel = static_cast<int>(SendDlgItemMessage(dlg, kDirList, LB_GETCURSEL, 0, 0));
            if (code != LBN_DBLCLK || sel < 0) return TRUE;
            SendDlgItemMessage(dlg, kDirList, LB_GETTEXT, static_cast<WPARAM>(sel), (LPARAM)text);
            std::string name(text);
            // Strips the brackets: "[src]" enters src below the current folder, and "[..]" becomes
            // "..", which normal folds into the parent.
            if (name.size() > 2) enterDir(dlg, d, join(d.dir, name.substr(1, name.size() - 2)));
            return TRUE;
        }
        case kTypeCombo: {
            if (code != CBN_SELCHANGE) return TRUE;
            size_t i = static_cast<size_t>(SendDlgItemMessage(dlg, kTypeCombo, CB_GETCURSEL, 0, 0));
            if (i * 2 + 1 < d.filters.size()) {
                d.pattern = d.filters[i * 2 + 1];
                // Written straight into the caller's structure, counted from 1, so the choice of
                // type remains there even if the dialog is then cancelled.
                d.ofn->nFilterIndex = static_cast<DWORD>(i + 1);
                refill(dlg, d);
            }
            return TRUE;
        }
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        current = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL runDialog(OPENFILENAME& ofn, bool save, const std::vector<std::string>& filters) {
    // d can live on the stack because the dialog is modal: the call below returns only once it has
    // ended. The "*" is a placeholder that WM_INITDIALOG replaces.
    OpenDialog d{&ofn, save, normal(startDir(ofn)), filters, "*", ""};
    std::string title = titleOf(ofn, save);
    DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 36, 24, 264, 134,
                            title.c_str(), 8, "Helv");
    t.item(0x82, 6, 6, 76, 9, 0xFFFF, SS_LEFT, "File &Name:");
    t.item(0x81, 6, 16, 90, 12, kNameEdit, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP);
    t.item(0x83, 6, 32, 90, 68, kFileList, WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | WS_TABSTOP);
    t.item(0x82, 110, 6, 92, 9, 0xFFFF, SS_LEFT, "&Directories:");
    t.item(0x82, 110, 18, 92, 9, kDirText, SS_LEFTNOWORDWRAP | SS_NOPREFIX);
    t.item(0x83, 110, 32, 92, 68, kDirList, WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | WS_TABSTOP);
    t.item(0x82, 6, 104, 90, 9, 0xFFFF, SS_LEFT, "List Files of &Type:");
    t.item(0x85, 6, 114, 90, 60, kTypeCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.item(0x80, 208, 6, 50, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK");
    t.item(0x80, 208, 24, 50, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "Cancel");
    int r = DialogBoxIndirectParam(ofn.hInstance, t.data(), ofn.hwndOwner, openProc, reinterpret_cast<LPARAM>(&d));
    // Cancelling returns FALSE with the error still 0, which is how a caller tells it from a
    // failure such as deliver's short buffer.
    if (r != IDOK) return FALSE;
    return deliver(ofn, d.chosen) ? TRUE : FALSE;
}

// Stands in for the dialog while message boxes are recorded. The request is stored before an
// answer is used, so it is on record even when the call returns FALSE, and r.file holds the
// caller's text before deliver overwrites it.
BOOL answerFromScript(OPENFILENAME& ofn, bool save, const std::vector<std::string>& filters) {
    CommState& s = comm();
    hubwin::RecordedOpenFileName r;
    r.save = save;
    r.title = ofn.lpstrTitle ? ofn.lpstrTitle : "";
    r.initialDir = ofn.lpstrInitialDir ? ofn.lpstrInitialDir : "";
    r.file = ofn.lpstrFile ? ofn.lpstrFile : "";
    r.defExt = ofn.lpstrDefExt ? ofn.lpstrDefExt : "";
    r.filters = filters;
    r.flags = ofn.Flags;
    s.recorded.push_back(r);
    // Each scripted name is typed in turn until the dialog takes one.
    while (!s.scripted.empty()) {
        std::string answer = s.scripted.front();
        s.scripted.pop_front();
        // An empty answer plays the part of Cancel, as does running out of answers.
        if (answer.empty()) return FALSE;
        std::string path = withDefaultExt(ofn, normal(join(startDir(ofn), answer)));
        // The dialog would not let a missing file through.
        if ((ofn.Flags & OFN_FILEMUSTEXIST) && !exists(path)) return FALSE;
        // A refused replacement moves on to the next name: with "a.txt" and "b.txt" scripted and
        // No given for an existing a.txt, b.txt is tried in the same call.
        if (!mayReplace(ofn.hwndOwner, ofn, save, path)) continue;
        return deliver(ofn, path) ? TRUE : FALSE;
    }
    return FALSE;
}

BOOL getFileName(LPOPENFILENAME ofn, bool save) {
    comm().error = 0;
    // The size is checked before other fields are read, since a structure of another size may lay
    // them out differently. A null pointer reports the same error.
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
        comm().error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // A null owner is allowed; only a handle that is no longer a window is refused.
    if (ofn->hwndOwner && !IsWindow(ofn->hwndOwner)) {
        comm().error = CDERR_INITIALIZATION;
        return FALSE;
    }
    std::vector<std::string> filters = filterPairs(ofn->lpstrFilter);
    if (hubwin::recordingMessageBoxes()) return answerFromScript(*ofn, save, filters);
    return runDialog(*ofn, save, filters);
}

}  // namespace
}  // namespace hubwin::internal

using namespace hubwin::internal;

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return getFileName(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return getFileName(ofn, true); }

DWORD CommDlgExtendedError() { return comm().error; }

namespace hubwin {

// Refers to the live list, so a later recorded request or a clear can invalidate references to its
// elements.
const std::vector<RecordedOpenFileName>& recordedOpenFileNames() { return comm().recorded; }
// Drops unused answers as well, so none leak into a later request.
void clearRecordedOpenFileNames() {
    comm().recorded.clear();
    comm().scripted.clear();
}
// Answers are used in the order queued, and only while message boxes are recorded; the real dialog
// ignores them.
void scriptOpenFileName(const std::string& path) { comm().scripted.push_back(path); }

}  // namespace hubwin
