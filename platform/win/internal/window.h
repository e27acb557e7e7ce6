// The records behind window classes and windows, shared by the pieces of
// the window layer (windows, messages, painting, controls, dialogs).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "handle_table.h"
#include "wintypes.h"
#include "winwnd.h"

namespace hubwin::internal {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;  // a brush handle, or a system colour index + 1
    std::string menuName;   // empty when none
    WORD menuOrdinal = 0;   // nonzero when the class menu is named by number
    ATOM atom = 0;
    std::vector<uint8_t> classExtra;
    int windows = 0;        // live windows of the class
};

// Whatever a piece of the layer keeps per window beyond this record (a
// control's state, a dialog's state) derives from this and is freed with
// the window.
struct WindowExtension {
    virtual ~WindowExtension() = default;
};

struct Window {
    HWND hwnd = 0;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HWND parent = 0;    // for WS_CHILD windows
    HWND owner = 0;     // for top-level windows
    WORD id = 0;        // a child's id
    HMENU menu = 0;     // a top-level window's menu bar
    HINSTANCE instance = 0;
    RECT rect{};        // window rectangle: screen for top-level, parent client for children
    RECT restoreRect{}; // the rectangle before a maximize
    std::vector<uint8_t> extra;
    struct PtrSlot {
        uint32_t token = 0;
        void* pointer = nullptr;
    };
    std::map<int, PtrSlot> ptrSlots;
    std::vector<HWND> children;  // top of the z-order first
    std::vector<HWND> hiddenWithOwner;  // pop-ups hidden when this window was minimized
    bool created = false;        // WM_CREATE has been answered
    bool destroying = false;
    bool sizeSent = false;

    // For painting: the area still to be painted (in client coordinates),
    // whether it must be erased first, and the font given by WM_SETFONT.
    RECT update{};
    bool updatePending = false;
    bool eraseNeeded = false;
    HFONT font = 0;

    std::unique_ptr<WindowExtension> extension;
};

// The live window of a handle, or null for 0, a stale or a foreign handle.
Window* findWindow(HWND hwnd);
std::shared_ptr<Window> shareWindow(HWND hwnd);
// Every live window, top-level windows in z-order (top first).
std::vector<HWND> allWindows();
std::vector<HWND> topLevelWindows();

// The class a name reaches from an instance: the instance's own classes,
// then global ones (names compared without case).
std::shared_ptr<WindowClass> findClass(LPCSTR name, HINSTANCE instance);
// The names of the classes registered with an instance.
std::vector<std::string> classNamesOf(HINSTANCE instance);

// Widths of the frame around a window's client area, from its styles.
RECT frameInsets(DWORD style, DWORD exStyle, bool hasMenu);
// The client rectangle in the coordinates of the window rectangle's space.
RECT clientRectInParent(const Window& w);

void setScreenSize(int width, int height);

// The window a mouse message at this screen point goes to: the capture
// window while one captures the mouse (whatever lies under the point),
// else the deepest visible window under it; 0 when that window is
// disabled. *client gets the point in the target's client coordinates.
HWND mouseTarget(POINT screen, POINT* client);

// The procedure call nesting of the process: every call of a window
// procedure through SendMessage, DispatchMessage or CallWindowProc.
int callDepth();

// Tears everything down: windows (with their messages), classes not
// registered by a loaded module's instance, timers, the queue. For tests.
void destroyAllWindows();

}  // namespace hubwin::internal
