// The progress panel: the counts of a compile with a percentage and a
// bar, and, with the main window's title and message lines and the four
// buttons, the in-window message box in which every error, warning and
// question of a run is asked while the window stays responsive.
#include "app.h"

#include "sprintb.h"

#include <oidbook.h>

#include <algorithm>

namespace mibforge {
namespace {

const char kPanelClass[] = "MibForgePanel";
// These texts, the answers below and buttons_ share one order, that of the ids from kBtnPrompt on,
// so id - kBtnPrompt indexes all three. Reordering one means reordering the others and the ids.
const char* const kButtonTexts[4] = {"Prompt", "Log", "OK", "Cancel"};
constexpr int kAnswers[4] = {kAnswerPrompt, kAnswerLog, kAnswerOk, kAnswerCancel};

// The text is painted when the message pump next finds the queue empty:
// painting every count at once would cost more than the compile.
void setText(HWND parent, int id, const std::string& text) {
    if (HWND w = GetDlgItem(parent, id))
        SetWindowText(w, text.c_str());
}

// Until app().panel is set, WM_PAINT goes to DefWindowProc, which validates the region; a region
// left invalid would bring the message again and again.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT && app().panel) {
        app().panel->paint(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// Creates every window at a dummy size of 10 by 10 and leaves the real positions to place(), which
// finds the children by their ids. The four buttons are children of main, not of window_, so
// hiding the panel does not hide them. The first window that cannot be made ends the method with
// false.
bool ProgressPanel::create(HWND main, const RECT& area, const Units& u, int clientWidth, int clientHeight) {
    HINSTANCE inst = app().instance;
    WNDCLASS wc{};
    // Registering a class name twice fails, so a second panel in the same instance uses the class
    // already there.
    if (!GetClassInfo(inst, kPanelClass, &wc)) {
        wc.lpfnWndProc = PanelProc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kPanelClass;
        if (!RegisterClass(&wc))
            return false;
    }
    window_ = CreateWindow(kPanelClass, "", WS_CHILD, 0, 0, 10, 10, main, static_cast<HMENU>(kIdPanel), inst, nullptr);
    if (!window_)
        return false;
    auto make = [&](const char* cls, const char* text, DWORD style, int id) {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_, static_cast<HMENU>(id),
                            inst, nullptr) != 0;
    };
    const char* headings[] = {"Added", "Current", "Total", "Object:", "LineNumber:"};
    // Ids 10 to 12 are the centred column headings, 13 and 14 the right-aligned row labels;
    // place() uses the same numbers.
    for (int i = 0; i < 5; ++i)
        if (!make("static", headings[i], i < 3 ? SS_CENTER : SS_RIGHT, 10 + i))
            return false;
    // Needs the ids of the count fields to be consecutive from kIdAddedField to
    // kIdTotalLinesField, as does the loop in reset().
    for (int id = kIdAddedField; id <= kIdTotalLinesField; ++id)
        if (!make("edit", "0", WS_BORDER | ES_READONLY | ES_RIGHT, id))
            return false;
    ShowWindow(GetDlgItem(window_, kIdCurrentLineField), SW_HIDE);
    if (!make("static", "0% Complete", SS_CENTER, kIdPercentText))
        return false;
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = CreateWindow("button", kButtonTexts[i], WS_CHILD | BS_PUSHBUTTON, 0, 0, 10, 10, main,
                                   static_cast<HMENU>(kBtnPrompt + i), inst, nullptr);
        if (!buttons_[i])
            return false;
        // Cancel alone starts enabled, because it has a use without a question: it stops a run or
        // closes the main window.
        EnableWindow(buttons_[i], i == 3);
    }
    place(area, u, clientWidth, clientHeight);
    return true;
}

// Lays out the panel's children and the buttons for a new size. It also sets bar_ and barWidth_,
// which paint() and refresh() work with, so it has to run before either draws or scales the bar.
void ProgressPanel::place(const RECT& area, const Units& u, int W, int H) {
    const int c = u.c, h = u.h, b = u.b, r = 3 * h / 2;
    int width = area.right - area.left, height = area.bottom - area.top;
    MoveWindow(window_, area.left, area.top, width, height, TRUE);
    const int headingX[3] = {12 * c, 19 * c + 3, 26 * c + 1};
    for (int i = 0; i < 3; ++i)
        MoveWindow(GetDlgItem(window_, 10 + i), headingX[i], h / 4, 7 * c, h, TRUE);
    MoveWindow(GetDlgItem(window_, 13), 0, r + h / 4, 11 * c, h, TRUE);
    MoveWindow(GetDlgItem(window_, 14), 0, 2 * r + h / 4, 11 * c, h, TRUE);
    struct Place {
        int id, x, y;
    } const fields[] = {
        {kIdAddedField, 12 * c, r},          {kIdCurrentObjectField, 19 * c - 1, r},
        {kIdCurrentLineField, 19 * c - 1, 2 * r - 1}, {kIdTotalObjectsField, 26 * c - 2, r},
        {kIdTotalLinesField, 26 * c - 2, 2 * r - 1},
    };
    for (const auto& f : fields)
        MoveWindow(GetDlgItem(window_, f.id), f.x, f.y, 7 * c, r, TRUE);
    // The bar at the panel's foot with the percentage one line above it,
    // both below the rows of counts however low the panel is.
    barWidth_ = W / 2 - 3 * c;
    // With h = 16 and r = 24, a panel 120 high puts the percentage at max(78, 70) = 78 and the bar
    // from 95 to 118. At a height of 100 the second term wins: the percentage stands at 70 and the
    // bar shrinks to 11, from 87 to 98.
    int percentY = std::max(height - r - h - 2, 3 * r - 2);
    int barHeight = std::max(h / 2, std::min(r, height - (percentY + h + 1) - 2));
    bar_ = RECT{c, percentY + h + 1, c + barWidth_, percentY + h + 1 + barHeight};
    MoveWindow(GetDlgItem(window_, kIdPercentText), c, percentY, 35 * c, h, TRUE);
    // Four buttons of 8 * c and a margin of c on both sides take 34 * c; the rest is split into
    // three gaps. With W = 640 and c = 8 a gap is 368 / 3 = 122, and the buttons start at 8, 194,
    // 380 and 566.
    for (int t = 0; t < 4; ++t)
        MoveWindow(buttons_[t], c + t * (8 * c + (W - 34 * c) / 3), H - b - h, 8 * c, b, TRUE);
    InvalidateRect(window_, nullptr, TRUE);
}

// Without withButtons the buttons keep whatever visibility they have.
void ProgressPanel::show(bool visible, bool withButtons) {
    ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
    if (withButtons)
        for (HWND button : buttons_)
            ShowWindow(button, visible ? SW_SHOW : SW_HIDE);
}

void ProgressPanel::reset() {
    if (!window_)
        return;
    for (int id = kIdAddedField; id <= kIdTotalLinesField; ++id)
        setText(window_, id, "0");
    setText(window_, kIdPercentText, "0% Complete");
    last_ = Progress{};
    pass1Lines_ = 0;
    barFilled_ = 0;
    InvalidateRect(window_, &bar_, TRUE);
    // Has WM_PAINT sent at once instead of waiting for an empty queue, so barFilled_ must already
    // be 0 here or the old bar would be drawn again.
    UpdateWindow(window_);
}

void ProgressPanel::paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // The whole bar is wiped first because refresh() invalidates it without erasing; a bar that
    // became shorter would otherwise keep its old black part.
    FillRect(dc, &bar_, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &bar_, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (barFilled_ > 0) {
        RECT filled = bar_;
        filled.right = bar_.left + barFilled_;
        FillRect(dc, &filled, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(hwnd, &ps);
}

// The same counts go to different fields by phase. Before storing, the line count fills the total
// and is remembered in pass1Lines_; while storing, it fills the current line. Total objects are
// written only in the first phase, current, added and the percentage only in the second.
void ProgressPanel::refresh(int mode, const Progress& p) {
    last_ = p;
    if (!window_)
        return;
    bool line = mode == kRefreshLine || mode == kRefreshAll;
    bool count = mode == kRefreshCount || mode == kRefreshAll;
    if (!p.storing) {
        if (line) {
            setText(window_, kIdTotalLinesField, std::to_string(p.line));
            pass1Lines_ = p.line;
        }
        if (count)
            setText(window_, kIdTotalObjectsField, std::to_string(p.total));
        return;
    }
    if (line)
        setText(window_, kIdCurrentLineField, std::to_string(p.line < pass1Lines_ ? p.line : pass1Lines_));
    if (count) {
        setText(window_, kIdCurrentObjectField, std::to_string(p.current));
        setText(window_, kIdAddedField, std::to_string(p.added));
        setText(window_, kIdPercentText, sprintb("%d%% Complete", p.percent()));
        int filled = 0;
        // Scales to pixels in 64 bits, with current capped at total so that the bar stays inside
        // its frame: 50 of 200 records on a barWidth_ of 296 fill 74.
        if (p.total)
            filled = static_cast<int>(static_cast<uint64_t>(barWidth_) * std::min(p.current, p.total) / p.total);
        // Repaints only when a pixel changes: 10,000 records on a bar of 296 pixels cause at most
        // 296 repaints as the count rises.
        if (filled != barFilled_) {
            barFilled_ = filled;
            InvalidateRect(window_, &bar_, FALSE);
        }
    }
}

void ProgressPanel::setStatus(const std::string& text) {
    if (HWND line = mainChild(kIdStatusLine))
        SetWindowText(line, text.c_str());
}

void ProgressPanel::setField(Field field, const std::string& text) {
    int id = field == Field::Name ? kIdNameField : field == Field::Identifier ? kIdIdentifierField : kIdSyntaxField;
    if (HWND w = mainChild(id))
        SetWindowText(w, text.c_str());
}

// The status words are tested in order of precedence: mandatory hides obsolete, and obsolete hides
// deprecated.
void ProgressPanel::nodeFlags(uint16_t bits) {
    static const char* const access[] = {"None", "Read Only", "Write Only", "Read/Write"};
    // Obsolete and deprecated objects say so rather than pass for
    // optional ones.
    const char* status = (bits & oidbook::kFlagMandatory)    ? "Mandatory"
                         : (bits & oidbook::kFlagObsolete)   ? "Obsolete"
                         : (bits & oidbook::kFlagDeprecated) ? "Deprecated"
                                                             : "Optional";
    // The mask keeps the index within the four texts whatever higher flags are set: 13 & 3 is 1,
    // "Read Only".
    if (HWND w = mainChild(kIdAccessField))
        SetWindowText(w, access[bits & 3]);
    if (HWND w = mainChild(kIdStatusField))
        SetWindowText(w, status);
}

void ProgressPanel::pump() { messagePump(); }

// Enables the buttons the low four bits select and moves the focus to the default one. As with
// MessageBox styles, 0x100 makes the second button the default and 0x200 the third. Enabling comes
// first because a disabled window does not take the focus.
void ProgressPanel::setButtons(int style) {
    auto enable = [&](int id, bool on) { EnableWindow(buttons_[id - kBtnPrompt], on); };
    auto focus = [&](int id) { SetFocus(buttons_[id - kBtnPrompt]); };
    switch (style & 0x0F) {
    case kStyleOk:
        for (int id = kBtnPrompt; id <= kBtnCancel; ++id)
            enable(id, false);
        enable(kBtnOk, true);
        focus(kBtnOk);
        break;
    case kStyleOkCancel:
        enable(kBtnOk, true), enable(kBtnCancel, true), enable(kBtnPrompt, false), enable(kBtnLog, false);
        focus((style & 0x100) ? kBtnCancel : kBtnOk);
        break;
    case kStyleYesNoCancel:
        enable(kBtnOk, false), enable(kBtnCancel, true), enable(kBtnPrompt, true), enable(kBtnLog, true);
        focus((style & 0x100) ? kBtnLog : (style & 0x200) ? kBtnCancel : kBtnPrompt);
        break;
    case kStyleYesNo:
        enable(kBtnOk, false), enable(kBtnCancel, false), enable(kBtnPrompt, true), enable(kBtnLog, true);
        focus((style & 0x100) ? kBtnLog : kBtnPrompt);
        break;
    default:
        break;
    }
}

// Shows the question and runs a message loop of its own until button() stores an answer and sets
// answerReady_. Other windows' messages are dispatched in that loop too, so their handlers can run
// before ask() returns.
int ProgressPanel::ask(const std::string& title, const std::string& text, int style) {
    // With no window to ask in, a box that offers a choice counts as cancelled and a plain OK box
    // as confirmed.
    if (!window_ || !app().main)
        return style & 0x0F ? kAnswerCancel : kAnswerOk;
    // Set before the loop dispatches a click, since button() takes a click for an answer only
    // while waiting_ is true.
    waiting_ = true;
    SetWindowText(mainChild(kIdTitleLine), title.c_str());
    // The compiler's messages come with every unprintable character
    // already made a blank.
    SetWindowText(mainChild(kIdMessageLine), text.c_str());
    setButtons(style);
    MSG msg;
    while (!answerReady_) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The quit belongs to the main loop: hand it on.
            PostQuitMessage(static_cast<int>(msg.wParam));
            answer_ = kAnswerCancel;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The answer is taken and both flags are cleared together; an answerReady_ left true would end
    // the next question before it was read.
    int answer = answer_;
    answerReady_ = false;
    waiting_ = false;
    return answer;
}

// Turns a click into an answer for ask(). Cancel has three meanings, tried in this order: it
// answers a waiting question, else stops a running compile, else closes the main window.
void ProgressPanel::button(int id) {
    // A second click that arrives before ask() has taken the first answer is dropped, as is an id
    // outside the four buttons.
    if (answerReady_ || id < kBtnPrompt || id > kBtnCancel)
        return;
    int answer = kAnswers[id - kBtnPrompt];
    for (int b = kBtnPrompt; b <= kBtnOk; ++b)
        EnableWindow(buttons_[b - kBtnPrompt], FALSE);
    if (answer != kAnswerCancel) {
        answer_ = answer;
        // A click without a waiting question leaves this false, so it cannot answer a later one.
        answerReady_ = waiting_;
        EnableWindow(buttons_[kBtnCancel - kBtnPrompt], TRUE);
        return;
    }
    if (waiting_) {
        clearTextLines();
        answer_ = kAnswerCancel;
        answerReady_ = true;
        // Cancel stays the way to stop a run that goes on.
        if (app().running)
            EnableWindow(buttons_[kBtnCancel - kBtnPrompt], TRUE);
        return;
    }
    if (app().running) {
        // Runs the hook installed by setCancelHook(); with none installed nothing happens, and the
        // window stays open either way.
        cancelRun();
        return;
    }
    if (app().main)
        DestroyWindow(app().main);
}

} // namespace mibforge
