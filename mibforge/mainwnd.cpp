// The main window "Quillmark": the MIB tree on the left, the details of
// the selected node and the progress panel on the right, four text lines
// and the panel's buttons along the bottom; its menu opens or creates a
// database, compiles a MIB file into it, cuts a branch out of it and
// shows the error and history files.
#include "app.h"

#include "cut.h"
#include "dictionary.h"
#include "session.h"
#include "sprintb.h"

#include <handylib.h>
#include <oidtree.h>
#include <pollkit.h>
#include <profile.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace mibforge {
namespace {

// Serves as both the registered class name and the window title: createMainWindow passes it twice.
const char kClassName[] = "Quillmark";
const char kHelpFile[] = "oidgrove";
constexpr int kHelpTopic = 132;
// The rows depend on consecutive control ids, kIdLabelFirst + i and kIdNameField + i, and on a box
// height of h / 2 + 15 * h / 2, which is five rows of 3 * h / 2 plus a margin. Changing the count
// means changing that height in onCreate, placeChildren and opened.
constexpr int kDetailRows = 5;

const char* const kLabels[kDetailRows] = {"Name:", "Identifier:", "Syntax:", "Access:", "Status:"};
// Indexed by the wParam of OIDBOOK_SYNTAX; the bound 12 in handle must follow the number of
// entries here.
const char* const kSyntaxNames[] = {"None",         "NetworkAddress", "Integer",  "IPAddress",
                                    "Counter",      "Gauge",          "TimeTicks", "OctetString",
                                    "DisplayString", "Sequence",      "Aggregate", "ObjectID"};
const int kRunMenus[] = {kCmdOpen, kCmdClose, kCmdExit, kCmdCopy, kCmdCut, kCmdAddMib};
// Listed from top to bottom: placeChildren uses the index as the row number, with a fixed count of
// 4.
const int kTextLines[] = {kIdTitleLine, kIdMessageLine, kIdStatusLine, kIdPass1Line};

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The result has no trailing slash, so callers skip one character more to reach the file name. A
// name without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Reads at most 1023 characters; longer text is cut off by the buffer.
std::string fieldText(int id) {
    char buf[1024] = {};
    GetWindowText(mainChild(id), buf, sizeof buf);
    return buf;
}

// The default data directory: "DefaultDataPath" of the ini file that
// WIN.INI names, or of WIN.INI itself.
std::string defaultDataDirectory() { return oidbook::defaultDataPath(); }

class MainWindow : public WindowObject {
public:
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void onCreate(HWND hwnd);
    void command(int id, LPARAM lParam);
    void open(bool fromCommandLine);
    bool createDatabaseFile(const std::string& path);
    void opened();
    bool buildLayout();
    void placeChildren();
    void close();
    void view(const std::string& path);
    void cut();
    void addMib();
    bool sysCommand(WPARAM cmd);
    // UpdateWindow paints the field at once, so the text shows even when the caller goes on
    // working without returning to the message loop.
    void setFieldText(int id, const char* text) {
        HWND field = mainChild(id);
        SetWindowText(field, text);
        UpdateWindow(field);
    }
    void showDetails(bool show);

    HWND hwnd_ = 0;
    Units u_;
    // Stays true once the children exist. Closing a database merely hides them, so the next open
    // reuses them.
    bool layoutBuilt_ = false;
    bool panelBuilt_ = false;
    // The centred rectangle set in onCreate, in screen coordinates; SC_RESTORE moves the window
    // back to it after a maximize.
    RECT restored_{};
    bool maximized_ = false;
};

// Runs inside CreateWindow, before the caller has the handle. app().main is therefore stored here,
// because mainChild and the menu helpers look the window up through it.
void MainWindow::onCreate(HWND hwnd) {
    hwnd_ = hwnd;
    app().main = hwnd;
    u_ = unitsOf(hwnd);
    EnableMenuItem(GetMenu(hwnd), kCmdAddMib, MF_BYCOMMAND | MF_GRAYED);
    int width = 70 * u_.c;
    // With h = 16 and b = 24 this is 112 + 48 + 128 + 130 = 418 pixels; the 128 is the height of
    // the details box.
    int height = 7 * u_.h + 2 * u_.b + (u_.h / 2 + 15 * u_.h / 2) + ((3 * u_.h / 2) * 4 + 2 * u_.h + 2);
    // Clamped before centring, so x and y cannot become negative on a small screen.
    width = std::min(width, GetSystemMetrics(SM_CXSCREEN));
    height = std::min(height, GetSystemMetrics(SM_CYSCREEN));
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MoveWindow(hwnd, x, y, width, height, FALSE);
    GetWindowRect(hwnd, &restored_);
}

// The children are made when the first database is opened.
bool MainWindow::buildLayout() {
    // The controls get a dummy position and no WS_VISIBLE: placeChildren gives them their real
    // places and opened shows them. layoutBuilt_ is set after the last creation succeeded; on
    // false, opened destroys the window.
    HINSTANCE inst = app().instance;
    auto make = [&](const char* cls, const char* text, DWORD style, int id) {
        return CreateWindow(cls, text, WS_CHILD | style, 0, 0, 10, 10, hwnd_, static_cast<HMENU>(id), inst, nullptr);
    };
    if (!make("static", "", SS_BLACKFRAME, kIdDetailsBox))
        return false;
    for (int i = 0; i < kDetailRows; ++i) {
        if (!make("static", kLabels[i], SS_RIGHT, kIdLabelFirst + i) ||
            !make("edit", "", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, kIdNameField + i))
            return false;
    }
    for (int id : kTextLines)
        if (!make("edit", "", ES_READONLY | ES_AUTOHSCROLL, id))
            return false;
    RECT r;
    GetClientRect(hwnd_, &r);
    int W = r.right, H = r.bottom;
    // The tree is created at its final size, with the same formulas as in placeChildren. For W =
    // 800 and c = 10 it spans 10 to 410, and the viewer takes the 380 pixels from 410 on. Change
    // both places together.
    HWND tree = OIDBOOKNEWTREEWINDOW(hwnd_, inst, kIdTree, u_.c, u_.h, W / 2,
                                     H - 6 * u_.h - u_.b - u_.h / 2 - 7, "internet", u_.b);
    if (!tree) {
        STOPDB();
        return false;
    }
    app().viewer = new FileViewer;
    if (!app().viewer->create(hwnd_, u_.c + W / 2, u_.h, W - (u_.c + W / 2) - u_.c,
                              H - 6 * u_.h - u_.b - u_.h / 2 - 7))
        return false;
    layoutBuilt_ = true;
    placeChildren();
    return true;
}

void MainWindow::placeChildren() {
    RECT r;
    GetClientRect(hwnd_, &r);
    int W = r.right, H = r.bottom;
    const int c = u_.c, h = u_.h, b = u_.b;
    // For W = 800, c = 10 and h = 16 the box starts at x = 430 and is 350 wide and 128 high.
    int boxX = 3 * c + W / 2, boxY = h, boxW = W - boxX - 2 * c, boxH = h / 2 + 15 * h / 2;
    MoveWindow(mainChild(kIdDetailsBox), boxX, boxY, boxW, boxH, TRUE);
    for (int i = 0; i < kDetailRows; ++i) {
        // The row pitch is one and a half lines. With h = 16 the rows start at 24, 48, 72, 96 and
        // 120; the last edit field, 20 high, ends at 140, inside the box that ends at 144.
        int y = boxY + 3 * h * i / 2 + h / 2;
        // The label is h high beside a field of h + 4, so two pixels down centres it on the field.
        MoveWindow(mainChild(kIdLabelFirst + i), boxX + c / 2, y + 2, boxW / 3 - c / 2, h, TRUE);
        MoveWindow(mainChild(kIdNameField + i), boxX + boxW / 3 + c / 2, y, boxW - boxW / 3 - c, h + 4, TRUE);
    }
    // Leaves room for the text lines and buttons. With H = 480, h = 16 and b = 24 the height is
    // 345, so the tree ends at 361, seven pixels above the first text line at 368.
    int treeH = H - 6 * h - b - h / 2 - 7;
    MoveWindow(mainChild(kIdTree), c, h, W / 2, treeH, TRUE);
    if (app().viewer && !maximized_)
        app().viewer->place(c + W / 2, h, W - (c + W / 2) - c, treeH);
    for (int i = 0; i < 4; ++i)
        MoveWindow(mainChild(kTextLines[i]), 2 * c, H - 5 * h - b - h / 2 + i * h, W - 4 * c, h, TRUE);
    if (app().panel && panelBuilt_) {
        // The panel fills the space under the details box, here from y = 144 to 344 with the same
        // numbers. opened computes the same rectangle when it creates the panel.
        RECT area{W / 2 + c, h + boxH, W, H - b - 7 * h};
        app().panel->place(area, u_, W, H);
    }
}

void MainWindow::showDetails(bool show) {
    int cmd = show ? SW_SHOW : SW_HIDE;
    ShowWindow(mainChild(kIdDetailsBox), cmd);
    for (int i = 0; i < kDetailRows; ++i) {
        ShowWindow(mainChild(kIdLabelFirst + i), cmd);
        ShowWindow(mainChild(kIdNameField + i), cmd);
    }
}

// Gets a path from the command line or the dialog, offers to create the file if it is missing, and
// hands over to opened. The paths in App change after the last point where the user can back out,
// so a cancelled open leaves them as they were.
void MainWindow::open(bool fromCommandLine) {
    App& a = app();
    EnableMenuItem(GetMenu(hwnd_), kCmdAddMib, MF_BYCOMMAND | MF_GRAYED);
    std::string dataDir = defaultDataDirectory();
    std::string path;
    if (fromCommandLine) {
        path = a.commandLineFile;
        // A bare name is looked up in the data directory: "my.dbd" becomes "/data/my.dbd" when
        // that directory is "/data". A name with a slash, such as "./my.dbd", is taken as it is.
        if (path.find('/') == std::string::npos && !dataDir.empty())
            path = dataDir + (dataDir.back() == '/' ? "" : "/") + path;
    } else {
        OpenRequest request;
        request.filters = {"MIB Database", "*.DBD"};
        request.file = "DBMIB.DBD";
        request.directory = dataDir;
        request.title = "Open Database";
        if (!runOpenDialog(hwnd_, request, &path))
            return;
    }
    if (path.empty())
        return;
    if (!fileExists(path)) {
        if (MessageBox(hwnd_, sprintb(stringText(27), path.c_str()).c_str(), "", MB_YESNO) != IDYES)
            return;
        if (!createDatabaseFile(path))
            return;
    }
    // Kept as given: on a case-sensitive file system a lower-cased path
    // names another file.
    a.path = path;
    // "/data/net/x.dbd" splits into "/data/net" and "x.dbd"; cut passes the two parts separately
    // to OIDBOOKOPENDB.
    a.directory = directoryOf(path);
    a.fileName = path.substr(a.directory.empty() ? 0 : a.directory.size() + 1);
    opened();
}

bool MainWindow::createDatabaseFile(const std::string& path) {
    int code = 0;
    if (!writeDictionary(path, &code)) {
        // writeDictionary removes a partial file, so the next Open does
        // not take a broken dictionary for a database.
        bool created = code == ENOSPC || code == EIO;
        // Text 28 covers a full disk or an I/O error, which can strike after the file was created;
        // other codes get text 29.
        MessageBox(hwnd_, sprintb(stringText(created ? 28 : 29), code, path.c_str()).c_str(), "",
                   MB_OK | MB_ICONHAND);
        return false;
    }
    VistaTask task;
    std::string dir = directoryOf(path);
    std::string file = path.substr(dir.empty() ? 0 : dir.size() + 1);
    // A new dictionary must open once before it counts as a database. If it does not, the file is
    // unlinked, since open would otherwise find it next time and skip the creation.
    if (OIDBOOKOPENDB(dir.c_str(), file.c_str(), "MibForge", "s", 1, &task) != 0) {
        MessageBox(hwnd_, path.c_str(), stringText(11), MB_OK | MB_ICONHAND);
        ::unlink(path.c_str());
        return false;
    }
    OIDBOOKCLOSEDB(&task);
    return true;
}

// Brings the window into its open state. The first call builds the children and the panel; later
// calls reload the tree and reset the panel. Open is grayed while a database is open, so close
// must come before another open.
void MainWindow::opened() {
    App& a = app();
    HMENU menu = GetMenu(hwnd_);
    EnableMenuItem(menu, kCmdOpen, MF_BYCOMMAND | MF_GRAYED);
    for (int id : {kCmdAddMib, kCmdClose, kCmdCut})
        EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_ENABLED);
    HWND tree = 0;
    if (!layoutBuilt_) {
        if (!buildLayout()) {
            // Set before DestroyWindow, which sends WM_DESTROY before it returns; that handler
            // passes exitCode to PostQuitMessage.
            a.exitCode = 1;
            DestroyWindow(hwnd_);
            return;
        }
        tree = mainChild(kIdTree);
    } else {
        tree = mainChild(kIdTree);
        SendMessage(tree, OIDBOOK_RELOAD, 0, 0);
    }
    a.databaseOpen = true;
    showDetails(true);
    for (int id : kTextLines)
        ShowWindow(mainChild(id), SW_SHOW);
    ShowWindow(tree, SW_SHOW);
    STARTDB();
    SendMessage(tree, OIDBOOK_SETPATH, 0, reinterpret_cast<LPARAM>(a.path.c_str()));
    SendMessage(tree, OIDBOOK_SETCALLBACK, 0, reinterpret_cast<LPARAM>(&databaseCallback));
    if (!panelBuilt_) {
        RECT r;
        GetClientRect(hwnd_, &r);
        int boxH = u_.h / 2 + 15 * u_.h / 2;
        RECT area{r.right / 2 + u_.c, u_.h + boxH, r.right, r.bottom - u_.b - 7 * u_.h};
        if (!a.panel->create(hwnd_, area, u_, r.right, r.bottom)) {
            a.exitCode = 1;
            DestroyWindow(hwnd_);
            return;
        }
        panelBuilt_ = true;
    } else {
        a.panel->reset();
    }
    a.panel->show(true);
    a.messages->setDatabase(a.path);
    a.messages->deleteErrorFile();
    a.messages->historyBanner(a.path, readIntlSettings(), hubclock::localNow());
}

// The counterpart of opened: STOPDB answers its STARTDB, and the controls are hidden rather than
// destroyed so that the next open finds them.
void MainWindow::close() {
    App& a = app();
    if (a.viewer && a.viewer->visible())
        a.viewer->done();
    if (a.viewer && a.viewer->window())
        ShowWindow(a.viewer->window(), SW_HIDE);
    showDetails(false);
    for (int id : kTextLines)
        ShowWindow(mainChild(id), SW_HIDE);
    ShowWindow(mainChild(kIdTree), SW_HIDE);
    STOPDB();
    a.panel->show(false);
    a.databaseOpen = false;
    HMENU menu = GetMenu(hwnd_);
    for (int id : {kCmdAddMib, kCmdClose, kCmdCopy, kCmdCut})
        EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, kCmdOpen, MF_BYCOMMAND | MF_ENABLED);
}

void MainWindow::view(const std::string& path) {
    FileViewer* v = app().viewer;
    if (!v) {
        // Nothing was ever opened: there is no file to show.
        setFieldText(kIdTitleLine, stringText(24));
        return;
    }
    // Works as a toggle: asking for the file already on show closes the viewer, while another file
    // replaces it.
    if (v->visible()) {
        bool same = v->path() == path;
        v->done();
        if (same)
            return;
    }
    // SendMessage returns after the viewer has handled the message, so the path's characters stay
    // valid throughout the call.
    SendMessage(v->window(), kMsgViewFile, 0, reinterpret_cast<LPARAM>(path.c_str()));
}

// Cuts the branch whose identifier stands in the details field. After the user confirms, it opens
// its own database task, deletes the subtree, moves the tree to a neighbouring node and undoes the
// run state. Past the point where running is set there is no early return, so the menus, the flag
// and the tree's run messages stay paired.
void MainWindow::cut() {
    App& a = app();
    std::string idText = fieldText(kIdIdentifierField);
    int32_t oid[oidbook::kOidLongs];
    // An empty field, or text that does not convert, gives a count of 0 or less and ends the
    // command without a message.
    int count = idText.empty() ? 0 : OIDBOOKTEXTTOOID(idText.c_str(), oid);
    if (count <= 0)
        return;
    std::string text = idText + " = " + fieldText(kIdNameField);
    if (text.size() > 1023)
        text.resize(1023);
    if (a.messages->panelMessage(text, stringText(19), kLabelRef, 19, kStyleQuestion) != kAnswerOk)
        return;
    // Messages are still handled while the panel waits for the answer, so the window may be gone
    // by now.
    if (!IsWindow(hwnd_))
        return;
    VistaTask task;
    if (OIDBOOKOPENDB(a.directory.c_str(), a.fileName.c_str(), "MibForge", "x", 0, &task) != 0) {
        a.messages->panelMessage(a.path, stringText(11), kLabelRef, 11, kStyleOk);
        return;
    }
    OIDBOOKSETCALLBACK(&databaseCallback, &task);
    enableRunMenus(false);
    // Makes command, sysCommand and WM_CLOSE refuse to start other work or close the window during
    // the cut.
    a.running = true;
    a.messages->startCompile(); // clears the cancel flag
    HWND tree = mainChild(kIdTree);
    SendMessage(tree, OIDBOOK_RUNBEGINS, 0, 0);

    std::vector<uint32_t> arcs;
    for (int i = 1; i <= count; ++i)
        arcs.push_back(static_cast<uint32_t>(oid[i]));
    bool fatal = false;
    if (deleteSubtree(&task, a.messages.get(), arcs, a.path)) {
        a.messages->history(std::string(stringText(26)) + idText + "\n");
        // Show the node before the cut one, or its parent.
        if (arcs.back() <= 2 || arcs.size() == 1)
            arcs.pop_back();
        else
            --arcs.back();
        int32_t next[oidbook::kOidLongs] = {};
        next[0] = static_cast<int32_t>(arcs.size());
        for (size_t i = 0; i < arcs.size(); ++i)
            next[i + 1] = static_cast<int32_t>(arcs[i]);
        char nextText[oidbook::kMaxText + 1];
        int16_t len = OIDBOOKOIDTOTEXT(nextText, next);
        // The upper bound matches rest, which holds 191 characters and the terminating null.
        if (len >= 1 && len <= 191) {
            char name[64], rest[192];
            // If no name is found, the tree goes to "internet", the name it was also created with.
            if (!OIDBOOKTEXTTONAME(nextText, name, rest))
                std::strcpy(name, "internet");
            if (!SendMessage(tree, OIDBOOK_RELOAD, 0, 0)) {
                // Just noted here: the task must still be closed and the run state undone before
                // the window is destroyed at the end.
                fatal = true;
            } else {
                ShowWindow(tree, SW_SHOW);
                SendMessage(tree, OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>(name));
            }
        }
    } else {
        clearTextLines();
        a.messages->panelMessage(idText, stringText(25), kLabelRef, 25, kStyleOk);
        a.messages->history(std::string(stringText(25)) + idText + "\n");
    }
    OIDBOOKCLOSEDB(&task);
    enableRunMenus(true);
    if (!a.directory.empty() || !a.path.empty()) {
        std::string log = (a.directory.empty() ? std::string() : a.directory + "/") + "MIBFORGE.LOG";
        ::unlink(log.c_str());
    }
    clearTextLines();
    a.running = false;
    // Clears the cancel flag again, so a Cancel pressed during the cut does not carry over into
    // the next run.
    a.messages->startCompile();
    SendMessage(tree, OIDBOOK_RUNENDS, 0, 0);
    if (fatal) {
        // The tree can no longer read the database.
        a.exitCode = 1;
        DestroyWindow(hwnd_);
    }
}

void MainWindow::addMib() {
    App& a = app();
    OpenRequest request;
    // The last MIB by its name: the dialog lists the files of its folder
    // that match the filter, and a whole path matches none of them.
    std::string lastName = a.mibFile.substr(a.mibFile.find_last_of('/') + 1);
    // Filters are pairs of a label and a pattern. After "/mibs/RFC1213.MIB" the first pair is
    // "Last MIB" with "RFC1213.MIB". For a name without a slash, npos + 1 wraps to 0 and the whole
    // name is used.
    if (!a.mibFile.empty())
        request.filters = {"Last MIB", lastName};
    request.filters.push_back("MIB Definition");
    request.filters.push_back("*.MIB;*.TXT");
    request.file = a.mibFile.empty() ? "*.MIB;*.TXT" : lastName;
    request.directory = a.mibDirectory;
    request.title = "Open MIB for Compiling";
    request.mustExist = true;
    std::string chosen;
    if (!runOpenDialog(hwnd_, request, &chosen) || chosen.empty())
        return;
    // Stored after a real choice, so cancelling keeps the previous MIB, and before compileSetup,
    // which receives no argument.
    a.mibFile = chosen;
    a.mibDirectory = directoryOf(chosen);
    compileSetup();
}

// Answers true when the system command was refused.
bool MainWindow::sysCommand(WPARAM wParam) {
    App& a = app();
    // The system uses the low four bits of wParam itself. Dragging the caption sends 0xF012, for
    // example, which must be masked to 0xF010 to equal SC_MOVE.
    UINT cmd = wParam & 0xFFF0;
    bool sizing = cmd == SC_SIZE || cmd == SC_MOVE || cmd == SC_MINIMIZE || cmd == SC_MAXIMIZE || cmd == SC_RESTORE;
    // A Cut changes the tree as much as a compile's store does, so
    // resizing is refused for both.
    if (sizing && a.running) {
        setFieldText(kIdTitleLine, stringText(22));
        return true;
    }
    if (cmd == SC_CLOSE && (a.running || (a.panel && a.panel->waiting()))) {
        setFieldText(kIdTitleLine, stringText(23));
        return true;
    }
    // Maximizing is done by hand, leaving two caption heights free: a 600-line screen with a
    // 20-pixel caption gives 560. maximized_ is set before placeChildren, which reads it.
    // Returning true here means handled, and keeps DefWindowProc from maximizing as well.
    if (cmd == SC_MAXIMIZE) {
        int width = GetSystemMetrics(SM_CXSCREEN);
        int height = GetSystemMetrics(SM_CYSCREEN) - 2 * GetSystemMetrics(SM_CYCAPTION);
        maximized_ = true;
        MoveWindow(hwnd_, 0, 0, width, height, TRUE);
        if (layoutBuilt_)
            placeChildren();
        return true;
    }
    // Without the flag the restore is left to DefWindowProc, as when the window comes back from an
    // icon.
    if (cmd == SC_RESTORE && maximized_) {
        maximized_ = false;
        MoveWindow(hwnd_, restored_.left, restored_.top, restored_.right - restored_.left,
                   restored_.bottom - restored_.top, TRUE);
        if (layoutBuilt_)
            placeChildren();
        return true;
    }
    return false;
}

void MainWindow::command(int id, LPARAM lParam) {
    App& a = app();
    // Panel buttons are handled before the busy check below, because they must still work while
    // the panel waits or a run goes on.
    if (id >= kBtnPrompt && id <= kBtnCancel) {
        if (a.panel)
            a.panel->button(id);
        return;
    }
    // While the panel waits for an answer, or a run goes on, nothing else
    // starts: its menus are grayed, and accelerators do not look at that.
    if ((a.panel && a.panel->waiting()) || a.running) {
        if (id == kCmdExit)
            setFieldText(kIdTitleLine, stringText(23));
        return;
    }
    switch (id) {
    case kCmdOpen:
        // An lParam of 1 asks for the command-line file; a menu choice carries 0 and brings up the
        // dialog.
        open(lParam == 1);
        break;
    case kCmdClose:
        close();
        break;
    case kCmdExit:
        DestroyWindow(hwnd_);
        break;
    case kCmdViewError:
        view(a.messages->errPath());
        break;
    case kCmdViewHistory:
        view(a.messages->hisPath());
        break;
    case kCmdCut:
        cut();
        break;
    case kCmdAddMib:
        addMib();
        break;
    case kCmdHelp:
        HANDYSHOWHELP(hwnd_, kHelpTopic, kHelpFile);
        break;
    case kCmdAbout:
        DialogBox(a.instance, "AboutBox", hwnd_, [](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
            if (msg == WM_INITDIALOG)
                return TRUE;
            // IDCANCEL also arrives when the user presses Esc, so the box closes that way too.
            if (msg == WM_COMMAND && (wParam == 101 || wParam == IDCANCEL)) {
                EndDialog(dlg, 1);
                return TRUE;
            }
            return FALSE;
        });
        break;
    }
}

LRESULT MainWindow::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    App& a = app();
    switch (msg) {
    case WM_CREATE:
        onCreate(hwnd);
        return 0;
    case WM_COMMAND:
        command(wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        if (sysCommand(wParam))
            return 0;
        break;
    case WM_CLOSE:
        // Repeats the check made for SC_CLOSE, since WM_CLOSE can also be sent directly without a
        // system command.
        if (a.running || (a.panel && a.panel->waiting())) {
            setFieldText(kIdTitleLine, stringText(23));
            return 0;
        }
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        HANDYCLOSEHELP(hwnd, kHelpFile);
        if (HWND tree = mainChild(kIdTree))
            SendMessage(tree, WM_DESTROY, 0, 0);
        PostQuitMessage(a.exitCode);
        // Cleared last, because mainChild needs it to find the tree above. From here on mainChild
        // answers 0.
        a.main = 0;
        return 0;
    case OIDBOOK_NAME:
        setFieldText(kIdNameField, lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case OIDBOOK_IDENTIFIER: {
        // Zeroed, so a null lParam empties the field.
        char text[oidbook::kMaxText + 1] = {};
        if (lParam)
            OIDBOOKOIDTOTEXT(text, reinterpret_cast<const int32_t*>(lParam));
        setFieldText(kIdIdentifierField, text);
        // The tree can report a node during a run too; without the test on running that would
        // enable Cut again in the middle of it.
        EnableMenuItem(GetMenu(hwnd), kCmdCut, MF_BYCOMMAND | (a.running ? MF_GRAYED : MF_ENABLED));
        return 0;
    }
    case OIDBOOK_FLAGS:
        a.panel->nodeFlags(static_cast<uint16_t>(lParam));
        return 0;
    case OIDBOOK_SYNTAX:
        setFieldText(kIdSyntaxField, wParam < 12 ? kSyntaxNames[wParam] : "UNKNOWN");
        return 0;
    case kMsgStatusText:
        setFieldText(wParam == 0 ? kIdTitleLine : kIdMessageLine, lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// Does nothing; it is the callback given to both the tree and the database task of a cut.
void databaseCallback(int16_t, int16_t, int16_t) {}

// Routes messages to the WindowObject passed as the creation parameter. The pointer is stored at
// WM_CREATE; messages that come earlier, such as WM_NCCREATE, find none and get the default
// handling.
LRESULT CALLBACK objectWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* object = static_cast<WindowObject*>(GetWindowPtr(hwnd, 0));
    if (!object && msg == WM_CREATE) {
        object = static_cast<WindowObject*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        SetWindowPtr(hwnd, 0, object);
    }
    if (!object)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    return object->handle(hwnd, msg, wParam, lParam);
}

// Derives the layout units from the window's font: an average width of 8 and a line height of 16
// give c = 10, h = 16 and b = 24. Without a device context or metrics, u is returned as
// initialized.
Units unitsOf(HWND hwnd) {
    Units u;
    HDC dc = GetDC(hwnd);
    TEXTMETRIC tm{};
    if (dc && GetTextMetrics(dc, &tm)) {
        u.c = tm.tmAveCharWidth * 5 / 4;
        u.h = tm.tmHeight + tm.tmExternalLeading;
        u.b = 6 * u.h / 4;
    }
    if (dc)
        ReleaseDC(hwnd, dc);
    return u;
}

bool registerMainClass(HINSTANCE instance) {
    WNDCLASS wc{};
    // A second run in one process finds the class still registered.
    if (GetClassInfo(instance, kClassName, &wc))
        return true;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = objectWindowProc;
    // Extra window space for the object pointer, which objectWindowProc keeps at offset 0.
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "MibForge");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = "MibMenu";
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}

HWND createMainWindow(HINSTANCE instance) {
    static MainWindow window;
    // The object is static so that it outlives the window, and it is reset here because a second
    // run in one process would otherwise start with layoutBuilt_ and panelBuilt_ still set.
    window = MainWindow();
    return CreateWindow(kClassName, kClassName, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                        CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, 0, 0, instance, &window);
}

void enableRunMenus(bool enable) {
    HWND main = app().main;
    HMENU menu = GetMenu(main);
    if (!enable) {
        for (int id : kRunMenus)
            EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(GetSystemMenu(main, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        return;
    }
    // Shorter than kRunMenus: Open stays gray because a database is still open after a run.
    for (int id : {kCmdAddMib, kCmdCut, kCmdClose, kCmdExit})
        EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_ENABLED);
    // Passing TRUE restores the default system menu, which undoes the graying of Close.
    GetSystemMenu(main, TRUE);
}

void clearTextLines() {
    // The lines do not exist before the first database is opened, so missing ones are skipped.
    for (int id : kTextLines)
        if (HWND line = mainChild(id))
            SetWindowText(line, "");
}

void repaintMain() {
    if (app().main)
        RedrawWindow(app().main, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Gives 0 before the main window is created and after it is destroyed, as well as for a child not
// yet made.
HWND mainChild(int id) { return app().main ? GetDlgItem(app().main, id) : 0; }

} // namespace mibforge
