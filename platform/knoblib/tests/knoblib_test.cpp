// KNOBLIB as its holders use it: loaded by file name, one "BoardPortWindow"
// per board, driven by WM_COMMAND codes and heard from by WM_COMMAND; what
// each board shows is read back through knobread.h and, for the three
// forms, compared with reference pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hubmodule.h"
#include "knoblib.h"
#include "knobread.h"
#include "snapshot_expect.h"
#include "wingdi.h"
#include "wintest.h"

namespace {

// HUBDESK_SOURCE_DIR must be set before the picture tests run, because std::string cannot be built
// from the null pointer getenv gives for a missing variable.
std::string refDir() {
    return std::string(std::getenv("HUBDESK_SOURCE_DIR")) + "/platform/knoblib/tests/reference";
}

// One WM_COMMAND as a holder receives it: id is wParam, low and high are the halves of lParam. For
// a width report low holds the control's handle, for a click it holds the port.
struct Heard {
    WORD id;
    WORD low;
    WORD high;
};

// One list for the whole process, so it outlives a test. The fixture's constructor empties it, and
// tests clear it again before each step whose messages they count.
std::vector<Heard>& heard() {
    static std::vector<Heard> h;
    return h;
}

// Records each WM_COMMAND before passing it on. SendMessage returns after the receiver has run, so
// a test can look at heard() as soon as its own call is back.
LRESULT CALLBACK holderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) heard().push_back(Heard{wParam, LOWORD(lParam), HIWORD(lParam)});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The style bits of a board in a redundancy window. The form is or-ed in below them, and no form
// bits at all means the vertical form.
constexpr DWORD kRedundancy = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER;

// The codes travel as the wParam of WM_COMMAND, so the same message carries orders down to a board
// and reports up to its holder.
LRESULT send(HWND board, WORD code, LPARAM lParam = 0) {
    return SendMessage(board, WM_COMMAND, code, lParam);
}

// The port goes in the low word and the state in the high word: port 4 with state 9 is sent as
// 0x00090004. Ports count from 1.
void setState(HWND board, WORD port, WORD state) {
    send(board, KNOBSETPORTSTATE, MAKELPARAM(port, state));
}

// The answer is cut to a WORD so that a state such as 0xFFFF compares equal to the code that was
// set, whatever the width of LRESULT.
WORD stateOf(HWND board, WORD port) {
    return static_cast<WORD>(send(board, KNOBGETPORTSTATE, MAKELPARAM(port, 0)));
}

// A board as the holders make one: 10 x 10, then KNOBSETBOARD.
HWND makeBoard(HWND parent, WORD id, DWORD style, int x, int y, WORD slot, const char* text = "") {
    // The id takes the place of the menu handle, as for any child window. It comes back as wParam
    // when the board reports a click, and GetDlgItem finds the board by it.
    HWND b = CreateWindow(KNOBLIB_CLASS, text, style, x, y, 10, 10, parent, static_cast<HMENU>(id),
                          GetModuleHandle(nullptr), nullptr);
    send(b, KNOBSETBOARD, slot);
    return b;
}

constexpr DWORD kPanel = WS_CHILD | WS_VISIBLE | WS_BORDER | KNOBS_STATUSPANEL;

// EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
// After a failed read the caller gets the default-built value and the test goes on, marked as
// failed.
knoblib::ShownBoard shown(HWND board) {
    knoblib::ShownBoard b;
    EXPECT_TRUE(knoblib::shownBoard(board, b));
    return b;
}

// Holds the library loaded and a holder class registered for the length of one test. Tests that
// need to see the library absent use plain TEST with their own session instead.
class KnobTest : public ::testing::Test {
protected:
    // The members, session among them, are built before this body runs, so the load and the class
    // registration already happen inside the session.
    KnobTest() {
        heard().clear();
        library = LoadLibrary("knoblib.dll");
        // LoadLibrary answers an error code below 32 when it fails, so the test is for 32 and up,
        // not for nonzero. The destructor repeats the check before it frees.
        EXPECT_GE(library, 32);
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = holderProc;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "KnobHolder";
        RegisterClass(&wc);
    }
    // Runs before the members are destroyed, so the session is still there while windows and
    // library go. Destroying a holder takes its child boards with it, which is why boards need no
    // list of their own.
    ~KnobTest() override {
        // As the holders do: the controls go first, then the library.
        for (HWND w : holders) DestroyWindow(w);
        if (library >= 32) FreeLibrary(library);
    }
    // A popup without border or caption, so its client area is the full width and height asked
    // for. The picture tests count on that for the size of what they compare.
    HWND holder(int width = 320, int height = 240) {
        HWND w = CreateWindow("KnobHolder", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0,
                              0, nullptr);
        holders.push_back(w);
        return w;
    }
    std::vector<HWND> holders;
    // Makes a redundancy board with lowStyle choosing its form. It has no places until a test
    // sends KNOBSETPORTCOUNT.
    HWND board(HWND parent, WORD id, DWORD lowStyle, int x, int y, WORD slot) {
        HWND b = makeBoard(parent, id, kRedundancy | lowStyle, x, y, slot);
        EXPECT_NE(b, 0);
        return b;
    }
    // Panel ids count from 0 and slots from 1, hence id + 1.
    HWND panelBoard(HWND parent, WORD id, int x, int y) {
        HWND b = makeBoard(parent, id, kPanel, x, y, id + 1, "PXQV28 Status");
        EXPECT_NE(b, 0);
        return b;
    }
    wintest::Session session;
    HINSTANCE library = 0;
};

// ---- Loading ----------------------------------------------------------------

TEST(KnobLoading, TheLibraryIsLoadedByItsFileNameAndRegistersTheClassWhileHeld) {
    // A plain TEST, since the fixture would have loaded the library already and the class could
    // not be found missing at the start.
    wintest::Session session;
    WNDCLASS wc;
    EXPECT_FALSE(GetClassInfo(0, KNOBLIB_CLASS, &wc));
    HINSTANCE first = LoadLibrary("knoblib.dll");
    ASSERT_GE(first, 32);
    EXPECT_TRUE(GetClassInfo(0, KNOBLIB_CLASS, &wc)) << "registered at load";
    // The PX28 and MINITORV spelling and a path reach the same library.
    EXPECT_EQ(LoadLibrary("KNOBLIB.DLL"), first);
    // Each successful load counts, whatever the spelling: this is the third, so three frees are
    // needed before the class goes.
    EXPECT_EQ(LoadLibrary("C:\\WINDOWS\\KnobLib.Dll"), first);
    EXPECT_EQ(GetModuleUsage(first), 3);
    FreeLibrary(first);
    FreeLibrary(first);
    EXPECT_EQ(GetModuleUsage(first), 1);
    EXPECT_TRUE(GetClassInfo(0, KNOBLIB_CLASS, &wc)) << "kept while a holder has it";
    FreeLibrary(first);
    EXPECT_FALSE(GetClassInfo(0, KNOBLIB_CLASS, &wc)) << "gone with the last holder";
    // With the class unregistered CreateWindow has nothing to build from and answers 0.
    EXPECT_EQ(CreateWindow(KNOBLIB_CLASS, "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
    knoblib::ShownBoard b;
    EXPECT_FALSE(knoblib::shownBoard(0, b)) << "nothing to read without the library";
    // A second load registers the class again.
    HINSTANCE again = LoadLibrary("knoblib.dll");
    ASSERT_GE(again, 32);
    EXPECT_TRUE(GetClassInfo(0, KNOBLIB_CLASS, &wc));
    FreeLibrary(again);
    // A library that is not there answers a code below 32.
    EXPECT_LT(LoadLibrary("knoblib2.dll"), 32);
}

// Stands in for another library's window procedure, so that the class name can be taken by
// something that is not KNOBLIB.
LRESULT CALLBACK foreignProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Two separate ways for a start to fail. After each one the obstacle is removed, and the last load
// has to succeed, which shows that a failed start leaves nothing behind to block the next.
TEST(KnobLoading, ALibraryThatCannotStartAnswersBelow32AndLeavesNoClass) {
    wintest::Session session;
    WNDCLASS wc;
    // Without a local heap.
    hubwin::setLibMainHeapSize(0);
    HINSTANCE failed = LoadLibrary("KNOBLIB.DLL");
    EXPECT_LT(failed, 32);
    EXPECT_FALSE(GetClassInfo(0, KNOBLIB_CLASS, &wc));
    // A failed load must not leave the module listed either, or a later load could find a library
    // that never started.
    EXPECT_EQ(GetModuleHandle("KNOBLIB.DLL"), 0);
    // The setting outlasts the failed load. Left at 0 it would make the later loads fail for want
    // of a heap and hide what the class name does.
    hubwin::setLibMainHeapSize(0x2000);
    // With the class name taken by another library.
    WNDCLASS foreign{};
    foreign.style = CS_GLOBALCLASS;
    foreign.lpfnWndProc = foreignProc;
    foreign.lpszClassName = KNOBLIB_CLASS;
    // ASSERT, because without the foreign class in place the load below would succeed and the
    // check would say nothing about a taken name.
    ASSERT_NE(RegisterClass(&foreign), 0);
    EXPECT_LT(LoadLibrary("knoblib.dll"), 32);
    // Gives the name back, so that the next load can register it.
    UnregisterClass(KNOBLIB_CLASS, 0);
    HINSTANCE loaded = LoadLibrary("knoblib.dll");
    EXPECT_GE(loaded, 32);
    if (loaded >= 32) FreeLibrary(loaded);
}

// Follows one control across the end of the library that made it: it keeps working, does not stand
// in the way of a second load, and once it is destroyed a third load starts from nothing.
TEST(KnobLoading, ALibraryFreedBeforeItsLastControlLoadsAgain) {
    wintest::Session session;
    HINSTANCE first = LoadLibrary("knoblib.dll");
    ASSERT_GE(first, 32);
    HWND left = CreateWindow(KNOBLIB_CLASS, "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(left, 0);
    // The count drops to zero here while the control is still alive.
    FreeLibrary(first);
    // The control still answers, and the library can be loaded again.
    SendMessage(left, WM_COMMAND, KNOBSETPORTCOUNT, 6);
    EXPECT_EQ(SendMessage(left, WM_COMMAND, KNOBGETPORTCOUNT, 0), 6);
    HINSTANCE second = LoadLibrary("knoblib.dll");
    ASSERT_GE(second, 32);
    knoblib::ShownBoard b;
    // The control made under the first load can still be read through knobread.h during the
    // second.
    EXPECT_TRUE(knoblib::shownBoard(left, b));
    HWND another = CreateWindow(KNOBLIB_CLASS, "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_NE(another, 0);
    FreeLibrary(second);
    // Both controls outlive the second free and go only now, so nothing of the class is in use
    // when the third load comes.
    DestroyWindow(left);
    DestroyWindow(another);
    // Once the old control is gone, a load registers the class afresh.
    HINSTANCE third = LoadLibrary("KNOBLIB.DLL");
    ASSERT_GE(third, 32);
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(0, KNOBLIB_CLASS, &wc));
    // The class must belong to the new load. One left over from an earlier load would be found by
    // GetClassInfo too, but could carry another instance.
    EXPECT_EQ(wc.hInstance, third);
    FreeLibrary(third);
}

// Covers three kinds of wrong handle: zero, a live window of another class, and a board that has
// been destroyed. Queries answer 0 and shownBoard answers false.
TEST_F(KnobTest, AMissingControlAnswersNothingAndAWindowThatIsNoBoardReadsBackNothing) {
    EXPECT_EQ(send(0, KNOBGETPORTCOUNT), 0);
    EXPECT_EQ(send(0, KNOBGETBOARDTYPE), 0);
    HWND w = holder();
    knoblib::ShownBoard b;
    EXPECT_FALSE(knoblib::shownBoard(w, b));
    HWND gone = board(w, 1, 0, 0, 0, 1);
    DestroyWindow(gone);
    EXPECT_FALSE(knoblib::shownBoard(gone, b));
    EXPECT_EQ(send(gone, KNOBGETPORTSTATE, MAKELPARAM(1, 0)), 0);
}

// ---- Forms and sizes ------------------------------------------------------------

struct Geometry {
    DWORD lowStyle;
    int ports;
    int form;
    int width, height, rows, columns;
};

// A vertical board is 16 + 15 per row high: 12 places give 196, while 13 split into two columns of
// 7 rows give 121. In the other forms each row takes 24, so 255 places need 22 rows (21 hold 252)
// and 528 pixels.
const Geometry kGeometry[] = {
    // Vertical: 30 wide, a column under the header, two columns beyond 12.
    {0, 0, KNOBFORM_VERTICAL, 30, 16, 0, 0},
    {0, 1, KNOBFORM_VERTICAL, 30, 31, 1, 1},
    {0, 12, KNOBFORM_VERTICAL, 30, 196, 12, 1},
    {0, 13, KNOBFORM_VERTICAL, 30, 121, 7, 2},
    {0, 24, KNOBFORM_VERTICAL, 30, 196, 12, 2},
    // Horizontal (and the main module): 8 + 15 per place, rows of at most 12.
    {KNOBS_HORIZONTAL, 1, KNOBFORM_HORIZONTAL, 23, 24, 1, 1},
    {KNOBS_HORIZONTAL, 6, KNOBFORM_HORIZONTAL, 98, 24, 1, 6},
    {KNOBS_HORIZONTAL | KNOBS_MAINMODULE, 12, KNOBFORM_HORIZONTAL, 188, 24, 1, 12},
    {KNOBS_HORIZONTAL, 14, KNOBFORM_HORIZONTAL, 113, 48, 2, 7},
    // The status panels: two rows of 24 fill the 50-pixel pitch of PX28.
    {KNOBS_STATUSPANEL, 6, KNOBFORM_STATUSPANEL, 98, 24, 1, 6},
    {KNOBS_STATUSPANEL, 24, KNOBFORM_STATUSPANEL, 188, 48, 2, 12},
    {KNOBS_STATUSPANEL, 255, KNOBFORM_STATUSPANEL, 188, 528, 22, 12},
};

TEST_F(KnobTest, EachFormSizesItselfForItsPlaces) {
    // High enough for the tallest board of the table, 528 pixels placed at y = 4.
    HWND w = holder(640, 600);
    for (const Geometry& g : kGeometry) {
        SCOPED_TRACE("style " + std::to_string(g.lowStyle) + ", " + std::to_string(g.ports) +
                     " ports");
        HWND b = board(w, 1, g.lowStyle, 4, 4, 1);
        // The count is what makes the board size itself, so the readings are taken after it.
        send(b, KNOBSETPORTCOUNT, g.ports);
        knoblib::ShownBoard s = shown(b);
        EXPECT_EQ(s.form, g.form);
        EXPECT_EQ(s.width, g.width);
        EXPECT_EQ(s.height, g.height);
        EXPECT_EQ(s.rows, g.rows);
        EXPECT_EQ(s.columns, g.columns);
        EXPECT_EQ(s.mainModule, (g.lowStyle & KNOBS_MAINMODULE) != 0);
        RECT wr;
        GetWindowRect(b, &wr);
        EXPECT_EQ(wr.right - wr.left, g.width);
        EXPECT_EQ(wr.bottom - wr.top, g.height);
        ASSERT_EQ(s.ports.size(), static_cast<size_t>(g.ports));
        // Every place lies inside the board, and no two overlap.
        RECT client;
        // Places are given in client coordinates, so they are held against the client area, which
        // the border makes smaller than the window measured above.
        GetClientRect(b, &client);
        for (size_t i = 0; i < s.ports.size(); ++i) {
            RECT r = s.ports[i].rect, both;
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, client.right);
            EXPECT_LE(r.bottom, client.bottom);
            EXPECT_EQ(r.right - r.left, 13);
            // Comparing each place with the ones before it meets every pair once.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(IntersectRect(&both, &r, &s.ports[j].rect)) << i << " and " << j;
        }
        // The next row of the table starts with a new board, so no count or size carries over.
        DestroyWindow(b);
    }
}

// ---- The width report -------------------------------------------------------------

TEST_F(KnobTest, ANewWidthIsReportedWith4000AndTheControlsHandle) {
    HWND w = holder();
    // Vertical: the first sizing makes the 10 x 10 control 30 wide; more
    // places only make it taller, which the holder does not need to hear.
    HWND vertical = board(w, 3, 0, 0, 0, 3);
    // The fixture emptied the list and the holder itself gets no WM_COMMAND, so the single entry
    // comes from the board's first sizing, from 10 to 30 pixels.
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_EQ(heard()[0].id, KNOBN_SIZE);
    EXPECT_EQ(heard()[0].low, vertical);
    // The high word says whether places were reset. A board that has just been made had none to
    // lose.
    EXPECT_EQ(heard()[0].high, 0);
    RECT r;
    GetWindowRect(vertical, &r);
    EXPECT_EQ(r.right - r.left, 30) << "the holders' board spacing";
    heard().clear();
    send(vertical, KNOBSETPORTCOUNT, 12);
    // Going from 0 to 12 places changes the height from 16 to 196 and leaves the width at 30.
    EXPECT_TRUE(heard().empty());

    // Horizontal: every count that changes the width is reported, with the
    // high word 1 because every place went back to state 14.
    HWND horizontal = board(w, 1, KNOBS_HORIZONTAL, 0, 240, 1);
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_EQ(heard()[0].high, 0);
    heard().clear();
    send(horizontal, KNOBSETPORTCOUNT, 6);
    // From no places to six the width goes from 8 to 98, and that one change must give one report,
    // not one per place.
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_EQ(heard()[0].id, KNOBN_SIZE);
    EXPECT_EQ(heard()[0].low, horizontal);
    EXPECT_EQ(heard()[0].high, 1);
    heard().clear();
    send(horizontal, KNOBSETPORTCOUNT, 6);  // the status panels repeat it on every reply
    send(horizontal, KNOBSETBOARD, 2);
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(shown(horizontal).slot, 2);
    // The board stays where the holder put it.
    POINT p{0, 0};
    // This gives the corner of the client area, one pixel inside the border, which is the + 1 in
    // the checks below.
    ClientToScreen(horizontal, &p);
    POINT origin{0, 240};
    ClientToScreen(w, &origin);
    EXPECT_EQ(p.x, origin.x + 1);
    EXPECT_EQ(p.y, origin.y + 1);
}

// ---- Port counts ---------------------------------------------------------------------

TEST_F(KnobTest, APortCountIsKeptWithinTheBoardAndANewOneClearsEveryPlace) {
    HWND w = holder();
    HWND b = board(w, 2, 0, 0, 0, 2);
    EXPECT_EQ(send(b, KNOBGETPORTCOUNT), 0) << "before any count";
    struct Count {
        LONG asked;
        LRESULT kept;
    };
    // 256 would become 0 if it were cut to a byte, and -1 would become a large count if it were
    // read without its sign, so both ends are tried. The list closes with 12, the count the next
    // part builds on.
    for (Count c : {Count{1, 1}, Count{6, 6}, Count{24, 24}, Count{255, 255}, Count{256, 255},
                    Count{70000, 255}, Count{-1, 0}, Count{0, 0}, Count{12, 12}}) {
        send(b, KNOBSETPORTCOUNT, static_cast<LPARAM>(c.asked));
        EXPECT_EQ(send(b, KNOBGETPORTCOUNT), c.kept) << c.asked;
        EXPECT_EQ(send(b, KNOBGETPORTCOUNT, 2), c.kept) << "the slot as lParam";
        EXPECT_EQ(shown(b).ports.size(), static_cast<size_t>(c.kept));
    }
    for (WORD port = 1; port <= 12; ++port) {
        setState(b, port, KNOBSTATE_PRIMARY);
        send(b, KNOBSETPORTVALUE, MAKELPARAM(port, 500));
    }
    send(b, KNOBSETPORTCOUNT, 12);
    EXPECT_EQ(stateOf(b, 7), KNOBSTATE_PRIMARY) << "the same count keeps every place";
    // Ports 1 to 6 exist under both counts, yet they too must come back without state or value.
    send(b, KNOBSETPORTCOUNT, 6);
    for (const knoblib::ShownPort& p : shown(b).ports) {
        EXPECT_EQ(p.state, KNOBSTATE_NONE);
        EXPECT_EQ(p.value, 0);
        EXPECT_FALSE(p.valueSet);
    }
}

// ---- States ---------------------------------------------------------------------------

struct StateCase {
    WORD code;
    COLORREF fill;
    COLORREF outline;
    const char* mark;
    COLORREF markColour;
};

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kBlue = RGB(0, 0, 255);

// The codes must differ from each other, because the name of each generated test is built from its
// code and gtest does not accept two alike.
const StateCase kStates[] = {
    {KNOBSTATE_PLAIN, RGB(192, 192, 192), kBlack, "", kBlack},
    {KNOBSTATE_ON, RGB(0, 192, 0), kBlack, "", kBlack},
    {KNOBSTATE_OFF, RGB(255, 0, 0), kBlack, "", kBlack},
    {KNOBSTATE_SEGMENTED, RGB(255, 255, 0), kBlack, "", kBlack},
    {KNOBSTATE_OTHER, kBlue, kBlack, "", kBlack},
    {KNOBSTATE_NOLINK, RGB(255, 128, 0), kBlack, "", kBlack},
    {KNOBSTATE_PRIMARY, kWhite, kBlack, "P", kBlue},
    {KNOBSTATE_BACKUP, kWhite, kBlack, "B", kBlue},
    {KNOBSTATE_PRIMARYACTIVE, RGB(0, 192, 0), kBlack, "P", kBlack},
    {KNOBSTATE_BACKUPACTIVE, RGB(0, 192, 0), kBlack, "B", kBlack},
    {KNOBSTATE_NONE, kWhite, RGB(128, 128, 128), "", kBlack},
    {KNOBSTATE_NOTUSED, RGB(128, 128, 128), kBlack, "N", kWhite},
    // Codes no holder sends: a neutral white place with a question mark.
    {0, kWhite, kBlack, "?", kBlack},
    {5, kWhite, kBlack, "?", kBlack},
    {7, kWhite, kBlack, "?", kBlack},
    {8, kWhite, kBlack, "?", kBlack},
    {16, kWhite, kBlack, "?", kBlack},
    {0xFFFF, kWhite, kBlack, "?", kBlack},
};

// Builds on KnobTest, so each state gets a freshly loaded library and session of its own.
class KnobStateTest : public KnobTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(KnobStateTest, AStateIsKeptAndShownInItsLookInEveryForm) {
    const StateCase& c = GetParam();
    HWND w = holder();
    // The low style bits of the forms. The look of a state may not depend on them.
    for (DWORD lowStyle : {0u, 1u, 5u, 3u}) {
        HWND b = board(w, 1, lowStyle, 0, 0, 1);
        // The count has to come first: a state for a port that does not exist is dropped, and a
        // new count would clear it.
        send(b, KNOBSETPORTCOUNT, 6);
        setState(b, 4, c.code);
        EXPECT_EQ(stateOf(b, 4), c.code);
        // PX28 passes the new state in the high word of the query: no matter.
        EXPECT_EQ(send(b, KNOBGETPORTSTATE, MAKELPARAM(4, 9)), c.code);
        EXPECT_EQ(stateOf(b, 3), KNOBSTATE_NONE) << "its neighbours keep theirs";
        knoblib::ShownPort p;
        // ASSERT, since p holds nothing worth comparing if the port could not be read.
        ASSERT_TRUE(knoblib::shownPort(b, 4, p));
        EXPECT_EQ(p.fill, c.fill);
        EXPECT_EQ(p.outline, c.outline);
        EXPECT_EQ(p.mark, c.mark);
        EXPECT_EQ(p.markColour, c.markColour);
        DestroyWindow(b);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, KnobStateTest, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<StateCase>& info) {
                             return "State" + std::to_string(info.param.code);
                         });

// ---- Values ---------------------------------------------------------------------------

struct ValueCase {
    WORD value;
    COLORREF fill;
    const char* text;
};

// The text is the value divided by 100 without rounding and held at 100: 3999 shows 39, and 65535
// shows 100 rather than 655. The rows sit on both sides of each change of colour, at 1, 100, 1000
// and 4000.
const ValueCase kValues[] = {
    {0, kWhite, "0"},
    {1, RGB(0, 192, 0), "0"},
    {99, RGB(0, 192, 0), "0"},
    {100, RGB(255, 255, 0), "1"},
    {999, RGB(255, 255, 0), "9"},
    {1000, RGB(255, 128, 0), "10"},
    {3999, RGB(255, 128, 0), "39"},
    {4000, RGB(255, 0, 0), "40"},
    {9999, RGB(255, 0, 0), "99"},
    {10000, RGB(255, 0, 0), "100"},
    {65535, RGB(255, 0, 0), "100"},  // a wrapped counter shows a full port
};

TEST_F(KnobTest, ValuesShowAsWholePercentsOnTheColourOfTheirRange) {
    HWND w = holder();
    HWND b = panelBoard(w, 0, 20, 20);
    send(b, KNOBSETPORTCOUNT, 12);
    // Gives the port a red state first, so that the white place below proves the value view does
    // not fall back on the state.
    setState(b, 1, KNOBSTATE_OFF);
    send(b, KNOBSHOWVALUES, 1);
    EXPECT_TRUE(shown(b).showValues);
    knoblib::ShownPort p;
    ASSERT_TRUE(knoblib::shownPort(b, 1, p));
    // A port without a value differs from one whose value is 0: both are white, but the second
    // shows the text 0. valueSet tells them apart.
    EXPECT_EQ(p.fill, kWhite) << "no value yet: an empty place";
    EXPECT_EQ(p.mark, "");
    for (const ValueCase& v : kValues) {
        send(b, KNOBSETPORTVALUE, MAKELPARAM(1, v.value));
        ASSERT_TRUE(knoblib::shownPort(b, 1, p));
        EXPECT_EQ(p.value, v.value);
        EXPECT_TRUE(p.valueSet);
        EXPECT_EQ(p.fill, v.fill) << v.value;
        EXPECT_EQ(p.mark, v.text) << v.value;
    }
    EXPECT_EQ(stateOf(b, 1), KNOBSTATE_OFF) << "a value leaves the state alone";
    // Back to the states: the place shows its state again, the value is kept.
    send(b, KNOBSHOWVALUES, 0);
    ASSERT_TRUE(knoblib::shownPort(b, 1, p));
    EXPECT_FALSE(shown(b).showValues);
    // Red is also the colour of a value of 4000 or more, so the empty mark on the next line is
    // what shows that the state is back and not the 100 of 65535.
    EXPECT_EQ(p.fill, RGB(255, 0, 0));
    EXPECT_EQ(p.mark, "");
    EXPECT_EQ(p.value, 65535);
}

// ---- Board type -----------------------------------------------------------------------

TEST_F(KnobTest, TheBoardTypeIsKeptWhole) {
    HWND w = holder();
    HWND b = board(w, 4, 0, 0, 0, 4);
    EXPECT_EQ(send(b, KNOBGETBOARDTYPE), 0) << "before any";
    // Reaches into the high word and the top bit, so a type cut to 16 bits or changed by its sign
    // would be caught.
    for (DWORD type : {1u, 185u, 0x00010000u, 0x00010001u, 0x00010020u, 0x80000000u, 0xFFFFFFFFu}) {
        send(b, KNOBSETBOARDTYPE, static_cast<LPARAM>(static_cast<LONG>(type)));
        // Going through LONG and DWORD leaves the low 32 bits, so a sign extended into a wider
        // LRESULT does not spoil the comparison.
        EXPECT_EQ(static_cast<DWORD>(static_cast<LONG>(send(b, KNOBGETBOARDTYPE))), type);
        EXPECT_EQ(shown(b).boardType, type);
    }
    // Setting the type never touches the places.
    send(b, KNOBSETPORTCOUNT, 6);
    setState(b, 2, KNOBSTATE_PLAIN);
    send(b, KNOBSETBOARDTYPE, 0x10001);
    EXPECT_EQ(send(b, KNOBGETPORTCOUNT), 6);
    EXPECT_EQ(stateOf(b, 2), KNOBSTATE_PLAIN);
    EXPECT_EQ(shown(b).slot, 4);
}

// ---- Flashing -------------------------------------------------------------------------

TEST_F(KnobTest, AFoundPortFlashesEveryHalfSecondUntilStopped) {
    HWND w = holder();
    HWND b = panelBoard(w, 1, 20, 20);
    send(b, KNOBSETPORTCOUNT, 6);
    setState(b, 3, KNOBSTATE_ON);
    send(b, KNOBFLASHPORT, MAKELPARAM(3, 0));
    knoblib::ShownBoard s = shown(b);
    EXPECT_TRUE(s.flashTimer);
    EXPECT_TRUE(s.flashDark) << "dark at once";
    // ports is indexed from 0, so port 3 is ports[2] and its neighbour port 2 is ports[1].
    EXPECT_TRUE(s.ports[2].flashing);
    EXPECT_FALSE(s.ports[1].flashing);
    // The phase turns over each 500 ms: dark at 0, light at 500, dark again at 1000.
    wintest::advance(500);
    EXPECT_FALSE(shown(b).flashDark);
    wintest::advance(500);
    EXPECT_TRUE(shown(b).flashDark);
    // A second port joins; ports the board lacks do not.
    send(b, KNOBFLASHPORT, MAKELPARAM(5, 0));
    send(b, KNOBFLASHPORT, MAKELPARAM(0, 0));
    send(b, KNOBFLASHPORT, MAKELPARAM(7, 0));
    s = shown(b);
    EXPECT_TRUE(s.ports[2].flashing);
    EXPECT_TRUE(s.ports[4].flashing);
    EXPECT_EQ(s.ports.size(), 6u);
    // Stopping takes no port and ends the flashing for both ports at once.
    send(b, KNOBSTOPFLASH, 0);
    s = shown(b);
    EXPECT_FALSE(s.flashTimer);
    EXPECT_FALSE(s.flashDark);
    for (const knoblib::ShownPort& p : s.ports) EXPECT_FALSE(p.flashing);
    // Flashing lies over the state and does not replace it.
    EXPECT_EQ(s.ports[2].state, KNOBSTATE_ON);
    wintest::advance(2000);
    EXPECT_FALSE(shown(b).flashDark) << "no timer left behind";
    // A count that drops the flashing port stops the flashing with it.
    send(b, KNOBFLASHPORT, MAKELPARAM(6, 0));
    // Port 6 no longer exists with 4 places. Its flash must end with it, or a timer would run on
    // for a port that is gone.
    send(b, KNOBSETPORTCOUNT, 4);
    EXPECT_FALSE(shown(b).flashTimer);
}

// ---- Port rectangles and clicks ------------------------------------------------------------

TEST_F(KnobTest, APortsRectangleIsGivenInScreenCoordinates) {
    HWND w = holder();
    // Slots run from right to left at a step of 29, one less than the board's width of 30, so
    // neighbours share a border line. Slot 5 of 8 comes to 3 * 29 + 11 = 98.
    HWND b = board(w, 5, 0, (8 - 5) * 29 + 11, 66, 5);
    send(b, KNOBSETPORTCOUNT, 12);
    knoblib::ShownPort p;
    ASSERT_TRUE(knoblib::shownPort(b, 12, p));
    RECT rect{};
    // The request names the port and points at the rectangle to fill. Both can live on the stack
    // because SendMessage returns after the board has handled it.
    KNOBPORTRECTREQUEST request{12, &rect};
    send(b, KNOBGETPORTRECT, reinterpret_cast<LPARAM>(&request));
    // shownPort gives client coordinates and the message screen coordinates, so the corner is
    // converted before the two are compared.
    POINT corner{p.rect.left, p.rect.top};
    ClientToScreen(b, &corner);
    EXPECT_EQ(rect.left, corner.x);
    EXPECT_EQ(rect.top, corner.y);
    EXPECT_EQ(rect.right - rect.left, 13);
    EXPECT_EQ(rect.bottom - rect.top, 13);
    // A port the board lacks leaves the rectangle as it was.
    for (WORD port : {0, 13, 0xFFFF}) {
        RECT untouched{1, 2, 3, 4};
        KNOBPORTRECTREQUEST bad{port, &untouched};
        send(b, KNOBGETPORTRECT, reinterpret_cast<LPARAM>(&bad));
        EXPECT_EQ(untouched.left, 1);
        EXPECT_EQ(untouched.bottom, 4);
    }
    // A request without a rectangle, and then no request at all, must both be answered with 0 and
    // write nowhere.
    KNOBPORTRECTREQUEST noRect{1, nullptr};
    EXPECT_EQ(send(b, KNOBGETPORTRECT, reinterpret_cast<LPARAM>(&noRect)), 0);
    EXPECT_EQ(send(b, KNOBGETPORTRECT, 0), 0);
}

// A click on a place reports the control's id and the port. Beside the places a status panel
// reports port 0 for the board as a whole, and the other forms stay silent.
TEST_F(KnobTest, ClicksOnPlacesTellThePortAndOnlyThePanelsTellTheBoard) {
    HWND w = holder(400, 300);
    struct Clicked {
        DWORD lowStyle;
        bool tellsBoard;
    };
    for (Clicked c : {Clicked{0, false}, Clicked{1, false}, Clicked{5, false}, Clicked{3, true}}) {
        SCOPED_TRACE("style " + std::to_string(c.lowStyle));
        HWND b = board(w, 7, c.lowStyle, 10, 10, 7);
        send(b, KNOBSETPORTCOUNT, 14);
        knoblib::ShownBoard s = shown(b);
        // The first, an inner and the last of 14 places. With more than 12 the board has a second
        // row or column, so the last one tests the hit search there.
        for (WORD port : {1, 6, 14}) {
            const RECT& r = s.ports[port - 1u].rect;
            heard().clear();
            // The middle of the place, in client coordinates like the rectangle itself.
            wintest::click(b, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            ASSERT_EQ(heard().size(), 1u) << port;
            EXPECT_EQ(heard()[0].id, 7) << "the control's id";
            EXPECT_EQ(heard()[0].low, port);
            EXPECT_EQ(heard()[0].high, 0);
        }
        // Beside the places (the corner of the plate, the header of a column).
        heard().clear();
        wintest::click(b, 1, 1);
        if (c.tellsBoard) {
            ASSERT_EQ(heard().size(), 1u);
            EXPECT_EQ(heard()[0].id, 7);
            EXPECT_EQ(heard()[0].low, 0);
            EXPECT_EQ(heard()[0].high, 0);
        } else {
            EXPECT_TRUE(heard().empty()) << "a redundancy holder would act on port 0";
        }
        DestroyWindow(b);
    }
}

// A holder that does what the redundancy windows do with what it hears: the
// width of a board that reports 4000 becomes its spacing, and a click asks
// for the port's rectangle to pop its menu there.
struct Reaction {
    int spacing = 0;
    WORD highWord = 0;
    RECT menuAt{};
    WORD menuPort = 0;
};

// Shared by the window procedure, which has no other way to reach the test, and by the test, which
// must reset it first.
Reaction& reaction() {
    static Reaction r;
    return r;
}

LRESULT CALLBACK reactingHolderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Tested before clicks, because in a width report the low word is a window handle, which the
    // branch below would take for a port number.
    if (msg == WM_COMMAND && wParam == KNOBN_SIZE) {
        RECT r;
        GetWindowRect(static_cast<HWND>(LOWORD(lParam)), &r);
        reaction().spacing = r.right - r.left;
        reaction().highWord = HIWORD(lParam);
        return 0;
    }
    // Port 0 stands for a click beside the places, for which there is no rectangle to ask.
    if (msg == WM_COMMAND && LOWORD(lParam) != 0) {
        KNOBPORTRECTREQUEST request{LOWORD(lParam), &reaction().menuAt};
        // wParam is the id of the clicked control, so GetDlgItem leads back to the board. The
        // board thus gets a new message while it is still waiting for its own report to return,
        // and must cope with that.
        send(GetDlgItem(hwnd, wParam), KNOBGETPORTRECT, reinterpret_cast<LPARAM>(&request));
        reaction().menuPort = LOWORD(lParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The holder asks back from inside the notification, so the board must have its new size and
// rectangles in place before it reports.
TEST_F(KnobTest, AHolderReadsTheNewWidthAndThePortsRectangleWhileItIsTold) {
    reaction() = Reaction{};
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = reactingHolderProc;
    wc.lpszClassName = "KnobReactingHolder";
    RegisterClass(&wc);
    HWND w = CreateWindow("KnobReactingHolder", "", WS_POPUP | WS_VISIBLE, 40, 30, 300, 200, 0, 0,
                          GetModuleHandle(nullptr), nullptr);
    // Listed like any holder, so that the destructor destroys it and its board before the library
    // is freed.
    holders.push_back(w);
    HWND b = board(w, 6, KNOBS_HORIZONTAL, 11, 66, 6);
    // 8 + 15 * 0: the width of a horizontal board with no places.
    EXPECT_EQ(reaction().spacing, 8) << "no places yet";
    send(b, KNOBSETPORTCOUNT, 12);
    // 8 + 15 * 12. Had the board reported before resizing itself, the holder would have measured
    // the old 8.
    EXPECT_EQ(reaction().spacing, 188) << "the width is already the new one";
    EXPECT_EQ(reaction().highWord, 1);
    knoblib::ShownPort p;
    ASSERT_TRUE(knoblib::shownPort(b, 9, p));
    // Six pixels in from the corner is the middle of a place 13 pixels wide.
    wintest::click(b, p.rect.left + 6, p.rect.top + 6);
    EXPECT_EQ(reaction().menuPort, 9);
    POINT corner{p.rect.left, p.rect.top};
    ClientToScreen(b, &corner);
    EXPECT_EQ(reaction().menuAt.left, corner.x);
    EXPECT_EQ(reaction().menuAt.top, corner.y);
    EXPECT_EQ(reaction().menuAt.right - reaction().menuAt.left, 13);
}

// ---- Bad values from the holder ------------------------------------------------------------

TEST_F(KnobTest, PortsTheBoardLacksChangeNothingAndAnswerNoRole) {
    HWND w = holder();
    HWND b = board(w, 1, KNOBS_STATUSPANEL, 0, 0, 1);
    // No places yet: nothing to set.
    setState(b, 1, KNOBSTATE_ON);
    send(b, KNOBSETPORTVALUE, MAKELPARAM(1, 100));
    EXPECT_EQ(stateOf(b, 1), KNOBSTATE_NONE);
    send(b, KNOBSETPORTCOUNT, 6);
    for (WORD port = 1; port <= 6; ++port) setState(b, port, KNOBSTATE_ON);
    // Zero, the first port past the six, the largest count a board can have, and the largest WORD.
    for (WORD port : {0, 7, 255, 0xFFFF}) {
        setState(b, port, KNOBSTATE_OFF);
        send(b, KNOBSETPORTVALUE, MAKELPARAM(port, 9000));
        send(b, KNOBFLASHPORT, MAKELPARAM(port, 0));
        EXPECT_EQ(stateOf(b, port), KNOBSTATE_NONE) << port;
    }
    knoblib::ShownBoard s = shown(b);
    EXPECT_FALSE(s.flashTimer);
    ASSERT_EQ(s.ports.size(), 6u);
    // Read back after all the bad calls: no neighbour may have taken the state, value or flash
    // meant for a port that is not there.
    for (const knoblib::ShownPort& p : s.ports) {
        EXPECT_EQ(p.state, KNOBSTATE_ON);
        EXPECT_FALSE(p.valueSet);
        EXPECT_FALSE(p.flashing);
    }
    knoblib::ShownPort p;
    EXPECT_FALSE(knoblib::shownPort(b, 7, p));
    // Codes it does not know are ignored.
    for (WORD code : {2000, 2003, 2016, 3001, 3014, 4000})
        EXPECT_EQ(send(b, code, 0x7FFFFFFF), 0) << code;
    EXPECT_EQ(send(b, KNOBGETPORTCOUNT), 6);
}

// ---- Pictures ---------------------------------------------------------------------------------

HWND makeRedundancyBoard(HWND w, WORD id, DWORD lowStyle, int x, int y, WORD slot) {
    return makeBoard(w, id, kRedundancy | lowStyle, x, y, slot);
}

// A redundancy chassis: the roles of the members, a portless board, a
// dual-port board and a board of more than 12 ports.
void redundancyBoards(HWND w, int x0, int y0) {
    HWND s1 = makeRedundancyBoard(w, 1, 0, x0 + 3 * 29, y0, 1);
    send(s1, KNOBSETPORTCOUNT, 12);
    // Ports 1 to 8 take these in order. 99 is no known state and brings the question mark into the
    // picture, and ports 9 to 12 keep the empty look they get from the count.
    const WORD roles[] = {KNOBSTATE_PRIMARY, KNOBSTATE_BACKUP, KNOBSTATE_PRIMARYACTIVE,
                          KNOBSTATE_BACKUPACTIVE, KNOBSTATE_NOTUSED, KNOBSTATE_NONE,
                          KNOBSTATE_PLAIN, 99};
    for (WORD port = 1; port <= 8; ++port) setState(s1, port, roles[port - 1]);
    HWND s2 = makeRedundancyBoard(w, 2, 0, x0 + 2 * 29, y0, 2);
    send(s2, KNOBSETPORTCOUNT, 1);
    setState(s2, 1, KNOBSTATE_PLAIN);
    HWND s3 = makeRedundancyBoard(w, 3, 0, x0 + 29, y0, 3);
    send(s3, KNOBSETBOARDTYPE, 0x10001);
    send(s3, KNOBSETPORTCOUNT, 6);
    setState(s3, 2, KNOBSTATE_PLAIN);
    setState(s3, 5, KNOBSTATE_PLAIN);
    setState(s3, 1, KNOBSTATE_PRIMARYACTIVE);
    setState(s3, 4, KNOBSTATE_BACKUP);
    HWND s4 = makeRedundancyBoard(w, 4, 0, x0, y0, 4);
    // 16 places make two columns of 8, so this board is 136 high beside the 196 of slot 1.
    send(s4, KNOBSETPORTCOUNT, 16);
    setState(s4, 9, KNOBSTATE_PRIMARY);
    setState(s4, 16, KNOBSTATE_BACKUPACTIVE);
}

// The horizontal boards of devices 16 and 32: the main module's heavier
// outline in slot 1.
void horizontalBoards(HWND w, int x, int y) {
    HWND main = makeRedundancyBoard(w, 1, KNOBS_HORIZONTAL | KNOBS_MAINMODULE, x, y, 1);
    send(main, KNOBSETPORTCOUNT, 12);
    setState(main, 1, KNOBSTATE_PRIMARYACTIVE);
    setState(main, 2, KNOBSTATE_BACKUP);
    setState(main, 12, KNOBSTATE_NOTUSED);
    HWND second = makeRedundancyBoard(w, 2, KNOBS_HORIZONTAL, x, y + 30, 2);
    send(second, KNOBSETPORTCOUNT, 14);
    setState(second, 3, KNOBSTATE_PRIMARY);
    setState(second, 14, KNOBSTATE_BACKUPACTIVE);
    HWND third = makeRedundancyBoard(w, 3, KNOBS_HORIZONTAL, x, y + 84, 3);
    send(third, KNOBSETPORTCOUNT, 1);
    setState(third, 1, KNOBSTATE_PLAIN);
}

// A PX28-like panel: the enable and link states, a value view, and a found
// port in its dark half.
void panelBoards(HWND w, int x, int y) {
    HWND status = makeBoard(w, 0, kPanel, x, y + 100, 1, "PXQV28 Status");
    send(status, KNOBSETPORTCOUNT, 24);
    const WORD states[] = {KNOBSTATE_ON, KNOBSTATE_OFF, KNOBSTATE_SEGMENTED, KNOBSTATE_OTHER,
                           KNOBSTATE_NOLINK, KNOBSTATE_PLAIN};
    // The six states repeat four times over 24 ports, so port 8 gets the second one,
    // KNOBSTATE_OFF.
    for (WORD port = 1; port <= 24; ++port) setState(status, port, states[(port - 1) % 6]);
    // Flashing starts in its dark half, so the picture shows it without the clock being moved.
    send(status, KNOBFLASHPORT, MAKELPARAM(8, 0));
    HWND values = makeBoard(w, 1, kPanel, x, y + 50, 2, "PXQV28 Status");
    send(values, KNOBSETPORTCOUNT, 12);
    // Takes in each colour range of the value view and the cap at 100: 50 shows 0 on green, 150
    // shows 1 on yellow, 65535 shows 100 on red.
    const WORD loads[] = {0, 50, 150, 999, 1000, 2500, 4000, 7700, 9999, 10000, 65535};
    for (WORD port = 1; port <= 11; ++port)
        send(values, KNOBSETPORTVALUE, MAKELPARAM(port, loads[port - 1]));
    send(values, KNOBSHOWVALUES, 1);  // port 12 never got a value
    HWND small = makeBoard(w, 2, kPanel, x, y, 3, "PXQV28 Status");
    send(small, KNOBSETBOARDTYPE, 0x10000);
    send(small, KNOBSETPORTCOUNT, 6);
    for (WORD port : {1, 3, 4, 6}) setState(small, port, KNOBSTATE_ON);
    setState(small, 2, KNOBSTATE_PLAIN);
    setState(small, 5, KNOBSTATE_PLAIN);
}

// A reference picture: its file name, the size of the holder, the function that fills it, and the
// left margin handed to that function as x. The top margin is 8 for each.
struct Picture {
    const char* name;
    int width, height;
    void (*boards)(HWND w, int x, int y);
    int x;
};

// Each size leaves room around its boards: the horizontal ones reach x = 198 of 210 and y = 116 of
// 122.
const Picture kPictures[] = {
    {"knoblib_vertical", 150, 214, redundancyBoards, 11},
    {"knoblib_horizontal", 210, 122, horizontalBoards, 10},
    {"knoblib_statuspanel", 210, 166, panelBoards, 10},
};

// The boards are drawn into a new holder for each picture, and nothing moves the clock before the
// comparison, so the flashing port is still dark.
TEST_F(KnobTest, EachFormLooksAsItShould) {
    for (const Picture& p : kPictures) {
        HWND w = holder(p.width, p.height);
        p.boards(w, p.x, 8);
        EXPECT_TRUE(wintest::matchesReference(w, refDir(), p.name));
        DestroyWindow(w);
    }
}

// Puts the three sets of boards in one window. Control ids repeat between the sets, which does no
// harm here because nothing looks a board up by id.
TEST_F(KnobTest, TheDocumentationPictureShowsTheThreeForms) {
    HWND w = holder(372, 280);
    // The vertical set ends at x = 128, left of the 152 where the other two start, and the
    // horizontal set ends at y = 116, above the panels at 122.
    redundancyBoards(w, 11, 8);
    horizontalBoards(w, 152, 8);
    panelBoards(w, 152, 122);
    std::string path = wintest::snapshotDir() + "/knoblib-board.png";
    ASSERT_TRUE(hubwin::saveWindowPng(w, path));
    EXPECT_TRUE(wintest::textsFit(w));
    // The copy for the documentation is written when HUBDESK_DOCS_DIR is set and not empty.
    // Otherwise the picture stays in the snapshot directory and the test is no less complete.
    if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"); docs && *docs)
        ASSERT_TRUE(hubwin::saveWindowPng(w, std::string(docs) + "/knoblib-board.png"));
}

}  // namespace
