// The X11 presenter on a private Xvfb server: a real click reaches the
// window procedure, and the screen shows what the window's picture shows.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hubwin.h"
#include "snapshot_expect.h"
#include "windows.h"
#include "winpresent.h"
#include "wintest.h"
#include "xvfb.h"

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>


namespace {

int run(const std::string& command) { return std::system(command.c_str()); }


std::vector<std::pair<UINT, WPARAM>> gSeen;

LRESULT CALLBACK clickedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) gSeen.push_back({msg, wParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(Presenter, RealClickReachesTheButtonAndTheScreenShowsTheWindow) {
    wintest::Session session;
    wintest::Xvfb server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(hubwin::startPresenter(server.name().c_str()));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);

    WNDCLASS wc{};
    wc.lpfnWndProc = clickedProc;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "PresentedWindow";
    RegisterClass(&wc);
    gSeen.clear();
    HWND w = CreateWindow("PresentedWindow", "Presented", WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 30,
                          240, 140, 0, 0, 0, nullptr);
    HWND button = CreateWindow("button", "Press me", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 60, 40, 100,
                               30, w, (HMENU)42, 0, nullptr);
    ShowWindow(w, SW_SHOW);
    wintest::pumpUntilIdle();

    // The centre of the button on the screen.
    POINT centre{50, 15};
    ClientToScreen(button, &centre);
    std::string display = "DISPLAY=" + server.name() + " ";
    ASSERT_EQ(run(display + "xdotool mousemove " + std::to_string(centre.x) + " " +
                  std::to_string(centre.y) + " click 1"),
              0);
    // The events come through the display's socket into the message loop.
    uint64_t until = hubclock::realMonotonicMs() + 5000;
    while (gSeen.empty() && hubclock::realMonotonicMs() < until) {
        hubwin::pumpDescriptors(50);
        wintest::pumpUntilIdle();
    }
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].second, 42);

    // The screen, cut to the window, is the window's own picture.
    wintest::pumpUntilIdle();
    hubwin::PngComparison c = wintest::screenAgainstPicture(w, display, wintest::snapshotDir() + "/presented");
    EXPECT_TRUE(c.matches) << c.error << " " << c.differing << " pixels differ";
    EXPECT_EQ(c.width, 240);

    // A changed control sends its own rectangle, not the window's image,
    // and the screen still shows the window's picture.
    uint64_t before = hubwin::presenterBytesSent();
    SetWindowText(button, "Pressed");
    wintest::pumpUntilIdle();
    uint64_t sent = hubwin::presenterBytesSent() - before;
    EXPECT_GT(sent, 0u);
    EXPECT_LE(sent, 100u * 30u * 4u) << "more than the button's own rectangle";
    c = wintest::screenAgainstPicture(w, display, wintest::snapshotDir() + "/presented");
    EXPECT_TRUE(c.matches) << c.error << " " << c.differing << " pixels differ after the change";

    // A pop-up menu shown for real: a click on its second line chooses it.
    hubwin::recordMenus(false);
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 501, "&Status");
    AppendMenu(popup, MF_STRING, 502, "&Counters");
    bool clicked = false;
    wintest::onStarved([&]() {
        if (clicked) return false;
        clicked = true;
        HDC dc = GetDC(0);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        ReleaseDC(0, dc);
        int y = 100 + 1 + (tm.tmHeight + 2) + (tm.tmHeight + 2) / 2;
        return run(display + "xdotool mousemove 130 " + std::to_string(y) + " click 1") == 0;
    });
    gSeen.clear();
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTBUTTON, 100, 100, 0, w, nullptr));
    wintest::pumpUntilIdle();
    EXPECT_TRUE(clicked);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].second, 502);
    EXPECT_EQ(wintest::findTopLevel("#32768"), 0);
    DestroyMenu(popup);
    hubwin::recordMenus(true);
    hubwin::stopPresenter();
}

std::vector<std::pair<UINT, WPARAM>> gListSeen;
LRESULT CALLBACK listOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) gListSeen.push_back({HIWORD(lParam), wParam});
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) gListSeen.push_back({msg, wParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Pumps the loop (real time) until done() or the time has passed.
template <typename F>
bool pumpUntil(F done, int ms = 5000) {
    uint64_t until = hubclock::realMonotonicMs() + static_cast<uint64_t>(ms);
    while (!done() && hubclock::realMonotonicMs() < until) {
        hubwin::pumpDescriptors(20);
        wintest::pumpUntilIdle();
    }
    return done();
}

// A person typing an address, a path and a dotted name into a field, on
// the display's keyboard layout; a double click in a list; a tap (press
// and release at once) handled as it arrives, with no mouse move after it.
TEST(Presenter, TypedPunctuationDoubleClicksAndTapsReachTheWindows) {
    wintest::Session session;
    wintest::Xvfb server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(hubwin::startPresenter(server.name().c_str()));
    std::string display = "DISPLAY=" + server.name() + " ";

    WNDCLASS wc{};
    wc.lpfnWndProc = listOwnerProc;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "TypedInto";
    RegisterClass(&wc);
    HWND w = CreateWindow("TypedInto", "Typed", WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 400, 300, 0, 0, 0,
                          nullptr);
    HWND edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 360, 24, w,
                             (HMENU)7, 0, nullptr);
    HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 10, 50, 200, 120, w,
                             (HMENU)8, 0, nullptr);
    SendMessage(list, LB_ADDSTRING, 0, (LPARAM) "first");
    SendMessage(list, LB_ADDSTRING, 0, (LPARAM) "second");
    ShowWindow(w, SW_SHOW);
    SetFocus(edit);
    wintest::pumpUntilIdle();

    POINT field{50, 12};
    ClientToScreen(edit, &field);
    // The pointer in the window gives it the X keyboard focus.
    ASSERT_EQ(run(display + "xdotool mousemove " + std::to_string(field.x) + " " + std::to_string(field.y)), 0);
    const std::string typed = "10.1.2.3 /usr/a_b:C-d!~+*";
    ASSERT_EQ(run(display + "xdotool type --delay 5 '" + typed + "'"), 0);
    EXPECT_TRUE(pumpUntil([&] { return wintest::text(edit).size() >= typed.size(); }));
    EXPECT_EQ(wintest::text(edit), typed);
    // The keypad: Num Lock on gives its digits and operators.
    SetWindowText(edit, "");
    ASSERT_EQ(run(display + "xdotool key Num_Lock key KP_1 KP_Decimal KP_9 KP_Add KP_Subtract Num_Lock"), 0);
    EXPECT_TRUE(pumpUntil([&] { return wintest::text(edit).size() >= 5; }));
    EXPECT_EQ(wintest::text(edit), "1.9+-");

    POINT row{30, 5 + 16 + 4};
    ClientToScreen(list, &row);
    gListSeen.clear();
    ASSERT_EQ(run(display + "xdotool mousemove " + std::to_string(row.x) + " " + std::to_string(row.y) +
                  " click --repeat 2 --delay 60 1"),
              0);
    auto dblclk = [] {
        for (auto& [code, id] : gListSeen)
            if (code == LBN_DBLCLK && id == 8) return true;
        return false;
    };
    EXPECT_TRUE(pumpUntil(dblclk));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);

    // A tap on the window's own client area: both halves arrive with no
    // pointer motion after them.
    POINT bare{300, 200};
    ClientToScreen(w, &bare);
    ASSERT_EQ(run(display + "xdotool mousemove " + std::to_string(bare.x) + " " + std::to_string(bare.y)), 0);
    pumpUntil([] { return false; }, 300);
    gListSeen.clear();
    ASSERT_EQ(run(display + "xdotool mousedown 1 mouseup 1"), 0);
    EXPECT_TRUE(pumpUntil([] { return gListSeen.size() >= 2; }));
    ASSERT_EQ(gListSeen.size(), 2u);
    EXPECT_EQ(gListSeen[0].first, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(gListSeen[1].first, (UINT)WM_LBUTTONUP);

    // A window over this one closes: the part it uncovered shows this
    // window again, with no click.
    HWND over = CreateWindow("TypedInto", "Over", WS_POPUP | WS_CAPTION, 100, 60, 200, 150, 0, 0, 0, nullptr);
    ShowWindow(over, SW_SHOW);
    pumpUntil([] { return false; }, 200);
    DestroyWindow(over);
    pumpUntil([] { return false; }, 300);
    std::string dir = wintest::snapshotDir();
    hubwin::PngComparison c = wintest::screenAgainstPicture(w, display, wintest::snapshotDir() + "/uncovered");
    EXPECT_TRUE(c.matches) << c.error << " " << c.differing << " pixels differ";

    // Minimized, the window leaves the screen for a tile at its foot; a
    // click on the tile restores it.
    HWND small = CreateWindow("TypedInto", "Small", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 300, 40,
                              200, 120, 0, 0, 0, nullptr);
    ShowWindow(small, SW_SHOW);
    pumpUntil([] { return false; }, 200);
    auto screenPixel = [&](int x, int y) {
        std::string out = dir + "/pixel.txt";
        run(display + "xwd -root -silent | convert xwd:- -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
            " -depth 8 txt:- > " + out);
        FILE* f = fopen(out.c_str(), "r");
        std::string text;
        char buf[256];
        while (f && fgets(buf, sizeof buf, f)) text += buf;
        if (f) fclose(f);
        return text;
    };
    std::string shown = screenPixel(460, 100);
    SendMessage(small, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(IsIconic(small));
    EXPECT_NE(screenPixel(460, 100), shown) << "the minimized window still shows";
    ASSERT_EQ(run(display + "xdotool mousemove 30 468 click 1"), 0);
    EXPECT_TRUE(pumpUntil([&] { return !IsIconic(small); }));
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(screenPixel(460, 100), shown);
    hubwin::stopPresenter();
}

// Another X program on the display, for the clipboard: it owns the
// CLIPBOARD with a text, or asks for the text the layer owns.
class OtherClient {
public:
    explicit OtherClient(const std::string& name) : d_(XOpenDisplay(name.c_str())) {
        if (!d_) return;
        win_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
        utf8_ = XInternAtom(d_, "UTF8_STRING", False);
        prop_ = XInternAtom(d_, "OTHER_PASTE", False);
        // Served by the layer's loop, as any descriptor is.
        watch_ = hubwin::watchFd(ConnectionNumber(d_), POLLIN, [this](int, short) { serve(); });
    }
    ~OtherClient() {
        if (watch_) hubwin::unwatchFd(watch_);
        if (d_) XCloseDisplay(d_);
    }
    bool ok() const { return d_ != nullptr; }
    void own(const std::string& text) {
        text_ = text;
        XSetSelectionOwner(d_, clipboard_, win_, CurrentTime);
        XFlush(d_);
    }
    void ask() {
        got_.clear();
        answered_ = false;
        XConvertSelection(d_, clipboard_, utf8_, prop_, win_, CurrentTime);
        XFlush(d_);
    }
    bool answered() {
        serve();
        return answered_;
    }
    const std::string& got() const { return got_; }

private:
    void serve() {
        while (XPending(d_)) {
            XEvent e;
            XNextEvent(d_, &e);
            if (e.type == SelectionRequest) {
                XSelectionRequestEvent& r = e.xselectionrequest;
                XChangeProperty(d_, r.requestor, r.property, utf8_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text_.data()), (int)text_.size());
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = r.requestor;
                reply.selection = r.selection;
                reply.target = r.target;
                reply.property = r.property;
                reply.time = r.time;
                XSendEvent(d_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                XFlush(d_);
            } else if (e.type == SelectionNotify && e.xselection.property != None) {
                Atom type;
                int format;
                unsigned long n = 0, after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(d_, win_, prop_, 0, 1 << 16, True, AnyPropertyType, &type, &format, &n, &after,
                                   &data);
                if (data) got_.assign(reinterpret_cast<char*>(data), n);
                if (data) XFree(data);
                answered_ = true;
            } else if (e.type == SelectionNotify) {
                answered_ = true;
            }
        }
    }
    Display* d_;
    ::Window win_ = 0;
    Atom clipboard_ = 0, utf8_ = 0, prop_ = 0;
    int watch_ = 0;
    std::string text_, got_;
    bool answered_ = false;
};

// The field's caret blinks while the display shows it, and its text goes
// to and comes from the display's clipboard.
TEST(Presenter, EditCaretBlinksAndTextCrossesTheDisplaysClipboard) {
    wintest::Session session;
    wintest::Xvfb server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(hubwin::startPresenter(server.name().c_str()));
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "ClipHolder";
    RegisterClass(&wc);
    HWND w = CreateWindow("ClipHolder", "Clip", WS_POPUP | WS_CAPTION, 20, 20, 300, 100, 0, 0, 0, nullptr);
    HWND edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, w, (HMENU)7, 0,
                             nullptr);
    ShowWindow(w, SW_SHOW);
    SetFocus(edit);
    wintest::pumpUntilIdle();
    // The caret stands at the start of the empty field: dark, then not.
    auto caretDark = [&] {
        HDC dc = GetDC(edit);
        int dark = 0;
        for (int x = 0; x < 8; ++x)
            for (int y = 4; y < 20; ++y) {
                COLORREF c = GetPixel(dc, x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
            }
        ReleaseDC(edit, dc);
        return dark;
    };
    int on = caretDark();
    wintest::advance(530);
    wintest::pumpUntilIdle();
    int off = caretDark();
    wintest::advance(530);
    wintest::pumpUntilIdle();
    EXPECT_LT(off, on);
    EXPECT_EQ(caretDark(), on);

    OtherClient other(server.name());
    ASSERT_TRUE(other.ok());
    // Pasted from the other program.
    other.own("192.168.1.20");
    pumpUntil([] { return false; }, 100);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(wintest::text(edit), "192.168.1.20");
    // Copied for the other program.
    SetWindowText(edit, "public");
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
    SendMessage(edit, WM_COPY, 0, 0);
    other.ask();
    EXPECT_TRUE(pumpUntil([&] { return other.answered(); }));
    EXPECT_EQ(other.got(), "public");
    hubwin::stopPresenter();
}

}  // namespace
