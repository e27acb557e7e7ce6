// The file viewer "MyStatic": the error or history file, a page of 8192
// bytes at a time, in a read-only edit above the buttons "<<", ">>" and
// "Done". Each page is read with the file opened, positioned, read and
// closed, so a file the compiler is still appending to shows as it is.
#include "app.h"

#include <pollkit.h>

#include <cctype>
#include <cstdio>

namespace mibforge {
namespace {

const char kClassName[] = "MyStatic";
const char* const kButtonTexts[3] = {"<<", ">>", "Done"};

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The children of the main window other than the viewer.
std::vector<HWND> otherChildren(HWND main, HWND viewer) {
    std::vector<HWND> out;
    for (HWND w = GetWindow(main, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w != viewer)
            out.push_back(w);
    return out;
}

void showDetailsAndPanel(bool show) {
    int cmd = show ? SW_SHOW : SW_HIDE;
    for (int id = kIdDetailsBox; id < kIdLabelFirst + 5; ++id)
        ShowWindow(mainChild(id), cmd);
    if (app().panel)
        app().panel->show(show, false);
}

} // namespace

bool registerViewerClass(HINSTANCE instance) {
    WNDCLASS wc{};
    // A second run in one process finds the class still registered.
    if (GetClassInfo(instance, kClassName, &wc))
        return true;
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = objectWindowProc;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}

bool FileViewer::create(HWND main, int x, int y, int width, int height) {
    HINSTANCE inst = app().instance;
    window_ = CreateWindow(kClassName, "Error File", WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_BORDER,
                           x, y, width, height, main, static_cast<HMENU>(kIdViewer), inst, this);
    if (!window_)
        return false;
    edit_ = CreateWindow("edit", "",
                         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                             ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                         0, 0, 10, 10, window_, static_cast<HMENU>(kIdViewerEdit), inst, nullptr);
    if (!edit_)
        return false;
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = CreateWindow("button", kButtonTexts[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10,
                                   window_, static_cast<HMENU>(kBtnBack + i), inst, nullptr);
        if (!buttons_[i])
            return false;
    }
    GetWindowRect(window_, &beside_);
    beside_ = RECT{x, y, x + width, y + height};
    layout();
    return true;
}

void FileViewer::place(int x, int y, int width, int height) {
    beside_ = RECT{x, y, x + width, y + height};
    if (!maximized_ && window_)
        MoveWindow(window_, x, y, width, height, TRUE);
}

void FileViewer::layout() {
    RECT r;
    GetClientRect(window_, &r);
    Units u = unitsOf(window_);
    int buttonsY = r.bottom - u.b - u.h / 2;
    MoveWindow(edit_, 0, 0, r.right, buttonsY - u.h / 2 > 0 ? buttonsY - u.h / 2 : 0, TRUE);
    for (int i = 0; i < 3; ++i)
        MoveWindow(buttons_[i], u.c + i * (5 * u.c + (r.right - 17 * u.c) / 2), buttonsY, 5 * u.c, u.b, TRUE);
}

void FileViewer::view(const std::string& path) {
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) {
        if (HWND title = mainChild(kIdTitleLine))
            SetWindowText(title, stringText(24));
        return;
    }
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    path_ = path;
    length_ = size > 0 ? static_cast<uint64_t>(size) : 0;
    // The caption is only for reading: the path itself keeps its case.
    SetWindowText(window_, lower(path).c_str());
    if (!page(0, false)) {
        MessageBox(app().main, stringText(34), path.c_str(), MB_OK);
        return;
    }
    if (maximized_) {
        for (HWND w : otherChildren(app().main, window_))
            ShowWindow(w, SW_HIDE);
    } else {
        showDetailsAndPanel(false);
    }
    ShowWindow(window_, SW_SHOW);
    BringWindowToTop(window_);
    repaintMain();
    EnableWindow(buttons_[0], FALSE);
    EnableWindow(buttons_[1], length_ > kViewerPage);
}

// Reads the page at offset. A full page ends after its last line break,
// so that only whole lines show; the last page shows whole. With
// skipFirstLine the page starts after its first line break.
bool FileViewer::page(uint64_t offset, bool skipFirstLine) {
    FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) {
        MessageBox(app().main, stringText(33), path_.c_str(), MB_OK);
        return false;
    }
    std::string buf(kViewerPage, '\0');
    size_t got = 0;
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0)
        got = std::fread(buf.data(), 1, buf.size(), f);
    std::fclose(f);
    if (got == 0)
        return false;
    buf.resize(got);
    if (skipFirstLine) {
        size_t nl = buf.find('\n');
        if (nl != std::string::npos && nl + 1 < buf.size()) {
            offset += nl + 1;
            buf.erase(0, nl + 1);
        }
    }
    bool rest = offset + buf.size() >= length_;
    if (!rest) {
        size_t cut = buf.find_last_of("\r\n");
        if (cut != std::string::npos) {
            if (buf[cut] == '\r' && cut + 1 < buf.size() && buf[cut + 1] == '\n')
                ++cut;
            buf.resize(cut + 1);
        }
    }
    offset_ = offset;
    shown_ = buf;
    SetWindowText(edit_, shown_.c_str());
    return true;
}

void FileViewer::forward() {
    if (offset_ + shown_.size() >= length_)
        return;
    // The next page starts with the page's last line, so that it shows
    // again at the top; a page of one line moves on past it, so that a
    // line longer than a page can never hold the viewer in place.
    size_t end = shown_.size();
    while (end > 0 && (shown_[end - 1] == '\n' || shown_[end - 1] == '\r'))
        --end;
    size_t lastLine = shown_.find_last_of('\n', end == 0 ? 0 : end - 1);
    size_t step = lastLine == std::string::npos ? shown_.size() : lastLine + 1;
    if (step == 0)
        step = shown_.size();
    if (!page(offset_ + step, false))
        return;
    EnableWindow(buttons_[1], offset_ + shown_.size() < length_);
    EnableWindow(buttons_[0], TRUE);
}

void FileViewer::back() {
    uint64_t offset = offset_ > kViewerPage ? offset_ - kViewerPage : 0;
    if (!page(offset, offset > 0))
        return;
    EnableWindow(buttons_[0], offset_ > 0);
    EnableWindow(buttons_[1], TRUE);
}

void FileViewer::done() {
    shown_.clear();
    shown_.shrink_to_fit();
    SetWindowText(edit_, "");
    ShowWindow(window_, SW_HIDE);
    if (app().databaseOpen || app().running) {
        if (maximized_) {
            for (HWND w : otherChildren(app().main, window_))
                ShowWindow(w, SW_SHOW);
        } else {
            showDetailsAndPanel(true);
        }
    }
    repaintMain();
}

void FileViewer::setMaximized(bool on) {
    HWND main = app().main;
    if (on == maximized_)
        return;
    maximized_ = on;
    if (on) {
        for (HWND w : otherChildren(main, window_))
            ShowWindow(w, SW_HIDE);
        STOPDB();
        RECT r;
        GetClientRect(main, &r);
        MoveWindow(window_, 0, 0, r.right, r.bottom, TRUE);
    } else {
        for (int id : {kIdTitleLine, kIdMessageLine, kIdStatusLine, kIdPass1Line, kIdTree})
            ShowWindow(mainChild(id), SW_SHOW);
        STARTDB();
        MoveWindow(window_, beside_.left, beside_.top, beside_.right - beside_.left, beside_.bottom - beside_.top,
                   TRUE);
    }
    repaintMain();
}

LRESULT FileViewer::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_SIZE:
        if (edit_)
            layout();
        return 0;
    case kMsgViewFile:
        view(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case WM_COMMAND:
        if (wParam == kBtnBack)
            back();
        else if (wParam == kBtnForward)
            forward();
        else if (wParam == kBtnDone)
            done();
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            setMaximized(true);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_RESTORE) {
            setMaximized(false);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            done();
            return 0;
        }
        break;
    case WM_DESTROY:
        SetWindowPtr(hwnd, 0, nullptr);
        window_ = 0;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace mibforge
