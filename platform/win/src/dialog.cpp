// The dialog manager: dialog templates read into windows and controls,
// dialog units, the dialog class and its default procedure, modal loops
// (owner disabled, every message of the process dispatched, EndDialog
// honoured from any nested call), modeless dialogs, the keyboard
// interface and the item helpers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "internal/paint_internal.h"
#include "internal/window.h"
#include "windlg.h"
#include "windows.h"
#include "src/controls/control_common.h"

namespace hubwin::internal {
namespace {

// Builds dialog windows from packed byte templates and runs them modally or modelessly. Creation
// parses the bytes, creates a hidden window, hangs a DialogState on it, adds the controls and then
// calls the application's procedure with WM_INITDIALOG. From then on DefDlgProc offers messages to
// that procedure first and falls back to the default handling when it returns zero. Each modal
// call keeps a frame in one shared list; EndDialog only marks the frame, and the loop that owns it
// hides and destroys the window. Templates looked up by name are found, used and then released, in
// that order.
constexpr const char* kDialogClass = "#32770";

// ---- Templates -------------------------------------------------------------

struct ItemTemplate {
    // Position and size are in dialog units; createFromTemplate turns them into pixels with dlgX
    // and dlgY once the font is known.
    int x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    DWORD style = 0;
    std::string cls;
    std::string text;
};

// The parsed form holds its own copies of the strings, so the template bytes are no longer needed
// once parseTemplate has returned.
struct DialogTemplate {
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, cls, caption;
    // Nonzero when the menu is given by number. The menu string then holds "#" and that number,
    // and the menu is loaded by the ordinal instead of the string.
    WORD menuOrdinal = 0;
    // The size and the face name are filled only when the style has DS_SETFONT.
    int pointSize = 0;
    std::string face;
    std::vector<ItemTemplate> items;
};

// A forward-only cursor over the template. Each read moves the pointer, so calls must come in
// exactly the order the fields are stored.
class Reader {
public:
    explicit Reader(const uint8_t* p) : p_(p) {}
    uint8_t u8() { return *p_++; }
    uint16_t u16() {
        // Built byte by byte, low byte first, so the data needs no alignment: 0x34 0x12 gives
        // 0x1234.
        uint16_t v = static_cast<uint16_t>(p_[0] | (p_[1] << 8));
        p_ += 2;
        return v;
    }
    // Reinterprets the same two bytes as signed, so 0xFFFF reads as -1 and positions may be
    // negative.
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() {
        // Each byte is widened before the shift, so a top byte of 0x80 or more does not run into
        // the sign bit of an int.
        uint32_t v = static_cast<uint32_t>(p_[0]) | (static_cast<uint32_t>(p_[1]) << 8) |
                     (static_cast<uint32_t>(p_[2]) << 16) | (static_cast<uint32_t>(p_[3]) << 24);
        p_ += 4;
        return v;
    }
    std::string str() {
        std::string s(reinterpret_cast<const char*>(p_));
        // Steps over the terminator too; an empty string still uses up one byte.
        p_ += s.size() + 1;
        return s;
    }
    // A string, or 0xFF and an ordinal.
    std::string nameOrOrdinal(WORD* ordinal) {
        // The bytes FF 05 00 set the ordinal to 5 and return "#5". For a plain string the ordinal
        // is left untouched, so callers start it at 0.
        if (*p_ == 0xFF) {
            ++p_;
            WORD v = u16();
            if (ordinal) *ordinal = v;
            std::string name(1, '#');
            name += std::to_string(v);
            return name;
        }
        return str();
    }
    void skip(size_t n) { p_ += n; }

private:
    const uint8_t* p_;
};

// The order is part of the template format: a class byte of 0x80 picks the first entry and 0x85
// the last.
const char* const kItemClasses[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};

DialogTemplate parseTemplate(const void* data) {
    DialogTemplate t;
    Reader r(static_cast<const uint8_t*>(data));
    t.style = r.u32();
    // The item count is a single byte, so a template holds at most 255 controls.
    int count = r.u8();
    t.x = r.i16();
    t.y = r.i16();
    t.cx = r.i16();
    t.cy = r.i16();
    t.menu = r.nameOrOrdinal(&t.menuOrdinal);
    t.cls = r.nameOrOrdinal(nullptr);
    t.caption = r.str();
    // The font fields are stored only when this flag is set. Reading them without it would shift
    // every item that follows.
    if (t.style & DS_SETFONT) {
        t.pointSize = r.u16();
        t.face = r.str();
    }
    for (int i = 0; i < count; ++i) {
        ItemTemplate it;
        it.x = r.i16();
        it.y = r.i16();
        it.cx = r.i16();
        it.cy = r.i16();
        it.id = r.u16();
        it.style = r.u32();
        uint8_t first = r.u8();
        // One byte stands for a predefined class: 0x82 minus 0x80 is 2, which gives "static".
        if (first >= 0x80 && first <= 0x85) {
            it.cls = kItemClasses[first - 0x80];
        } else {
            // A class named in full: its first byte is already read.
            if (first) {
                // The byte already taken is put back in front of the rest: 'B' followed by "ox"
                // gives "Box". A first byte of zero is itself the terminator of an empty name, so
                // nothing more is read for it.
                it.cls.assign(1, static_cast<char>(first));
                it.cls += r.str();
            }
        }
        WORD textOrdinal = 0;
        it.text = r.nameOrOrdinal(&textOrdinal);
        // A length byte and that many extra bytes end each item. They are not kept, but must be
        // stepped over to reach the next item.
        uint8_t extra = r.u8();
        r.skip(extra);
        t.items.push_back(std::move(it));
    }
    return t;
}

// ---- Dialog state ------------------------------------------------------------

struct DialogState : WindowExtension {
    // May be null; the dialog then runs on the default handling alone.
    DLGPROC proc = nullptr;
    // 0 means the template chose no font: units are measured with the system font and controls get
    // no WM_SETFONT.
    HFONT font = 0;
    // Set only when this code created the font, and cleared on deletion so that the font is
    // deleted once.
    bool ownsFont = false;
    // Pixels covered by 4 horizontal and by 8 vertical dialog units; createFromTemplate overwrites
    // the defaults with measured values.
    int baseX = 8, baseY = 16;
    // The control that had the focus when the dialog was last deactivated. It may have been
    // destroyed since, so it is checked with IsWindow before use.
    HWND focusBeforeDeactivate = 0;
};

// One running modal call, shared between the list and the call's own stack. The result counts only
// once ended is set.
struct ModalFrame {
    HWND dialog = 0;
    bool ended = false;
    int result = 0;
};

std::vector<std::shared_ptr<ModalFrame>>& modalFrames() {
    // Allocated once and not destroyed at exit. New frames go to the back, so the innermost dialog
    // is last.
    static auto* frames = new std::vector<std::shared_ptr<ModalFrame>>;
    return *frames;
}

DialogState* dialogState(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w || !w->extension) return nullptr;
    // Yields null for a window whose extension is of another type, which is what makes isDialog
    // work. It is also null while CreateWindowEx is still running, since the state is attached
    // afterwards; messages sent that early do not reach the application's procedure.
    return dynamic_cast<DialogState*>(w->extension.get());
}

bool isDialog(HWND hwnd) { return dialogState(hwnd) != nullptr; }

void baseUnits(HFONT font, int* x, int* y) {
    HDC dc = GetDC(0);
    // The previous object is selected back before the DC is released, because the screen DC must
    // not keep a font that the dialog later deletes.
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    *x = std::max(1, tm.tmAveCharWidth);
    *y = std::max(1, tm.tmHeight);
}

// Four horizontal units make one base width: with a base of 8, 50 units are 100 pixels. Division
// truncates, so with a base of 7, 5 units are 35 / 4 = 8.
int dlgX(const DialogState& s, int du) { return du * s.baseX / 4; }
// Eight vertical units make one base height: with a base of 16, 14 units are 28 pixels.
int dlgY(const DialogState& s, int du) { return du * s.baseY / 8; }

LONG callProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    DialogState* s = dialogState(hwnd);
    *handled = false;
    if (!s || !s->proc) return 0;
    // The state is not touched after this call, because the procedure may destroy the window and
    // the state with it.
    BOOL r = s->proc(hwnd, msg, wParam, lParam);
    *handled = r != 0;
    return r;
}

// A control that may take the focus; the dialog itself may not be shown
// yet, so the control's own styles count.
bool usable(HWND c) {
    DWORD style = controls::styleOf(c);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

HWND firstTabStop(HWND dialog) {
    Window* w = findWindow(dialog);
    if (!w) return 0;
    for (HWND c : w->children)
        if ((controls::styleOf(c) & WS_TABSTOP) && usable(c)) return c;
    return 0;
}

// The default button is not stored anywhere; each child is asked, and the first that reports
// itself as default wins.
HWND defaultButton(HWND dialog) {
    Window* w = findWindow(dialog);
    if (!w) return 0;
    for (HWND c : w->children) {
        LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        if (code & DLGC_DEFPUSHBUTTON) return c;
    }
    return 0;
}

void selectAllIfEdit(HWND control) {
    // Controls that do not report DLGC_HASSETSEL are left alone. The range packs start 0 in the
    // low word and end 0x7FFF in the high word.
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
}

LRESULT CALLBACK dialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs from a static initializer and again before each dialog is created; the flag makes later
// calls do nothing.
void registerDialogClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = dialogWindowProc;
    // Reserves the window bytes in which DefDlgProc keeps DWL_MSGRESULT.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    // A system colour is passed as its index plus one, so that 0 can still mean no brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
}

// The comma expression exists for its side effect: the class is registered when the program's
// static objects are initialized.
const bool kDialogClassRegistered = (registerDialogClass(), true);

// Returns 0 when creation fails and also when the dialog is destroyed while its controls are made
// or during WM_INITDIALOG. The frame is null for modeless dialogs.
HWND createFromTemplate(HINSTANCE instance, const void* data, HWND owner, DLGPROC proc,
                        LPARAM init, ModalFrame* frame) {
    if (!data) return 0;
    registerDialogClass();
    DialogTemplate t = parseTemplate(data);
    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    if (t.style & DS_SETFONT) {
        // Points to pixels at 96 dots per inch.
        int height = -(t.pointSize * 96 + 36) / 72;
        // The added 36 is half of 72 and rounds to the nearest pixel: 8 points give (768 + 36) /
        // 72 = 11, passed as -11. The minus sign asks for a character height instead of a cell
        // height.
        state->font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                 t.face.c_str());
        state->ownsFont = state->font != 0;
    }
    // Must come after the font is made, since every size below depends on these units.
    baseUnits(state->font, &state->baseX, &state->baseY);

    // The window stays hidden while controls are added and the procedure initializes them; the
    // template's own WS_VISIBLE is honoured at the end.
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    HWND top = owner ? topLevelOf(owner) : 0;
    int w = dlgX(*state, t.cx), h = dlgY(*state, t.cy);
    HMENU menu = 0;
    if (!t.menu.empty())
        menu = LoadMenu(instance, t.menuOrdinal ? MAKEINTRESOURCE(t.menuOrdinal) : t.menu.c_str());
    // The template's size is that of the client area, so the frame is added around it. A menu
    // takes up room only in a window that is not a child.
    RECT in = frameInsets(style, exStyle, menu != 0 && !(style & WS_CHILD));
    POINT at{dlgX(*state, t.x), dlgY(*state, t.y)};
    // A dialog is placed relative to its owner's client area.
    if (owner && !(t.style & DS_ABSALIGN)) ClientToScreen(owner, &at);
    HWND parent = (style & WS_CHILD) ? owner : top;
    // A template that names its own class must have a window procedure that calls DefDlgProc, or
    // its dialog procedure sees nothing after WM_INITDIALOG.
    const char* cls = t.cls.empty() ? kDialogClass : t.cls.c_str();
    HWND dlg = CreateWindowEx(exStyle, cls, t.caption.c_str(), style, at.x, at.y,
                              w + in.left + in.right, h + in.top + in.bottom, parent, menu,
                              instance, nullptr);
    // No window has taken over the font or the menu yet, so both are released here.
    if (!dlg) {
        if (state->ownsFont) DeleteObject(state->font);
        if (menu) DestroyMenu(menu);
        return 0;
    }
    // Set before any control exists, so that EndDialog called from WM_INITDIALOG already finds the
    // frame.
    if (frame) frame->dialog = dlg;
    Window* wnd = findWindow(dlg);
    HFONT font = state->font;
    // The window owns the state from here on. This plain pointer is good only while the window
    // lives, hence the IsWindow checks below.
    DialogState* kept = state.get();
    wnd->extension = std::move(state);
    wnd->font = font;
    for (const ItemTemplate& it : t.items) {
        // For a child window the menu argument carries the control's id.
        HWND c = CreateWindowEx(0, it.cls.c_str(), it.text.c_str(), it.style | WS_CHILD,
                                dlgX(*kept, it.x), dlgY(*kept, it.y), dlgX(*kept, it.cx),
                                dlgY(*kept, it.cy), dlg, static_cast<HMENU>(it.id), instance, nullptr);
        if (!IsWindow(dlg)) return 0;
        if (c && font) SendMessage(c, WM_SETFONT, font, FALSE);
    }
    HWND focus = firstTabStop(dlg);
    // Called directly, so the return value arrives unchanged. Nonzero asks for the focus to be set
    // here; zero means the procedure has placed it itself.
    BOOL setFocus = kept->proc ? kept->proc(dlg, WM_INITDIALOG, focus, init) : TRUE;
    if (!IsWindow(dlg)) return 0;
    if (t.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOWNORMAL);
    // The procedure may have destroyed the control that was chosen before it ran.
    if (setFocus && focus && IsWindow(focus)) {
        SetFocus(focus);
        selectAllIfEdit(focus);
    }
    return dlg;
}

// The next control in tab order (wrapping), or in the control's group.
HWND nextTab(HWND dialog, HWND from, bool previous) {
    Window* w = findWindow(dialog);
    if (!w || w->children.empty()) return 0;
    const std::vector<HWND>& all = w->children;
    int n = static_cast<int>(all.size());
    int at = static_cast<int>(std::find(all.begin(), all.end(), from) - all.begin());
    // A starting window that is not a child, such as the dialog itself, is placed so that the
    // first step lands on the first control going forward and on the last going back.
    if (at >= n) at = previous ? 0 : n - 1;
    for (int k = 1; k <= n; ++k) {
        // Adding n before the second remainder keeps the index positive: from 0 backwards among 5
        // it is (-1 + 5) % 5 = 4. The last step returns to the start, so a lone tab stop yields
        // itself.
        HWND c = all[static_cast<size_t>(((at + (previous ? -k : k)) % n + n) % n)];
        if ((controls::styleOf(c) & WS_TABSTOP) && usable(c)) return c;
    }
    return 0;
}

HWND nextInGroup(HWND dialog, HWND from, bool previous) {
    Window* w = findWindow(dialog);
    if (!w) return 0;
    const std::vector<HWND>& all = w->children;
    auto it = std::find(all.begin(), all.end(), from);
    if (it == all.end()) return 0;
    // A group runs from the nearest WS_GROUP control at or before this one up to the next one.
    // With A and C marked in A B C D, starting from B gives A and B.
    auto first = it;
    while (first != all.begin() && !(controls::styleOf(*first) & WS_GROUP)) --first;
    auto last = it + 1;
    while (last != all.end() && !(controls::styleOf(*last) & WS_GROUP)) ++last;
    std::vector<HWND> group(first, last);
    int n = static_cast<int>(group.size());
    int at = static_cast<int>(std::find(group.begin(), group.end(), from) - group.begin());
    for (int k = 1; k <= n; ++k) {
        HWND c = group[static_cast<size_t>(((at + (previous ? -k : k)) % n + n) % n)];
        // Tab stops play no part here, since inside a group usually one control has the style.
        if (usable(c)) return c;
    }
    return from;
}

// The control whose text marks ch with "&" (without case), or 0.
HWND mnemonicTarget(HWND dialog, char ch) {
    Window* w = findWindow(dialog);
    if (!w || !ch) return 0;
    char want = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (HWND c : w->children) {
        if (!usable(c)) continue;
        const std::string& text = controls::windowText(c);
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&') continue;
            // A doubled "&" is a literal ampersand and both are passed over: in "R&&D &Save" the
            // mark found is the S.
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            // Only the first real mark of a text counts; when it does not match, the search moves
            // on to the next control.
            if (std::tolower(static_cast<unsigned char>(text[i + 1])) == want) return c;
            break;
        }
    }
    return 0;
}

// A mnemonic: a button is pressed, a label or a group box gives the focus
// to the control after it.
void useMnemonic(HWND dialog, HWND target) {
    LRESULT code = SendMessage(target, WM_GETDLGCODE, 0, 0);
    // A group box is excluded by its DLGC_STATIC bit. Space down and up lets the control run its
    // own press handling.
    if ((code & DLGC_BUTTON) && !(code & DLGC_STATIC)) {
        SetFocus(target);
        SendMessage(target, WM_KEYDOWN, VK_SPACE, 0);
        SendMessage(target, WM_KEYUP, VK_SPACE, 0);
        return;
    }
    if (HWND next = nextTab(dialog, target, false)) {
        SetFocus(next);
        selectAllIfEdit(next);
    }
}

void pressButton(HWND dialog, int id) {
    // A missing control does not stop the command, so Escape sends IDCANCEL even in a dialog
    // without a Cancel button.
    HWND control = GetDlgItem(dialog, id);
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(control, BN_CLICKED));
}

LRESULT defaultDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* s = dialogState(hwnd);
    switch (msg) {
    case WM_CLOSE:
        // Closing a dialog is pressing its Cancel.
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(hwnd, IDCANCEL), 0));
        return 0;
    // Deactivation remembers the focused child and activation gives the focus back to it, or to
    // the first tab stop if it is gone.
    case WM_ACTIVATE:
        if (!s) return 0;
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hwnd, f)) s->focusBeforeDeactivate = f;
        } else {
            HWND f = s->focusBeforeDeactivate;
            if (!f || !IsWindow(f) || !IsChild(hwnd, f)) f = firstTabStop(hwnd);
            if (f) SetFocus(f);
        }
        return 0;
    // The dialog window does not keep the focus itself but hands it to a control.
    case WM_SETFOCUS: {
        HWND f = s && s->focusBeforeDeactivate && IsWindow(s->focusBeforeDeactivate)
                     ? s->focusBeforeDeactivate
                     : firstTabStop(hwnd);
        if (f) SetFocus(f);
        return 0;
    }
    case WM_NCDESTROY:
        // Child windows are already destroyed by this message, so no control still uses the font.
        if (s && s->ownsFont) {
            DeleteObject(s->font);
            s->ownsFont = false;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case DM_GETDEFID: {
        HWND b = defaultButton(hwnd);
        // The id is in the low word and DC_HASDEFID in the high word; plain 0 means there is no
        // default button.
        return b ? MAKELRESULT(GetDlgCtrlID(b), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
        HWND old = defaultButton(hwnd);
        HWND now = GetDlgItem(hwnd, wParam);
        // The old button is demoted before the new one is promoted, so two buttons do not show as
        // default at once.
        if (old && old != now) SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (now) SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_GETDLGCODE:
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK dialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

}  // namespace
}  // namespace hubwin::internal

using namespace hubwin::internal;

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* s = dialogState(hwnd);
    // Cleared so that a value left by an earlier message is not returned. A nested message to the
    // same dialog clears it again, so a procedure should set it just before returning.
    if (s) SetWindowLong(hwnd, DWL_MSGRESULT, 0);
    bool handled = false;
    LONG r = callProc(hwnd, msg, wParam, lParam, &handled);
    // These answer with the procedure's own value.
    switch (msg) {
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        if (handled) return r;
        break;
    default:
        break;
    }
    // The window bytes are gone if the procedure destroyed the dialog; its own return value is
    // used then.
    if (handled) return IsWindow(hwnd) ? GetWindowLong(hwnd, DWL_MSGRESULT) : r;
    if (!IsWindow(hwnd)) return 0;
    return defaultDialogProc(hwnd, msg, wParam, lParam);
}

// Returns the value given to EndDialog, or -1 when the dialog could not be made or ended in
// another way.
int DialogBoxIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND owner,
                           DLGPROC proc, LPARAM init) {
    if (owner && !IsWindow(owner)) return -1;
    auto frame = std::make_shared<ModalFrame>();
    // Entered before creation, because the procedure may call EndDialog during WM_INITDIALOG.
    // Every return after this point must go through finish.
    modalFrames().push_back(frame);
    HWND top = owner ? topLevelOf(owner) : 0;
    HWND dlg = createFromTemplate(instance, dialogTemplate, owner, proc, init, frame.get());
    auto finish = [&](int result) {
        auto& frames = modalFrames();
        frames.erase(std::remove(frames.begin(), frames.end(), frame), frames.end());
        return result;
    };
    if (!dlg) return finish(frame->ended ? frame->result : -1);
    // The owner takes no input while the dialog is up.
    bool ownerWasEnabled = top && IsWindowEnabled(top);
    // Only a window that was enabled here is enabled again later, so a nested dialog leaves an
    // owner that was already disabled as it was.
    if (ownerWasEnabled) EnableWindow(top, FALSE);
    // Skipped when the procedure ended the dialog while initializing, so it does not flash up.
    // Otherwise it is shown even without WS_VISIBLE in the template.
    if (!frame->ended && IsWindow(dlg)) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        SetActiveWindow(dlg);
    }
    MSG msg;
    while (!frame->ended && IsWindow(dlg)) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The quit belongs to the outer loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // The owner must be enabled before the dialog disappears, or activation could pass to some
    // other window.
    if (ownerWasEnabled && IsWindow(top)) EnableWindow(top, TRUE);
    if (IsWindow(dlg)) {
        ShowWindow(dlg, SW_HIDE);
        if (top && IsWindow(top)) SetActiveWindow(top);
        DestroyWindow(dlg);
    }
    return finish(frame->ended ? frame->result : -1);
}

int DialogBoxIndirect(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc) {
    return DialogBoxIndirectParam(instance, dialogTemplate, owner, proc, 0);
}

namespace {
// Leaves the resource loaded; each successful call is paired with releaseTemplate once the
// template has been read.
const void* findTemplate(HINSTANCE instance, LPCSTR name) {
    HRSRC r = FindResource(instance, name, RT_DIALOG);
    if (!r) return nullptr;
    HGLOBAL g = LoadResource(instance, r);
    return g ? LockResource(g) : nullptr;
}
void releaseTemplate(HINSTANCE instance, LPCSTR name) {
    if (HRSRC r = FindResource(instance, name, RT_DIALOG))
        if (HGLOBAL g = LoadResource(instance, r)) {
            // One release for this lookup, one for the load above.
            FreeResource(g);
            FreeResource(g);
        }
}
}  // namespace

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
    const void* t = findTemplate(instance, name);
    if (!t) return -1;
    int r = DialogBoxIndirectParam(instance, t, owner, proc, init);
    releaseTemplate(instance, name);
    return r;
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND owner,
                               DLGPROC proc, LPARAM init) {
    // Without a frame, EndDialog finds nothing to mark and only hides the window.
    return createFromTemplate(instance, dialogTemplate, owner, proc, init, nullptr);
}

HWND CreateDialogIndirect(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc) {
    return CreateDialogIndirectParam(instance, dialogTemplate, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
    const void* t = findTemplate(instance, name);
    if (!t) return 0;
    HWND dlg = CreateDialogIndirectParam(instance, t, owner, proc, init);
    // Can be released while the dialog lives on, because creation has copied all it needs from the
    // template.
    releaseTemplate(instance, name);
    return dlg;
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, name, owner, proc, 0);
}

// Does not destroy the dialog: the caller may go on using the window until its message handler
// returns to the modal loop.
void EndDialog(HWND dialog, int result) {
    auto& frames = modalFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        auto& f = *it;
        if (f->dialog == dialog) {
            f->ended = true;
            f->result = result;
            // Wakes the modal loop if it waits for a message.
            PostMessage(dialog, WM_NULL, 0, 0);
            return;
        }
    }
    // A modeless dialog just hides; its owner destroys it.
    if (isDialog(dialog)) ShowWindow(dialog, SW_HIDE);
}

// TRUE means the message is finished, dispatched included, so the caller must not dispatch it
// again. FALSE means it belongs to another window.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (!msg || !isDialog(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    HWND control = msg->hwnd;
    // The control says which keys it wants for itself. The dialog window is not asked and claims
    // none.
    LRESULT code = control != dialog ? SendMessage(control, WM_GETDLGCODE, 0, 0) : 0;
    if (msg->message == WM_KEYDOWN && !(code & DLGC_WANTALLKEYS)) {
        switch (msg->wParam) {
        case VK_TAB:
            // Leaving the switch lets the key be dispatched to the control below.
            if (code & DLGC_WANTTAB) break;
            if (HWND next = nextTab(dialog, control, GetKeyState(VK_SHIFT) < 0)) {
                SetFocus(next);
                selectAllIfEdit(next);
            }
            return TRUE;
        case VK_RETURN: {
            // A focused push button answers Enter, else the default one, else IDOK.
            if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                pressButton(dialog, GetDlgCtrlID(control));
                return TRUE;
            }
            HWND def = defaultButton(dialog);
            pressButton(dialog, def ? GetDlgCtrlID(def) : IDOK);
            return TRUE;
        }
        case VK_ESCAPE:
            pressButton(dialog, IDCANCEL);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = nextInGroup(dialog, control, back);
            if (!next || next == control) return TRUE;
            SetFocus(next);
            // Moving by arrow key also selects a radio button, which is done by a simulated click.
            if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
                SendMessage(next, WM_LBUTTONDOWN, 0, 0);
                SendMessage(next, WM_LBUTTONUP, 0, 0);
            }
            return TRUE;
        }
        default:
            break;
        }
    }
    // Plain letters act as mnemonics only where the control does not take typed text; with Alt
    // they do so everywhere.
    if (msg->message == WM_SYSCHAR || (msg->message == WM_CHAR && !(code & DLGC_WANTCHARS))) {
        if (HWND target = mnemonicTarget(dialog, static_cast<char>(msg->wParam))) {
            useMnemonic(dialog, target);
            return TRUE;
        }
        if (msg->message == WM_SYSCHAR) {
            MessageBeep(0);
            return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// A result of 0 can be a real zero or a failure; only the translated flag tells them apart. Spaces
// around the number are accepted, so " 42 " gives 42 while "12a" fails.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    char buf[64] = {};
    if (!GetDlgItem(dialog, id)) return 0;
    GetDlgItemText(dialog, id, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ') ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9') return 0;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Checked after each digit, so a long text stops well before the variable could overflow.
        if (value > 65535) return 0;
        ++p;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    if (negative) value = -value;
    if (isSigned && (value < -32768 || value > 32767)) return 0;
    if (translated) *translated = TRUE;
    return isSigned ? static_cast<UINT>(static_cast<int>(value)) : static_cast<UINT>(value);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char buf[16];
    // Only the low 16 bits are shown: 65535 appears as "-1" when signed and as "65535" when not.
    if (isSigned) std::snprintf(buf, sizeof buf, "%d", static_cast<int16_t>(value));
    else std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(static_cast<WORD>(value)));
    SetDlgItemText(dialog, id, buf);
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, static_cast<WPARAM>(check), 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    if (!GetDlgItem(dialog, id)) return 0;
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// The ids of the group must be consecutive; gaps are skipped. If the chosen id lies outside the
// range, all the buttons found are cleared.
void CheckRadioButton(HWND dialog, int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        if (GetDlgItem(dialog, id)) CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    return nextTab(dialog, control, previous != FALSE);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    return nextInGroup(dialog, control, previous != FALSE);
}

LONG GetDialogBaseUnits() {
    int x, y;
    baseUnits(0, &x, &y);
    // The width is in the low word and the height in the high word, both measured with the system
    // font.
    return MAKELONG(x, y);
}

void MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* s = dialogState(dialog);
    // The units depend on the dialog's own font, so a window that is not a dialog leaves the
    // rectangle unchanged.
    if (!s || !rect) return;
    rect->left = dlgX(*s, rect->left);
    rect->right = dlgX(*s, rect->right);
    rect->top = dlgY(*s, rect->top);
    rect->bottom = dlgY(*s, rect->bottom);
}
