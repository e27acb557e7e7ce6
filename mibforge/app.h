// The MIB utility as a program: its globals, the ids of the main window's
// children and commands, and the entry points of its modules (main
// window, progress panel, file viewer, start-up and compile run).
#pragma once

#include "msgs.h"
#include "panel.h"
#include "pool.h"

#include <vista.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mibforge {

// Menu commands.
constexpr int kCmdOpen = 301;
constexpr int kCmdClose = 302;
constexpr int kCmdExit = 303;
constexpr int kCmdViewError = 304;
constexpr int kCmdViewHistory = 305;
constexpr int kCmdCut = 310;
constexpr int kCmdCopy = 311;
constexpr int kCmdPaste = 312;
constexpr int kCmdAddMib = 313;
constexpr int kCmdHelp = 320;
constexpr int kCmdAbout = 321;

// The panel's buttons.
constexpr int kBtnPrompt = 100;
constexpr int kBtnLog = 101;
constexpr int kBtnOk = 102;
constexpr int kBtnCancel = 103;
// The viewer's buttons.
constexpr int kBtnBack = 104;
constexpr int kBtnForward = 105;
constexpr int kBtnDone = 106;

// Children of the main window.
constexpr int kIdDetailsBox = 200;
constexpr int kIdNameField = 201; // then Identifier, Syntax, Access, Status
constexpr int kIdIdentifierField = 202;
constexpr int kIdSyntaxField = 203;
constexpr int kIdAccessField = 204;
constexpr int kIdStatusField = 205;
constexpr int kIdLabelFirst = 206; // five labels
constexpr int kIdTitleLine = 211;
constexpr int kIdMessageLine = 212;
constexpr int kIdStatusLine = 213;
constexpr int kIdPass1Line = 214;
constexpr int kIdTree = 220;
constexpr int kIdViewer = 221;
constexpr int kIdPanel = 222;
// Children of the panel.
constexpr int kIdAddedField = 1;
constexpr int kIdCurrentObjectField = 2;
constexpr int kIdCurrentLineField = 3;
constexpr int kIdTotalObjectsField = 4;
constexpr int kIdTotalLinesField = 5;
constexpr int kIdPercentText = 6;
// The viewer's edit.
constexpr int kIdViewerEdit = 1;

// Messages.
constexpr UINT kMsgStatusText = 1139;
constexpr UINT kMsgViewFile = 1140;

// The layout units of the system font.
struct Units {
    int c = 10; // average character width × 5/4
    int h = 16; // height plus external leading
    int b = 24; // button height, 6h/4
};
Units unitsOf(HWND hwnd);

// What the Open dialog is asked (the program's open-file dialog goes
// through a function tests can replace).
struct OpenRequest {
    std::vector<std::string> filters; // description, pattern, ...
    std::string file;
    std::string directory;
    std::string title;
    bool mustExist = false;
};
using OpenDialog = std::function<bool(HWND owner, const OpenRequest& request, std::string* chosen)>;
// An empty function puts back the common dialog.
void setOpenDialog(OpenDialog dialog);
bool runOpenDialog(HWND owner, const OpenRequest& request, std::string* chosen);

// A window whose messages an object handles: the object pointer lives in
// the window's first extra long, set from the creation parameter.
class WindowObject {
public:
    virtual ~WindowObject() = default;
    virtual LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};
LRESULT CALLBACK objectWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class ProgressPanel;
class FileViewer;

// The program's state.
struct App {
    HINSTANCE instance = 0;
    HWND main = 0;
    HACCEL accelerators = 0;
    int exitCode = 0;

    bool running = false;          // a compile or a Cut
    bool compileRequested = false;
    pool::Mark mark = pool::kNoMark;
    VistaTask task;                // the exclusive open of a compile

    bool databaseOpen = false;
    std::string directory;         // of the database
    std::string fileName;          // the dictionary's file name
    std::string path;              // directory and file name, as given
    std::string commandLineFile;
    std::string mibFile;           // the MIB file compiled last
    std::string mibDirectory;

    ProgressPanel* panel = nullptr;
    FileViewer* viewer = nullptr;
    std::unique_ptr<Messages> messages;
};
App& app();

// The database callback of every open: it does nothing.
void databaseCallback(int16_t status, int16_t operation, int16_t zero);

// ---- Main window (mainwnd.cpp) ----
bool registerMainClass(HINSTANCE instance);
HWND createMainWindow(HINSTANCE instance);
// Menu items of a run: grayed while it runs, enabled again after.
void enableRunMenus(bool enable);
void clearTextLines();
HWND mainChild(int id);
// Paints the main window and all its children again, after children were
// shown or hidden.
void repaintMain();

// ---- Progress panel and in-window message box (progress.cpp) ----
class ProgressPanel : public Panel {
public:
    // Creates the panel window and the four buttons; false on failure.
    bool create(HWND main, const RECT& area, const Units& u, int clientWidth, int clientHeight);
    void place(const RECT& area, const Units& u, int clientWidth, int clientHeight);
    // The panel window, and with withButtons its four buttons too.
    void show(bool visible, bool withButtons = true);
    void reset();
    HWND window() const { return window_; }

    int ask(const std::string& title, const std::string& text, int style) override;
    void refresh(int mode, const Progress& progress) override;
    void setStatus(const std::string& text) override;
    void setField(Field field, const std::string& text) override;
    void nodeFlags(uint16_t bits) override;
    void pump() override;

    void button(int id);
    bool waiting() const { return waiting_; }
    int barFilled() const { return barFilled_; }
    int barWidth() const { return barWidth_; }
    void paint(HWND hwnd);

private:
    void setButtons(int style);
    HWND window_ = 0;
    HWND buttons_[4] = {};
    bool waiting_ = false;
    bool answerReady_ = false;
    int answer_ = 0;
    uint32_t pass1Lines_ = 0;
    Progress last_;
    RECT bar_{};
    int barWidth_ = 0;
    int barFilled_ = 0;
};

// ---- File viewer (viewer.cpp) ----
constexpr size_t kViewerPage = 8192;
bool registerViewerClass(HINSTANCE instance);
class FileViewer : public WindowObject {
public:
    bool create(HWND main, int x, int y, int width, int height);
    void place(int x, int y, int width, int height);
    HWND window() const { return window_; }
    bool visible() const { return window_ && IsWindowVisible(window_); }
    const std::string& path() const { return path_; }
    uint64_t offset() const { return offset_; }
    void view(const std::string& path);
    void done();
    void forward();
    void back();
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool page(uint64_t offset, bool skipFirstLine);
    void layout();
    void setMaximized(bool on);
    HWND window_ = 0;
    HWND edit_ = 0;
    HWND buttons_[3] = {};
    std::string path_;
    uint64_t length_ = 0;
    uint64_t offset_ = 0;
    std::string shown_;
    bool maximized_ = false;
    RECT beside_{};
};

// ---- Start-up and compile run (winmain.cpp) ----
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
void compileSetup();
// 1, or 0 when the tree's reload of the database failed.
int compileFinish();
// Lets one waiting message through.
void messagePump();

} // namespace mibforge
