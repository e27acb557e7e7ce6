// Start-up, the message loop and the compile run. A compile is not run
// by the Add Mib command itself: the command sets it up and raises the
// request flag, and the loop runs the whole compile before it dispatches
// the next message, letting waiting messages through at every parser
// step and stored record.
#include "app.h"

#include "mibc.h"

#include <oidtree.h>
#include <pollkit.h>

#include <cstdio>
#include <cstdlib>

#if __has_include(<commdlg.h>)
#include <commdlg.h>
#define MIBFORGE_HAS_COMMDLG 1
#endif

namespace mibforge {
namespace {

// Holds the replacement dialog set through setOpenDialog(). While it is empty, runOpenDialog()
// uses the common dialog instead.
OpenDialog& openDialog() {
    static OpenDialog dialog;
    return dialog;
}

void debugText(const char* text) {
    if (std::getenv("MIBIMPORTDEBUG"))
        std::fputs(text, stderr);
}

// Returns false both when the user cancels and when the dialog cannot be shown; *chosen is written
// only on success.
bool commonOpenDialog(HWND owner, const OpenRequest& request, std::string* chosen) {
#ifdef MIBFORGE_HAS_COMMDLG
    // The filter is a list of NUL-terminated strings closed by one more NUL: the parts "MIB" and
    // "*.mib" become "MIB\0*.mib\0\0". Formatting it as an ordinary C string would cut it after
    // the first part.
    std::string filter;
    for (const auto& part : request.filters) {
        filter += part;
        filter += '\0';
    }
    filter += '\0';
    // Serves both ways: it carries the suggested name in and the chosen path out. A suggestion
    // longer than 511 characters is cut.
    char file[512] = {};
    std::snprintf(file, sizeof file, "%s", request.file.c_str());
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = request.directory.empty() ? nullptr : request.directory.c_str();
    ofn.lpstrTitle = request.title.c_str();
    ofn.Flags = OFN_HIDEREADONLY | (request.mustExist ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : 0);
    if (!GetOpenFileName(&ofn))
        return false;
    *chosen = file;
    return true;
#else
    (void)owner, (void)request, (void)chosen;
    return false;
#endif
}

// Takes the compile's pool mark back and the window's menus with it.
void endSetupFailed() {
    App& a = app();
    pool::release(a.mark);
    a.mark = pool::kNoMark;
}

} // namespace

namespace {
// Created on first use, so app() works even before WinMain runs. WinMain then replaces the object,
// so a reference obtained from app() earlier must not be kept.
std::unique_ptr<App>& current() {
    static std::unique_ptr<App> a = std::make_unique<App>();
    return a;
}
} // namespace

App& app() { return *current(); }

void setOpenDialog(OpenDialog dialog) { openDialog() = std::move(dialog); }

bool runOpenDialog(HWND owner, const OpenRequest& request, std::string* chosen) {
    if (openDialog())
        return openDialog()(owner, request, chosen);
    return commonOpenDialog(owner, request, chosen);
}

// Takes at most one message and returns at once if none is waiting, so a running compile is not
// blocked. Accelerators are not applied here, unlike in the main loop.
void messagePump() {
    MSG msg;
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        return;
    // PeekMessage has removed the quit message from the queue. Posting it again lets GetMessage in
    // WinMain see it and end the loop with the same exit code.
    if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

// Takes the pool mark first, so that whatever the compile allocates can be given back in one step.
// The request flag goes up only after the database has opened.
void compileSetup() {
    App& a = app();
    a.mark = pool::mark();
    a.messages->startCompile();
    a.panel->reset();
    if (OIDBOOKOPENDB(a.directory.c_str(), a.fileName.c_str(), "MibForge", "x", 0, &a.task) != 0) {
        // A mark left held here would be lost for good.
        endSetupFailed();
        a.messages->panelMessage(a.path, stringText(11), kLabelRef, 11, kStyleOk);
        return;
    }
    OIDBOOKSETCALLBACK(&databaseCallback, &a.task);
    DrawMenuBar(a.main);
    enableRunMenus(false);
    a.compileRequested = true;
    if (a.viewer && a.viewer->visible())
        a.viewer->done();
    // The loop runs the compile before the next message: make sure one comes.
    PostMessage(a.main, WM_NULL, 0, 0);
}

// Ends a compile: closes the database, gives back the pool and has the tree reload. Returns 0 if
// the reload fails, which compileRun() treats as fatal.
int compileFinish() {
    App& a = app();
    OIDBOOKCLOSEDB(&a.task);
    a.running = false;
    a.messages->progress().storing = false;
    HWND tree = mainChild(kIdTree);
    SendMessage(tree, OIDBOOK_RUNENDS, 0, 0);
    pool::release(a.mark);
    a.mark = pool::kNoMark;
    enableRunMenus(true);
    char name[128] = {};
    // Read before the reload so that the same name can be shown again in the reloaded tree; an
    // empty field skips that step.
    GetWindowText(mainChild(kIdNameField), name, sizeof name);
    if (!SendMessage(tree, OIDBOOK_RELOAD, 0, 0))
        return 0;
    ShowWindow(tree, SW_SHOW);
    if (name[0])
        SendMessage(tree, OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>(name));
    clearTextLines();
    return 1;
}

namespace {

void compileRun() {
    App& a = app();
    // Cleared first, so the next pass of the loop does not start the same compile again.
    a.compileRequested = false;
    a.running = true;
    debugText("\t\t\tSUBTRACTED IN MESSAGELOOP. \r\n");
    SendMessage(mainChild(kIdTree), OIDBOOK_RUNBEGINS, 0, 0);
    {
        // The inner block destroys the Compiler before compileFinish() closes the database task it
        // points to and releases the pool.
        Compiler compiler(a.messages.get(), &a.task);
        compiler.compileFile(a.mibFile);
    }
    debugText("\t\t\tADDED IN MESSAGELOOP. \r\n");
    if (!compileFinish()) {
        a.messages->panelMessage(stringText(21), stringText(20), kLabelRef, 20, kStyleOk);
        a.exitCode = 1;
        if (a.main)
            DestroyWindow(a.main);
    }
}

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    current() = std::make_unique<App>();
    App& a = app();
    DWORD flags = GetWinFlags();
    if (!(flags & (WF_ENHANCED | WF_STANDARD))) {
        MessageBox(0, "Requires 'Standard Mode' or '386 Enhanced Mode'", "Warning", MB_OK | MB_ICONSTOP);
        return 1;
    }
    a.instance = instance;
    if (!pool::create((flags & WF_ENHANCED) != 0))
        return 1;
    pool::lockAll();
    // Window classes are registered by the first instance only; a later one finds previous set and
    // reuses them.
    if (!previous) {
        if (!registerMainClass(instance)) {
            pool::destroy();
            return 1;
        }
        registerViewerClass(instance);
    }
    ProgressPanel panel;
    // The panel is a local of WinMain while App lives in static storage, so a.messages and a.panel
    // have to be cleared before this function returns.
    a.panel = &panel;
    a.messages = std::make_unique<Messages>(&panel);
    setMessageInstance(0);
    HWND main = createMainWindow(instance);
    if (!main) {
        a.messages.reset();
        pool::destroy();
        return 1;
    }
    a.accelerators = LoadAccelerators(instance, "AccMibRec");
    ShowWindow(main, show);
    UpdateWindow(main);
    if (commandLine && *commandLine) {
        a.commandLineFile = commandLine;
        // Posted rather than sent, so the file is opened from the message loop, once start-up is
        // complete.
        PostMessage(main, WM_COMMAND, kCmdOpen, 1);
    }

    // No database is known yet, so there is no error file to delete.
    a.messages->deleteErrorFile();
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        // The pool stays locked through the compile and the dispatch, and is unlocked before
        // GetMessage can wait again.
        pool::lockAll();
        if (a.compileRequested)
            compileRun();
        if (!a.main || !TranslateAccelerator(a.main, a.accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        pool::unlockAll();
    }
    if (a.main)
        DestroyWindow(a.main);
    a.messages.reset();
    delete a.viewer;
    a.viewer = nullptr;
    a.panel = nullptr;
    pool::destroy();
    STOPDB();
    if (a.accelerators)
        DestroyAcceleratorTable(a.accelerators);
    return static_cast<int>(msg.wParam);
}

} // namespace mibforge
