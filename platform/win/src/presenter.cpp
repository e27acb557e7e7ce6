// The X11 presenter: every shown top-level window becomes an X window at
// the same screen place (override-redirect: the frames are our own),
// showing the window's image; X pointer and key events become the layer's
// input. The display's socket is watched by the message loop, so events
// arrive while any loop (a modal one too) waits.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "hubwin.h"
#include "clock.h"
#include "internal/hooks.h"
#include "internal/loop.h"
#include "internal/menu_internal.h"
#include "internal/paint_internal.h"
#include "internal/window.h"
#include "windows.h"
#include "winpresent.h"

namespace hubwin::internal {
namespace {

// Carries the layer's windows to an X server and its events back. Listener callbacks from painting
// create, move, stack and fill one X window for each top-level window, and the event handler finds
// the way back through maps keyed by X id. Both directions share a single Presenter, whose null
// display means that nothing is running and makes the callbacks do nothing. Pixels go out as the
// changed rectangles painting collected, or as the whole image when a window is mapped or
// restored. A display must be started before the clipboard link works, and stopping it clears the
// maps before the connection closes.
struct Shown {
    ::Window xwin = 0;
    // Screen rectangle last given to X; place() compares against it, so an unmoved window costs no
    // request.
    RECT rect{};
    // Follows the layer's visibility, not X's: it stays true while the window is iconic, although
    // its X window is unmapped then.
    bool mapped = false;
    ::Window icon = 0;  // the tile a minimized window shows at the screen's foot
    bool iconic = false;
};

// Connection state for the whole process. An entry in `windows` has its reverse in `byX`, and in
// `byIcon` once it has a tile, so whoever removes one must remove the others.
struct Presenter {
    Display* display = nullptr;
    // Handle from watchFd; 0 means no watch is registered.
    int watch = 0;
    GC gc = nullptr;
    std::map<HWND, Shown> windows;
    std::map<::Window, HWND> byX;
    std::map<::Window, HWND> byIcon;
    // Set at the first attempt to open $DISPLAY automatically and not cleared by stopPresenter, so
    // a failed open is not repeated for later windows.
    bool autoTried = false;
    std::vector<::Window> stacked;  // the X order last given, top first
    // The CLIPBOARD selection: what we own, and a paste under way.
    ::Window clipOwner = 0;
    std::string clipText;
    Atom clipboard = 0, utf8 = 0, targets = 0, property = 0;
    // pasteWaiting is true while fetchClipboard waits, pasteDone once an answer, even a refusal,
    // has come in.
    bool pasteWaiting = false, pasteDone = false;
    std::string pasted;
    uint64_t bytesSent = 0;  // image bytes handed to the X server
};

// Built on first use, because the listener registration runs during static initialization, and not
// deleted, so callbacks that come late at exit still find it.
Presenter& presenter() {
    static auto* p = new Presenter;
    return *p;
}

struct KeyMap {
    KeySym sym;
    int vk;
};

// Searched by the unshifted symbol. Left and right modifiers fall together here: both Shift keys
// give VK_SHIFT.
const KeyMap kKeys[] = {
    {XK_Return, VK_RETURN},  {XK_KP_Enter, VK_RETURN}, {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB}, {XK_Escape, VK_ESCAPE}, {XK_BackSpace, VK_BACK},
    {XK_Delete, VK_DELETE},  {XK_Insert, VK_INSERT},   {XK_Left, VK_LEFT},
    {XK_Right, VK_RIGHT},    {XK_Up, VK_UP},           {XK_Down, VK_DOWN},
    {XK_Home, VK_HOME},      {XK_End, VK_END},         {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},      {XK_space, VK_SPACE},     {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},  {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},     {XK_Alt_R, VK_MENU},      {XK_Caps_Lock, VK_CAPITAL},
};

// Searched by the symbol after modifiers, since the same keypad key is a digit with Num Lock on
// and Home, Left and so on with it off.
const KeyMap kKeypad[] = {
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},     {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},   {XK_KP_Divide, VK_DIVIDE}, {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Home, VK_HOME},         {XK_KP_End, VK_END},     {XK_KP_Left, VK_LEFT},
    {XK_KP_Right, VK_RIGHT},       {XK_KP_Up, VK_UP},       {XK_KP_Down, VK_DOWN},
    {XK_KP_Prior, VK_PRIOR},       {XK_KP_Next, VK_NEXT},   {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},     {XK_KP_Begin, VK_CLEAR}, {XK_KP_Enter, VK_RETURN},
};

// The punctuation keys by their unshifted symbol.
const KeyMap kPunctuation[] = {
    {XK_semicolon, VK_OEM_1},  {XK_equal, VK_OEM_PLUS},      {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},  {XK_period, VK_OEM_PERIOD},   {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},      {XK_bracketleft, VK_OEM_4},   {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},  {XK_less, VK_OEM_COMMA},
};

// Returns the first match, or 0 when the symbol is not in the table; callers chain on that 0 to
// try the next table.
int lookUp(const KeyMap* table, size_t n, KeySym sym) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].sym == sym) return table[i].vk;
    return 0;
}

// The virtual key of an X key: `sym` is what the layout makes of it with
// the modifiers (the keypad follows Num Lock), `base` its unshifted symbol,
// which names the key whatever Shift does to it.
int virtualKey(KeySym sym, KeySym base) {
    // Keypad tests come first and use `sym`. With Num Lock on, the 7 key arrives as XK_KP_7 and
    // gives VK_NUMPAD0 + 7; with it off it is XK_KP_Home, which the next lookup turns into
    // VK_HOME.
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (sym - XK_KP_0));
    if (int vk = lookUp(kKeypad, std::size(kKeypad), sym)) return vk;
    // Letters give their upper-case code whatever the case of the symbol: XK_c is XK_a + 2, so the
    // result is 'A' + 2 = 'C'.
    if (base >= XK_a && base <= XK_z) return static_cast<int>('A' + (base - XK_a));
    if (base >= XK_A && base <= XK_Z) return static_cast<int>('A' + (base - XK_A));
    // Shift+1 has `sym` exclam on a US layout but `base` XK_1, so the key is still '1'; the typed
    // character travels separately.
    if (base >= XK_0 && base <= XK_9) return static_cast<int>('0' + (base - XK_0));
    if (base >= XK_F1 && base <= XK_F12) return static_cast<int>(VK_F1 + (base - XK_F1));
    if (int vk = lookUp(kKeys, std::size(kKeys), base)) return vk;
    return lookUp(kPunctuation, std::size(kPunctuation), base);
}

// Sends the given parts of the window's image (image coordinates); all of
// it when `whole`.
void putRects(HWND top, std::vector<RECT> rects, bool whole) {
    Presenter& p = presenter();
    auto it = p.windows.find(top);
    // A window that is hidden or shown as a tile gets no pixels. Nothing is lost by that: show()
    // and showIconic() send the whole image when it comes back.
    if (it == p.windows.end() || !it->second.mapped || it->second.iconic) return;
    std::shared_ptr<Surface> s = surfaceOf(top);
    RECT all{0, 0, s->width, s->height};
    if (whole) rects = {all};
    if (rects.empty()) return;
    // cairo may hold back drawing; the flush makes the pixel memory current before it is read
    // directly.
    cairo_surface_flush(s->surface);
    int depth = DefaultDepth(p.display, DefaultScreen(p.display));
    // The image is handed over as 32-bit pixels without conversion, which fits only these depths;
    // on other displays nothing is sent.
    if (depth != 24 && depth != 32) return;
    // Wraps the surface's own memory instead of copying it. The stride comes from cairo, as rows
    // may be longer than width * 4 bytes.
    XImage* img = XCreateImage(p.display, DefaultVisual(p.display, DefaultScreen(p.display)), depth,
                               ZPixmap, 0, reinterpret_cast<char*>(cairo_image_surface_get_data(s->surface)),
                               static_cast<unsigned>(s->width), static_cast<unsigned>(s->height), 32,
                               cairo_image_surface_get_stride(s->surface));
    if (!img) return;
    for (RECT r : rects) {
        // Rectangles may date from before a resize or come from an Expose event, so they are cut
        // to the present image; reading outside it would run past the pixel buffer.
        if (!IntersectRect(&r, &r, &all)) continue;
        unsigned w = static_cast<unsigned>(r.right - r.left), h = static_cast<unsigned>(r.bottom - r.top);
        XPutImage(p.display, it->second.xwin, p.gc, img, r.left, r.top, r.left, r.top, w, h);
        // Four bytes a pixel: a 100 by 50 rectangle adds 20000.
        p.bytesSent += static_cast<uint64_t>(w) * h * 4;
    }
    // XDestroyImage frees the data pointer along with the structure, so it must be cleared first
    // or the surface would lose its memory.
    img->data = nullptr;  // the pixels belong to the surface
    XDestroyImage(img);
    XFlush(p.display);
}

// What changed since the last time.
void put(HWND top) { putRects(top, takeChangedRects(top), false); }

// The X windows stacked as the layer stacks its top-level windows, which is
// the order its hit testing goes by: one order for the screen and the clicks.
void restack() {
    Presenter& p = presenter();
    if (!p.display) return;
    std::vector<::Window> order;
    // Iconic windows are still `mapped` here and keep their place in the order, though X does not
    // show them.
    for (HWND top : topLevelWindows()) {
        auto it = p.windows.find(top);
        if (it != p.windows.end() && it->second.mapped) order.push_back(it->second.xwin);
    }
    // Runs after each image change and click, so an unchanged order must cost no X traffic.
    if (order == p.stacked) return;
    p.stacked = order;
    if (order.empty()) return;
    // XRestackWindows leaves its first window where it is and puts the rest below it; raising the
    // front one first brings the whole group to the top.
    XRaiseWindow(p.display, order.front());
    XRestackWindows(p.display, order.data(), static_cast<int>(order.size()));
    XFlush(p.display);
}

void place(HWND top, Shown& shown) {
    Presenter& p = presenter();
    RECT r;
    GetWindowRect(top, &r);
    if (EqualRect(&r, &shown.rect)) return;
    shown.rect = r;
    // X refuses a window of zero width or height, so an empty rectangle becomes 1 by 1, the same
    // minimum surfaceOf() uses.
    XMoveResizeWindow(p.display, shown.xwin, r.left, r.top, static_cast<unsigned>(std::max(1, r.right - r.left)),
                      static_cast<unsigned>(std::max(1, r.bottom - r.top)));
}

// The X window is made on the first call, even one that hides, and kept through later hiding, so
// showing again is just a map. Calling it twice with the same visibility does no harm: the
// `mapped` flag lets just a change through.
void show(HWND top, bool visible) {
    Presenter& p = presenter();
    if (!p.display) return;
    Shown& s = p.windows[top];
    if (!s.xwin) {
        XSetWindowAttributes a{};
        // With this flag a window manager does not frame, move or place the window, so the screen
        // position stays what the layer asked for.
        a.override_redirect = True;
        a.background_pixel = WhitePixel(p.display, DefaultScreen(p.display));
        a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       KeyPressMask | KeyReleaseMask;
        RECT r;
        GetWindowRect(top, &r);
        s.xwin = XCreateWindow(p.display, DefaultRootWindow(p.display), r.left, r.top,
                               static_cast<unsigned>(std::max(1, r.right - r.left)),
                               static_cast<unsigned>(std::max(1, r.bottom - r.top)), 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
        s.rect = r;
        p.byX[s.xwin] = top;
        char title[128];
        GetWindowText(top, title, sizeof title);
        XStoreName(p.display, s.xwin, title);
    }
    if (visible && !s.mapped) {
        // The rectangle may have changed since the X window was created or last placed.
        place(top, s);
        XMapWindow(p.display, s.xwin);
        // Must be set before the calls below: restack() and putRects() both pass over windows that
        // are not mapped.
        s.mapped = true;
        restack();
        // Runs the pending WM_PAINTs now, so that the image is complete before it is sent.
        paintTree(top);
        // The result is dropped on purpose: the whole image goes out next, and the recorded pieces
        // would be sent a second time.
        takeChangedRects(top);
        putRects(top, {}, true);
    } else if (!visible && s.mapped) {
        XUnmapWindow(p.display, s.xwin);
        if (s.icon) XUnmapWindow(p.display, s.icon);
        // Cleared together with `mapped`. If it stayed true, showIconic() would see a change from
        // iconic to not iconic and map the hidden window again.
        s.iconic = false;
        s.mapped = false;
        // Takes the window out of the remembered order, so that showing it again differs from that
        // order and restacks.
        std::erase(p.stacked, s.xwin);
    }
    XFlush(p.display);
}

// Size in pixels of the tile that stands for a minimized window.
constexpr int kIconWidth = 112, kIconHeight = 22;

// Uses core X drawing and the server's font, not the layer's own painting. Called when the tile
// appears and when it is exposed.
void drawIcon(HWND top, const Shown& s) {
    Presenter& p = presenter();
    int screen = DefaultScreen(p.display);
    char title[128];
    GetWindowText(top, title, sizeof title);
    XSetForeground(p.display, p.gc, WhitePixel(p.display, screen));
    XFillRectangle(p.display, s.icon, p.gc, 0, 0, kIconWidth, kIconHeight);
    XSetForeground(p.display, p.gc, BlackPixel(p.display, screen));
    // XDrawRectangle covers one pixel more than the width and height given: 111 here draws columns
    // 0 to 111, just inside the 112-pixel tile.
    XDrawRectangle(p.display, s.icon, p.gc, 0, 0, kIconWidth - 1, kIconHeight - 1);
    // At most 18 bytes of the title are drawn.
    XDrawString(p.display, s.icon, p.gc, 4, 15, title, static_cast<int>(strnlen(title, 18)));
    XFlush(p.display);
}

// A minimized window is iconified: its X window goes and a small tile
// with its title stands at the screen's foot; a click on the tile
// restores it.
void showIconic(HWND top, Shown& s) {
    Presenter& p = presenter();
    // A hidden window does not count as iconic, whatever its state in the layer, so no tile
    // appears for it.
    bool iconic = IsIconic(top) && s.mapped;
    if (iconic == s.iconic) return;
    s.iconic = iconic;
    if (iconic) {
        XUnmapWindow(p.display, s.xwin);
        if (!s.icon) {
            // Counts the tiles that exist already; this window has none yet. Slots lie 116 pixels
            // apart: the first tile is at x = 4, the second at 120, the third at 236.
            int slot = 0;
            for (auto& [h, other] : p.windows)
                if (other.icon) ++slot;
            int screen = DefaultScreen(p.display);
            XSetWindowAttributes a{};
            a.override_redirect = True;
            a.background_pixel = WhitePixel(p.display, screen);
            a.event_mask = ExposureMask | ButtonPressMask;
            s.icon = XCreateWindow(p.display, DefaultRootWindow(p.display), 4 + slot * (kIconWidth + 4),
                                   DisplayHeight(p.display, screen) - kIconHeight - 4, kIconWidth, kIconHeight, 0,
                                   CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
            p.byIcon[s.icon] = top;
        }
        // Tiles are not part of restack()'s order, so the tile is raised by itself.
        XMapRaised(p.display, s.icon);
        drawIcon(top, s);
    } else {
        if (s.icon) XUnmapWindow(p.display, s.icon);
        XMapWindow(p.display, s.xwin);
        // The window kept its place in the remembered order while iconic, so restack() could find
        // nothing changed and return; emptying the list makes it send the order again.
        p.stacked.clear();
        restack();
        putRects(top, {}, true);
    }
    XFlush(p.display);
}

// Called by painting after drawing. Moves, resizes and minimizing are noticed here too, by
// comparing with the last known state, before the pixels go out: the X window needs its new size
// first, or the parts beyond the old one would be cut off.
void onImage(HWND top) {
    Presenter& p = presenter();
    auto it = p.windows.find(top);
    if (!p.display || it == p.windows.end()) return;
    place(top, it->second);
    showIconic(top, it->second);
    restack();
    // For an iconic window the changed rectangles stay with painting; restoring sends the whole
    // image anyway.
    if (!it->second.iconic) put(top);
}

// Called when a window's image is dropped. `it` is read until the last line, so the entry in
// `windows` is erased last.
void onGone(HWND top) {
    Presenter& p = presenter();
    auto it = p.windows.find(top);
    if (it == p.windows.end()) return;
    if (p.display) {
        XDestroyWindow(p.display, it->second.xwin);
        XFlush(p.display);
    }
    if (p.display && it->second.icon) XDestroyWindow(p.display, it->second.icon);
    // Without a tile the key is 0, which is not in the map, and the erase does nothing.
    p.byIcon.erase(it->second.icon);
    p.byX.erase(it->second.xwin);
    std::erase(p.stacked, it->second.xwin);
    p.windows.erase(it);
}

// The first window shown opens the display named by DISPLAY, unless recording was requested.
// startPresenter() may show this window itself; the show() below then finds it mapped and changes
// nothing.
void onVisibility(HWND top, bool visible) {
    Presenter& p = presenter();
    if (!p.display && visible && !p.autoTried) {
        p.autoTried = true;
        const char* d = std::getenv("DISPLAY");
        if (d && *d && !recordingRequested()) startPresenter(d);
    }
    if (p.display) show(top, visible);
}

// Another X program asks for the text we own.
void answerSelection(const XSelectionRequestEvent& r) {
    Presenter& p = presenter();
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    // None tells the asker that the request is refused; it is replaced below once data has been
    // stored.
    reply.property = None;
    // Old clients may leave the property out; the selection convention is to use the target's name
    // instead.
    Atom property = r.property != None ? r.property : r.target;
    if (r.selection == p.clipboard && r.target == p.targets) {
        // Format 32 properties are passed to Xlib as arrays of long, which is what Atom is, so the
        // array goes in directly.
        Atom offered[] = {p.targets, p.utf8, XA_STRING};
        XChangeProperty(p.display, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(offered), 3);
        reply.property = property;
    } else if (r.selection == p.clipboard && (r.target == p.utf8 || r.target == XA_STRING)) {
        XChangeProperty(p.display, r.requestor, property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(p.clipText.data()),
                        static_cast<int>(p.clipText.size()));
        reply.property = property;
    }
    // Sent for a refusal too, since the asker waits for this event.
    XSendEvent(p.display, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(p.display);
}

void takePasted(const XSelectionEvent& e) {
    Presenter& p = presenter();
    // An answer that comes after fetchClipboard() gave up is ignored.
    if (!p.pasteWaiting || e.requestor != p.clipOwner) return;
    // Set before looking at the result, so that a refusal also ends the wait at once, with empty
    // text.
    p.pasteDone = true;
    p.pasted.clear();
    if (e.property == None) return;
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so up to 4 MiB is read. True deletes the property after it
    // has been read to the end.
    if (XGetWindowProperty(p.display, p.clipOwner, p.property, 0, 1 << 20, True, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 8)
        p.pasted.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
}

// Only ownership is announced; the text stays here and is handed over by answerSelection() when
// somebody asks.
void claimClipboard(const std::string& text) {
    Presenter& p = presenter();
    if (!p.display) return;
    p.clipText = text;
    XSetSelectionOwner(p.display, p.clipboard, p.clipOwner, CurrentTime);
    XFlush(p.display);
}

// The text of the CLIPBOARD's owner, when another program owns it; waits
// for its answer up to a second, the loop's descriptors served meanwhile.
bool fetchClipboard(std::string* text) {
    Presenter& p = presenter();
    // The wait below serves descriptors and so may run other code; a second fetch from inside it
    // is turned away.
    if (!p.display || p.pasteWaiting) return false;
    ::Window owner = XGetSelectionOwner(p.display, p.clipboard);
    // When the selection is our own there is nothing to ask for, and the caller gets false.
    if (owner == None || owner == p.clipOwner) return false;
    XConvertSelection(p.display, p.clipboard, p.utf8, p.property, p.clipOwner, CurrentTime);
    XFlush(p.display);
    p.pasteWaiting = true;
    p.pasteDone = false;
    // Uses the real clock: begun at 5000 ms, the wait ends at 6000. The pump runs readEvents(),
    // and through it takePasted(), which sets pasteDone.
    uint64_t until = hubclock::realMonotonicMs() + 1000;
    while (!p.pasteDone && hubclock::realMonotonicMs() < until) hubwin::pumpDescriptors(20);
    p.pasteWaiting = false;
    if (!p.pasteDone) return false;
    *text = p.pasted;
    return true;
}

// Handles one X event. Tiles and windows have separate maps, so an X id tells which of the two was
// hit.
void handle(XEvent& e) {
    Presenter& p = presenter();
    switch (e.type) {
    case Expose: {
        // What the X server lost: the exposed rectangle, sent again.
        auto it = p.byX.find(e.xexpose.window);
        if (it != p.byX.end())
            putRects(it->second,
                     {RECT{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height}},
                     false);
        auto icon = p.byIcon.find(e.xexpose.window);
        // One exposure can arrive as several events; count 0 marks the last, so the tile is
        // redrawn once.
        if (icon != p.byIcon.end() && e.xexpose.count == 0) drawIcon(icon->second, p.windows[icon->second]);
        break;
    }
    case ButtonPress:
    case ButtonRelease:
        if (auto icon = p.byIcon.find(e.xbutton.window); icon != p.byIcon.end()) {
            // Just a left press restores. The message is posted, so the window changes later, from
            // its message queue, and not inside this event.
            if (e.type == ButtonPress && e.xbutton.button == 1)
                PostMessage(icon->second, WM_SYSCOMMAND, SC_RESTORE, 0);
            break;
        }
        // Other buttons, among them the wheel, which X reports as buttons 4 and 5, are passed
        // over.
        if (e.xbutton.button == 1 || e.xbutton.button == 3) {
            // The layer raises the window it activates; the X windows follow.
            if (e.type == ButtonPress) XSetInputFocus(p.display, e.xbutton.window, RevertToParent, CurrentTime);
            // Root coordinates are screen coordinates, which is why the position does not depend
            // on which X window got the event.
            hubwin::mouseButton({e.xbutton.x_root, e.xbutton.y_root}, e.xbutton.button == 1,
                                e.type == ButtonPress);
            restack();
        }
        break;
    case SelectionRequest:
        answerSelection(e.xselectionrequest);
        break;
    case SelectionNotify:
        takePasted(e.xselection);
        break;
    case MotionNotify:
        hubwin::mouseMove({e.xmotion.x_root, e.xmotion.y_root});
        break;
    case KeyPress:
    case KeyRelease: {
        char text[8] = {};
        KeySym sym = 0;
        // `n` counts the bytes the key types, with modifiers applied: 1 for "a", 0 for an arrow
        // key.
        int n = XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
        // Index 0 is the unshifted symbol, the `base` virtualKey() goes by.
        int vk = virtualKey(sym, XLookupKeysym(&e.xkey, 0));
        // A key the table does not name still types its character.
        if (!vk && n == 1 && static_cast<unsigned char>(text[0]) >= ' ') vk = VK_OEM_8;
        // The character is passed on only when the key typed exactly one byte; otherwise 0 stands
        // for none.
        if (vk) hubwin::key(vk, e.type == KeyPress, n == 1 ? text[0] : 0);
        break;
    }
    default:
        break;
    }
}

void readEvents(int, short) {
    Presenter& p = presenter();
    if (!p.display) return;
    // XPending also flushes waiting output and counts events already in Xlib's queue, so the loop
    // ends with that queue empty.
    while (XPending(p.display)) {
        XEvent e;
        XNextEvent(p.display, &e);
        handle(e);
    }
}

}  // namespace

bool interactiveMenus() { return presenter().display != nullptr && !recordingMessageBoxes(); }

}  // namespace hubwin::internal

using namespace hubwin::internal;

namespace {
// Registers the callbacks during static initialization; the state on both sides is built on first
// use, so the order in which source files are initialized does not matter.
const bool kPresenterListens = [] {
    // Painting tells the presenter about images and visibility whether or
    // not a display is open; it opens one on the first shown window.
    paintListener().imageChanged = onImage;
    paintListener().windowGone = onGone;
    paintListener().visibilityChanged = onVisibility;
    return true;
}();
}  // namespace

namespace hubwin {

// Returns true at once if a display is already open, whatever name is given, and false if the open
// fails, with nothing else changed.
bool startPresenter(const char* name) {
    Presenter& p = presenter();
    if (p.display) return true;
    p.display = XOpenDisplay(name);
    if (!p.display) return false;
    int screen = DefaultScreen(p.display);
    // The layer takes over the display's size before the existing windows are shown.
    setScreenSize(DisplayWidth(p.display, screen), DisplayHeight(p.display, screen));
    p.gc = XCreateGC(p.display, DefaultRootWindow(p.display), 0, nullptr);
    p.bytesSent = 0;
    p.watch = watchFd(ConnectionNumber(p.display), POLLIN, readEvents);
    // Xlib reads events while it writes (a large image blocks on the
    // socket): those wait in its queue, where poll() does not see them,
    // and would be handled only at the next event (a mouse move).
    setFdPending(p.watch, [] {
        Display* d = presenter().display;
        return d && XEventsQueued(d, QueuedAlready) > 0;
    });
    drawMessageBoxes(!recordingRequested());
    p.clipboard = XInternAtom(p.display, "CLIPBOARD", False);
    p.utf8 = XInternAtom(p.display, "UTF8_STRING", False);
    p.targets = XInternAtom(p.display, "TARGETS", False);
    p.property = XInternAtom(p.display, "HUBWIN_PASTE", False);
    // A selection needs a window as its owner and to receive answers; this one is never mapped.
    p.clipOwner = XCreateSimpleWindow(p.display, DefaultRootWindow(p.display), 0, 0, 1, 1, 0, 0, 0);
    clipboardLink().claim = claimClipboard;
    clipboardLink().fetch = fetchClipboard;
    // Comes last, because show() paints and sends images and needs the graphics context made
    // above. Windows shown before the start appear now.
    for (HWND top : topLevelWindows())
        if (IsWindowVisible(top)) show(top, true);
    return true;
}

// Closes the display but leaves the layer's windows alone. The painting callbacks stay registered
// and do nothing while `display` is null; a later startPresenter() builds the X windows anew.
void stopPresenter() {
    Presenter& p = presenter();
    if (!p.display) return;
    // Before the connection closes, so that the loop does not go on polling a closed descriptor.
    if (p.watch) unwatchFd(p.watch);
    for (auto& [hwnd, shown] : p.windows) {
        XDestroyWindow(p.display, shown.xwin);
        if (shown.icon) XDestroyWindow(p.display, shown.icon);
    }
    p.windows.clear();
    p.byIcon.clear();
    // Takes our functions out of the link, so clipboard calls no longer come here.
    clipboardLink() = ClipboardLink{};
    XDestroyWindow(p.display, p.clipOwner);
    p.clipOwner = 0;
    p.byX.clear();
    p.stacked.clear();
    XFreeGC(p.display, p.gc);
    XCloseDisplay(p.display);
    p.display = nullptr;
    p.watch = 0;
    drawMessageBoxes(false);
}

bool presenterRunning() { return presenter().display != nullptr; }

// Counts since the last start; the total can still be read after stopping.
uint64_t presenterBytesSent() { return presenter().bytesSent; }

}  // namespace hubwin
