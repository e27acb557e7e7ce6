// The "edit" class: single-line fields with a limit, alignment, the
// modified flag and horizontal scrolling; multiline fields (lines end at
// CR LF) with line queries and scroll bars drawn inside the client area.
#include <algorithm>
#include <cstring>
#include <vector>

#include "src/controls/control_common.h"
#include "src/controls/scroll_model.h"
#include "hubwin.h"
#include "winpresent.h"

namespace hubwin::controls {
namespace {

// Pixels kept free at the left and right of the text; layoutOf leaves one more pixel above and
// below in a multiline field.
constexpr int kMargin = 2;
// Counted in bytes, line breaks included, and in force until EM_LIMITTEXT sets another limit.
constexpr int kDefaultLimit = 30000;

// Selection ends are byte offsets into text and must stay within 0 and its size, since the helpers
// index and cut the string with them unchecked. selStart is the fixed end and may lie after
// selEnd, so code that needs an ordered range takes the min and max.
struct EditState : internal::WindowExtension {
    std::string text;
    int limit = kDefaultLimit;
    int selStart = 0;
    int selEnd = 0;  // the caret
    bool modified = false;
    bool focused = false;
    bool tracking = false;
    int scrollX = 0;    // pixels
    int firstLine = 0;  // multiline
    char password = 0;
    bool caretHidden = false;  // the off half of the caret's blink
};

// The caret blinks while a person sees the field (under the presenter);
// pictures taken headless always show it.
constexpr UINT kBlinkTimer = 0xEDC;
// Milliseconds per half of the blink, so a full on and off cycle takes 1060.
constexpr UINT kBlinkMs = 530;

// The style is read from the window at each call, so a change made by EM_SETREADONLY counts at
// once and no copy has to be kept in step.
bool multiline(HWND hwnd) { return (styleOf(hwnd) & ES_MULTILINE) != 0; }
bool readOnly(HWND hwnd) { return (styleOf(hwnd) & ES_READONLY) != 0; }

// Offsets where each line starts; a line ends before "\r\n" (or "\n").
std::vector<int> lineStarts(const EditState& s) {
    // Empty text still has one line, and a break at the very end opens an empty last line. For
    // "a\r\nb" the starts are 0 and 3.
    std::vector<int> starts{0};
    for (size_t i = 0; i < s.text.size(); ++i)
        if (s.text[i] == '\n') starts.push_back(static_cast<int>(i + 1));
    return starts;
}

int lineOf(const std::vector<int>& starts, int offset) {
    auto it = std::upper_bound(starts.begin(), starts.end(), offset);
    return static_cast<int>(it - starts.begin()) - 1;
}

int lineLength(const EditState& s, const std::vector<int>& starts, int line) {
    int begin = starts[static_cast<size_t>(line)];
    int end = line + 1 < static_cast<int>(starts.size()) ? starts[static_cast<size_t>(line + 1)] - 1
                                                          : static_cast<int>(s.text.size());
    if (end > begin && s.text[static_cast<size_t>(end - 1)] == '\r') --end;
    return std::max(0, end - begin);
}

struct Metrics {
    int height;
    int ave;
};

Metrics metricsOf(HWND hwnd) {
    TEXTMETRIC tm = fontMetrics(hwnd);
    return {tm.tmHeight, tm.tmAveCharWidth};
}

// Masks byte for byte, so the result is as long as the run and text offsets still fit it.
// Everything that measures or draws passes through here, which keeps caret and clicks in line with
// the masked characters.
std::string shown(const EditState& s, const std::string& run) {
    return s.password ? std::string(run.size(), s.password) : run;
}

// Measures on a screen DC with the control's own font, so it also works outside WM_PAINT. The old
// font goes back before the DC is released.
int widthOf(HWND hwnd, const std::string& run) {
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, internal::windowFont(hwnd));
    SIZE sz{};
    GetTextExtentPoint(dc, run.c_str(), static_cast<int>(run.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return sz.cx;
}

struct Layout {
    RECT text;
    RECT vbar, hbar;
    bool hasV = false, hasH = false;
    int rows = 1;
};

// Computes the geometry afresh on each call, so nothing has to be updated after a resize or a
// style change. Bars show whenever a multiline field has the scroll style, even if all the text
// fits.
Layout layoutOf(HWND hwnd) {
    Layout l{};
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD style = styleOf(hwnd);
    int w = scrollBarWidth();
    l.hasV = multiline(hwnd) && (style & WS_VSCROLL);
    l.hasH = multiline(hwnd) && (style & WS_HSCROLL);
    RECT inner = r;
    if (l.hasV) inner.right -= w;
    if (l.hasH) inner.bottom -= w;
    // Each bar stops where the other begins, so with both present the corner square belongs to
    // neither.
    l.vbar = {inner.right, r.top, r.right, inner.bottom};
    l.hbar = {r.left, inner.bottom, inner.right, r.bottom};
    l.text = inner;
    InflateRect(&l.text, -kMargin, multiline(hwnd) ? -1 : 0);
    // Counts whole rows only: 50 pixels of text height with a 16 pixel font give 3. The inner max
    // guards the division, the outer one keeps at least one row in a tiny field.
    l.rows = std::max(1, (l.text.bottom - l.text.top) / std::max(1, metricsOf(hwnd).height));
    return l;
}

// Measures each line anew, masked as it is drawn, so the cost grows with the text each time hModel
// is asked for.
int longestLine(HWND hwnd, const EditState& s) {
    std::vector<int> starts = lineStarts(s);
    int widest = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        int len = lineLength(s, starts, static_cast<int>(i));
        widest = std::max(widest, widthOf(hwnd, shown(s, s.text.substr(static_cast<size_t>(starts[i]), static_cast<size_t>(len)))));
    }
    return widest;
}

// The range ends at the last line, not at the last full page, so the final line can be scrolled up
// to the top of the field.
ScrollModel vModel(HWND hwnd, const EditState& s) {
    int lines = static_cast<int>(lineStarts(s).size());
    return ScrollModel{0, std::max(0, lines - 1), s.firstLine, true, IsWindowEnabled(hwnd) != FALSE};
}

ScrollModel hModel(HWND hwnd, const EditState& s) {
    Layout l = layoutOf(hwnd);
    int maxX = std::max(0, longestLine(hwnd, s) - (l.text.right - l.text.left) + 1);
    return ScrollModel{0, maxX, s.scrollX, false, IsWindowEnabled(hwnd) != FALSE};
}

// Keeps the caret in view: scrolls horizontally (and, multiline, by lines).
void revealCaret(HWND hwnd, EditState& s) {
    // Has to run after selEnd and text have their new values, as both scroll positions are derived
    // from them.
    Layout l = layoutOf(hwnd);
    int width = l.text.right - l.text.left;
    std::vector<int> starts = lineStarts(s);
    int line = lineOf(starts, s.selEnd);
    int begin = starts[static_cast<size_t>(line)];
    int x = widthOf(hwnd, shown(s, s.text.substr(static_cast<size_t>(begin), static_cast<size_t>(s.selEnd - begin))));
    // A single-line field that is right-aligned or centred scrolls only with ES_AUTOHSCROLL;
    // others always follow the caret.
    bool autoScroll = multiline(hwnd) || (styleOf(hwnd) & ES_AUTOHSCROLL) ||
                      (styleOf(hwnd) & (ES_RIGHT | ES_CENTER)) == 0;
    if (autoScroll) {
        // Jumps so that a third of the width stays beyond the caret, which avoids scrolling on
        // each further character. With a width of 90, a caret at 200 beyond the right edge gives
        // scrollX 140, and one at 100 left of the view gives 70.
        if (x < s.scrollX) s.scrollX = std::max(0, x - width / 3);
        else if (x > s.scrollX + width - 1) s.scrollX = x - width + width / 3;
    }
    if (multiline(hwnd)) {
        if (line < s.firstLine) s.firstLine = line;
        else if (line >= s.firstLine + l.rows) s.firstLine = line - l.rows + 1;
    }
}

// The common end of each text change. The window's text, the scroll position and the modified flag
// are settled before the parent is told, so a parent that queries the control from EN_UPDATE or
// EN_CHANGE meets the new state.
void changed(HWND hwnd, EditState& s, bool byUser) {
    setWindowText(hwnd, s.text);
    revealCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (byUser) s.modified = true;
    notifyParent(hwnd, EN_UPDATE);
    notifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection, keeping within the limit; answers false when
// nothing (or not all) could go in.
bool replaceSelection(HWND hwnd, EditState& s, std::string insert, bool byUser) {
    // The selection may have been made backwards, so order its ends first.
    int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
    if (!multiline(hwnd)) {
        // A single-line field must not hold line breaks; they are taken out and the rest joined,
        // so "a\r\nb" goes in as "ab".
        insert.erase(std::remove_if(insert.begin(), insert.end(), [](char c) { return c == '\r' || c == '\n'; }),
                     insert.end());
    }
    DWORD style = styleOf(hwnd);
    for (char& c : insert) {
        if (style & ES_UPPERCASE) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (style & ES_LOWERCASE) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The selected bytes count as free because they are about to go. With a limit of 10, text of 8
    // and 3 selected, room is 5, so an insert of 7 is cut to 5 and the answer is false.
    int room = s.limit - (static_cast<int>(s.text.size()) - (b - a));
    bool fits = static_cast<int>(insert.size()) <= room;
    // Room can be negative, since text set by the program may exceed the limit; then nothing is
    // inserted.
    if (!fits) insert.resize(static_cast<size_t>(std::max(0, room)));
    // Nothing to insert and nothing to remove: leave before changed, so the parent gets no
    // EN_CHANGE for text that stayed the same.
    if (insert.empty() && a == b) {
        if (!fits) notifyParent(hwnd, EN_MAXTEXT);
        return fits;
    }
    s.text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), insert);
    // The selection collapses behind the inserted text, and must do so before changed, whose
    // revealCaret reads selEnd against the new text.
    s.selStart = s.selEnd = a + static_cast<int>(insert.size());
    changed(hwnd, s, byUser);
    if (!fits) notifyParent(hwnd, EN_MAXTEXT);
    return fits;
}

// Turns a client point into the nearest caret offset, by measuring ever longer prefixes of the
// line until one reaches past the point.
int charAt(HWND hwnd, EditState& s, POINT p) {
    Layout l = layoutOf(hwnd);
    std::vector<int> starts = lineStarts(s);
    int line = 0;
    if (multiline(hwnd)) {
        line = s.firstLine + (p.y - l.text.top) / std::max(1, metricsOf(hwnd).height);
        // While the mouse is captured the point can lie above or below the field. It may then name
        // a line just out of view, which moveCaret scrolls to, but never one outside the text.
        line = std::clamp(line, 0, static_cast<int>(starts.size()) - 1);
    }
    int begin = starts[static_cast<size_t>(line)];
    int len = lineLength(s, starts, line);
    int target = p.x - l.text.left + s.scrollX;
    int best = begin;
    for (int i = 0; i <= len; ++i) {
        int w = widthOf(hwnd, shown(s, s.text.substr(static_cast<size_t>(begin), static_cast<size_t>(i))));
        if (w > target) {
            int prev = widthOf(hwnd, shown(s, s.text.substr(static_cast<size_t>(begin), static_cast<size_t>(i - 1 < 0 ? 0 : i - 1))));
            // Picks the nearer side of the character that was hit. With prefix widths 8 and 16, a
            // target of 11 goes before the second character and 13 goes after it. A point left of
            // the line gives its start.
            best = begin + ((target - prev) * 2 < (w - prev) ? std::max(0, i - 1) : i);
            return best;
        }
        best = begin + i;
    }
    return best;
}

// Fills the whole client area itself, because WM_ERASEBKGND does nothing for these controls.
void paint(HWND hwnd, EditState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH bg = controlColors(hwnd, dc, CTLCOLOR_EDIT);
    // Must follow controlColors, which lets the parent set the text colour in this DC. A disabled
    // field goes grey whatever the parent chose.
    COLORREF textColor = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, bg);
    Layout l = layoutOf(hwnd);
    HGDIOBJ oldFont = selectControlFont(hwnd, dc);
    int h = metricsOf(hwnd).height;
    std::vector<int> starts = lineStarts(s);
    int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
    // Confines the clipping to the text, so that long or scrolled lines cannot run into the
    // margin; it is undone before the bars are drawn, as they lie outside that rectangle.
    SaveDC(dc);
    IntersectClipRect(dc, l.text.left, l.text.top, l.text.right, l.text.bottom);
    SetBkMode(dc, TRANSPARENT);
    int first = multiline(hwnd) ? s.firstLine : 0;
    // One line more than the whole rows, so that a partly visible row at the bottom is drawn too;
    // the clip cuts off the rest.
    int last = multiline(hwnd) ? std::min<int>(static_cast<int>(starts.size()), first + l.rows + 1) : 1;
    for (int line = first; line < last; ++line) {
        int begin = starts[static_cast<size_t>(line)];
        int len = lineLength(s, starts, line);
        std::string run = shown(s, s.text.substr(static_cast<size_t>(begin), static_cast<size_t>(len)));
        int y = multiline(hwnd) ? l.text.top + (line - first) * h
                                : (client.top + client.bottom - h) / 2;
        int x = l.text.left - s.scrollX;
        if (!multiline(hwnd)) {
            int w = widthOf(hwnd, run), room = l.text.right - l.text.left;
            // Alignment applies only while the text is narrower than the field; a wider one is
            // placed by scrollX, like left-aligned text.
            if ((styleOf(hwnd) & ES_RIGHT) && w < room) x = l.text.right - w;
            else if ((styleOf(hwnd) & ES_CENTER) && w < room) x = l.text.left + (room - w) / 2;
        }
        SetTextColor(dc, textColor);
        TextOut(dc, x, y, run.c_str(), static_cast<int>(run.size()));
        // The selection, drawn over in the highlight colours.
        int sa = std::clamp(a - begin, 0, len), sb = std::clamp(b - begin, 0, len);
        if (s.focused && sb > sa) {
            int xa = x + widthOf(hwnd, run.substr(0, static_cast<size_t>(sa)));
            int xb = x + widthOf(hwnd, run.substr(0, static_cast<size_t>(sb)));
            fillRect(dc, {xa, y, xb, y + h}, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            std::string part = run.substr(static_cast<size_t>(sa), static_cast<size_t>(sb - sa));
            TextOut(dc, xa, y, part.c_str(), static_cast<int>(part.size()));
        }
        // The caret shows only with an empty selection. Its end offset counts as part of the line,
        // and since a line break lies between two lines, no offset matches both of them.
        if (s.focused && !s.caretHidden && a == b && s.selEnd >= begin && s.selEnd <= begin + len) {
            int xc = x + widthOf(hwnd, run.substr(0, static_cast<size_t>(s.selEnd - begin)));
            fillRect(dc, {xc, y, xc + 1, y + h}, GetSysColor(COLOR_WINDOWTEXT));
        }
    }
    RestoreDC(dc, -1);
    // The font was selected before SaveDC, so RestoreDC leaves it in place and it has to be taken
    // out separately.
    SelectObject(dc, oldFont);
    drawEdgeBars(dc, l.hasV ? &l.vbar : nullptr, vModel(hwnd, s), l.hasH ? &l.hbar : nullptr,
                 hModel(hwnd, s));
    EndPaint(hwnd, &ps);
}

// The caret shows again at once whenever it moves or the text changes.
void showCaretNow(HWND hwnd, EditState& s) {
    s.caretHidden = false;
    // Setting a timer that already runs starts its interval again, so the caret stays visible for
    // a full interval after each move.
    if (s.focused && hubwin::presenterRunning()) SetTimer(hwnd, kBlinkTimer, kBlinkMs, nullptr);
}

// Callers may pass an offset one step outside the text, such as -1 from the left arrow at the
// start; it is clamped here. With extend the fixed end stays, so the selection grows or shrinks.
void moveCaret(HWND hwnd, EditState& s, int to, bool extend) {
    to = std::clamp(to, 0, static_cast<int>(s.text.size()));
    showCaretNow(hwnd, s);
    s.selEnd = to;
    if (!extend) s.selStart = to;
    revealCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

std::string selectedText(const EditState& s) {
    int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
    return s.text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
}

// Copy, cut and paste through the clipboard. A password field gives
// nothing away; a single-line field takes the first line of a paste.
void copySelection(const EditState& s) {
    if (s.password || s.selStart == s.selEnd) return;
    hubwin::setClipboardText(selectedText(s));
}

void cutSelection(HWND hwnd, EditState& s) {
    if (s.password || s.selStart == s.selEnd || readOnly(hwnd)) return;
    // Copy first: replaceSelection removes the text and collapses the selection.
    copySelection(s);
    replaceSelection(hwnd, s, "", true);
}

void paste(HWND hwnd, EditState& s) {
    if (readOnly(hwnd) || !IsWindowEnabled(hwnd)) return;
    std::string text = hubwin::clipboardText();
    // Without this cut replaceSelection would join the lines of the paste. With no break in the
    // text, find_first_of gives npos and the whole of it is kept.
    if (!multiline(hwnd)) text = text.substr(0, text.find_first_of("\r\n"));
    if (text.empty()) return;
    // False means the limit cut the paste short; the part that fitted is already in the text.
    if (!replaceSelection(hwnd, s, text, true)) MessageBeep(0);
}

void keyDown(HWND hwnd, EditState& s, WPARAM key) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    // The shortcuts come before the plain keys, so that Shift with Delete cuts and never reaches
    // the VK_DELETE case below.
    if (control && key == 'C') return copySelection(s);
    if (control && key == 'X') return cutSelection(hwnd, s);
    if (control && key == 'V') return paste(hwnd, s);
    if (key == VK_INSERT && control) return copySelection(s);
    if (key == VK_INSERT && shift) return paste(hwnd, s);
    if (key == VK_DELETE && shift) return cutSelection(hwnd, s);
    std::vector<int> starts = lineStarts(s);
    int line = lineOf(starts, s.selEnd);
    int begin = starts[static_cast<size_t>(line)];
    int column = s.selEnd - begin;
    switch (key) {
    case VK_LEFT: {
        int to = s.selEnd - 1;
        // CR LF counts as one step, so the caret does not stop between the two. In "a\r\nb" the
        // left arrow goes from 3 to 1, and the right arrow from 1 to 3.
        if (to > 0 && s.text[static_cast<size_t>(to)] == '\n' && s.text[static_cast<size_t>(to - 1)] == '\r') --to;
        moveCaret(hwnd, s, to, shift);
        break;
    }
    case VK_RIGHT: {
        int to = s.selEnd + 1;
        if (s.selEnd < static_cast<int>(s.text.size()) && s.text[static_cast<size_t>(s.selEnd)] == '\r') ++to;
        moveCaret(hwnd, s, to, shift);
        break;
    }
    case VK_HOME: moveCaret(hwnd, s, begin, shift); break;
    case VK_END: moveCaret(hwnd, s, begin + lineLength(s, starts, line), shift); break;
    case VK_UP:
    case VK_DOWN: {
        // With no other line to go to, up means the start of the text and down its end.
        if (!multiline(hwnd)) {
            moveCaret(hwnd, s, key == VK_UP ? begin : begin + lineLength(s, starts, line), shift);
            break;
        }
        int target = line + (key == VK_UP ? -1 : 1);
        if (target < 0 || target >= static_cast<int>(starts.size())) break;
        int len = lineLength(s, starts, target);
        // The column is counted in characters, not pixels, and is not remembered: from column 7 to
        // a line of 4 the caret lands at 4, and goes on from there.
        moveCaret(hwnd, s, starts[static_cast<size_t>(target)] + std::min(column, len), shift);
        break;
    }
    case VK_DELETE:
        if (readOnly(hwnd)) break;
        if (s.selStart == s.selEnd) {
            if (s.selEnd >= static_cast<int>(s.text.size())) break;
            // With nothing selected, the next character, or a CR LF as a whole, becomes the
            // selection, so one call below serves both cases.
            s.selEnd += (s.text[static_cast<size_t>(s.selEnd)] == '\r') ? 2 : 1;
            s.selEnd = std::min<int>(s.selEnd, static_cast<int>(s.text.size()));
        }
        replaceSelection(hwnd, s, "", true);
        break;
    default:
        break;
    }
}

void typed(HWND hwnd, EditState& s, WPARAM ch) {
    if (readOnly(hwnd) || !IsWindowEnabled(hwnd)) return;
    // Backspace and Enter are control codes themselves, so they must be handled before the test
    // that drops codes below 0x20. That test also swallows the characters that Ctrl shortcuts
    // produce.
    if (ch == VK_BACK) {
        if (s.selStart == s.selEnd) {
            if (s.selEnd == 0) return;
            // Selects the character before the caret and lets replaceSelection remove it; after a
            // CR LF both bytes are taken.
            s.selStart = s.selEnd - 1;
            if (s.selStart > 0 && s.text[static_cast<size_t>(s.selStart)] == '\n' &&
                s.text[static_cast<size_t>(s.selStart - 1)] == '\r')
                --s.selStart;
        }
        replaceSelection(hwnd, s, "", true);
        return;
    }
    if (ch == '\r') {
        if (multiline(hwnd)) replaceSelection(hwnd, s, "\r\n", true);
        return;
    }
    if (ch < 0x20 && ch != '\t') return;
    if (ch == '\t' && !multiline(hwnd)) return;
    if (!replaceSelection(hwnd, s, std::string(1, static_cast<char>(ch)), true)) MessageBeep(0);
}

void scrollBy(HWND hwnd, EditState& s, bool vertical, int code, int thumb) {
    if (vertical) {
        // A page is one line less than the visible rows, so one line of the old view remains as
        // context.
        int page = std::max(1, layoutOf(hwnd).rows - 1);
        int line = scrolledTo(vModel(hwnd, s), code, thumb, 1, page);
        if (line != s.firstLine) {
            s.firstLine = line;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return;
    }
    int ave = std::max(1, metricsOf(hwnd).ave);
    // One step is an average character and a page is eight of them; metrics of 0 still give a step
    // of 1.
    int x = scrolledTo(hModel(hwnd, s), code, thumb, ave, ave * 8);
    if (x != s.scrollX) {
        s.scrollX = x;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

}  // namespace

LRESULT CALLBACK editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The state is made by the first message that gets here, so it exists before WM_CREATE fills
    // it in.
    EditState* s = stateOf<EditState>(hwnd);
    if (!s) return 0;
    LRESULT common = 0;
    if (commonControlMessage(hwnd, msg, wParam, lParam, &common)) return common;
    std::vector<int> starts;
    switch (msg) {
    case WM_CREATE:
        // Takes over the text the window was created with; from here on the control's own copy
        // leads and changed passes it back to the window.
        s->text = windowText(hwnd);
        if (styleOf(hwnd) & ES_PASSWORD) s->password = '*';
        return 0;
    case WM_PAINT:
        paint(hwnd, *s);
        return 0;
    case WM_GETDLGCODE:
        // Only a multiline field with ES_WANTRETURN claims all keys; in other fields Enter is left
        // to the dialog.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               (multiline(hwnd) && (styleOf(hwnd) & ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // The limit binds the user's typing, not the program's text.
        s->text = text ? text : "";
        // Old offsets could lie beyond the new text, so they are reset before changed uses them.
        // Clearing the modified flag first lets the parent see it cleared during EN_CHANGE.
        s->selStart = s->selEnd = 0;
        s->scrollX = 0;
        s->firstLine = 0;
        s->modified = false;
        changed(hwnd, *s, false);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        // A size of 0 must leave here, as wParam - 1 below would wrap round to a huge count.
        if (!buffer || wParam == 0) return 0;
        // The buffer size includes the closing NUL: with 5 bytes, "abcdefg" yields "abcd" and the
        // answer 4.
        size_t n = std::min<size_t>(s->text.size(), wParam - 1u);
        std::memcpy(buffer, s->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s->text.size());
    case WM_SETFOCUS:
        // Set before showCaretNow, which starts the blink timer only for a focused field.
        s->focused = true;
        showCaretNow(hwnd, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        s->caretHidden = false;
        KillTimer(hwnd, kBlinkTimer);
        // Focus can go while the button is still down; the drag ends here, or later mouse moves
        // would go on changing the selection.
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!IsWindowEnabled(hwnd)) return 0;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // The casts keep the sign, since captured mouse positions can be negative.
        POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        Layout l = layoutOf(hwnd);
        // The bars lie inside the client area, so they are tried first; a press on one scrolls and
        // leaves caret and selection alone.
        if (l.hasV && PtInRect(&l.vbar, p)) {
            ScrollModel m = vModel(hwnd, *s);
            int code = scrollHit(l.vbar, m, p);
            if (code >= 0) scrollBy(hwnd, *s, true, code, scrollPosAt(l.vbar, m, p));
            return 0;
        }
        if (l.hasH && PtInRect(&l.hbar, p)) {
            ScrollModel m = hModel(hwnd, *s);
            int code = scrollHit(l.hbar, m, p);
            if (code >= 0) scrollBy(hwnd, *s, false, code, scrollPosAt(l.hbar, m, p));
            return 0;
        }
        // With Shift the selection grows from its fixed end; otherwise the press sets a new one,
        // from which the moves below extend.
        moveCaret(hwnd, *s, charAt(hwnd, *s, p), GetKeyState(VK_SHIFT) < 0);
        s->tracking = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking) {
            POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            int at = charAt(hwnd, *s, p);
            // Repaints only when the pointer reaches another character.
            if (at != s->selEnd) moveCaret(hwnd, *s, at, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_KEYDOWN:
        keyDown(hwnd, *s, wParam);
        return 0;
    case WM_TIMER:
        if (wParam != kBlinkTimer) return 0;
        // A tick that arrives after the focus has gone stops the timer instead of toggling the
        // caret.
        if (!s->focused) {
            KillTimer(hwnd, kBlinkTimer);
            return 0;
        }
        s->caretHidden = !s->caretHidden;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_COPY:
        copySelection(*s);
        return 0;
    case WM_CUT:
        cutSelection(hwnd, *s);
        return 0;
    case WM_PASTE:
        paste(hwnd, *s);
        return 0;
    case WM_CLEAR:
        if (!readOnly(hwnd)) replaceSelection(hwnd, *s, "", true);
        return 0;
    case WM_CHAR:
        typed(hwnd, *s, wParam);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The code is in wParam and the thumb position in the low word of lParam, read as signed.
        scrollBy(hwnd, *s, msg == WM_VSCROLL, wParam, static_cast<int16_t>(LOWORD(lParam)));
        return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Text already longer is not cut; it only leaves no room
        // for more.
        s->limit = wParam == 0 ? 65535 : static_cast<int>(wParam);
        return 0;
    case EM_GETMODIFY:
        return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s->modified = wParam != 0;
        return 0;
    case EM_GETSEL:
        return MAKELRESULT(std::min(s->selStart, s->selEnd), std::max(s->selStart, s->selEnd));
    case EM_SETSEL: {
        // The 16-bit form: start and end in lParam; an end of -1 (or past
        // the text) means the end.
        int n = static_cast<int>(s->text.size());
        int a = static_cast<int16_t>(LOWORD(lParam)), b = static_cast<int16_t>(HIWORD(lParam));
        // A start of -1 drops the selection and leaves the caret where it is; start 0 with end -1
        // selects everything.
        if (a < 0) {
            s->selStart = s->selEnd;
        } else {
            s->selStart = std::min(a, n);
            s->selEnd = (b < 0 || b > n) ? n : b;
        }
        revealCaret(hwnd, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_REPLACESEL:
        // The limit applies as it does to typing, but the modified flag is left as it was.
        replaceSelection(hwnd, *s, lParam ? reinterpret_cast<const char*>(lParam) : "", false);
        return 0;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(lineStarts(*s).size());
    case EM_LINEINDEX: {
        starts = lineStarts(*s);
        int line = static_cast<int16_t>(wParam);
        if (line < 0) line = lineOf(starts, s->selEnd);
        if (line >= static_cast<int>(starts.size())) return -1;
        return starts[static_cast<size_t>(line)];
    }
    case EM_LINELENGTH: {
        starts = lineStarts(*s);
        // This is a character offset, not a line number; -1 stands for the caret, and an offset
        // past the end means the last line.
        int at = static_cast<int16_t>(wParam);
        if (at < 0) at = s->selEnd;
        return lineLength(*s, starts, lineOf(starts, std::min<int>(at, static_cast<int>(s->text.size()))));
    }
    case EM_LINEFROMCHAR: {
        starts = lineStarts(*s);
        int at = static_cast<int16_t>(wParam);
        if (at < 0) at = s->selEnd;
        return lineOf(starts, std::min<int>(at, static_cast<int>(s->text.size())));
    }
    case EM_GETLINE: {
        // The buffer's first word holds its size; the line is copied
        // without a NUL.
        starts = lineStarts(*s);
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam >= starts.size()) return 0;
        // Read the size before copying, because the line overwrites the word that holds it.
        WORD room;
        std::memcpy(&room, buffer, sizeof room);
        int len = std::min<int>(room, lineLength(*s, starts, wParam));
        std::memcpy(buffer, s->text.data() + starts[wParam], static_cast<size_t>(len));
        return len;
    }
    case EM_GETFIRSTVISIBLELINE:
        return multiline(hwnd) ? s->firstLine : 0;
    case EM_LINESCROLL: {
        int lines = static_cast<int16_t>(LOWORD(lParam));
        // The distances are relative, so they are added to the present position and passed on as
        // an absolute thumb position.
        scrollBy(hwnd, *s, true, SB_THUMBPOSITION, s->firstLine + lines);
        int chars = static_cast<int16_t>(HIWORD(lParam));
        if (chars) scrollBy(hwnd, *s, false, SB_THUMBPOSITION, s->scrollX + chars * metricsOf(hwnd).ave);
        return TRUE;
    }
    case EM_SCROLL:
        scrollBy(hwnd, *s, true, wParam, s->firstLine);
        return TRUE;
    case EM_SETREADONLY:
        if (internal::Window* w = internal::findWindow(hwnd)) {
            if (wParam) w->style |= ES_READONLY;
            else w->style &= ~static_cast<DWORD>(ES_READONLY);
        }
        return TRUE;
    case EM_SETPASSWORDCHAR:
        // Zero turns masking off, and with it the ban on copying.
        s->password = static_cast<char>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_CANUNDO:
        // No earlier text is kept, so there is never anything to undo.
        return FALSE;
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
        return FALSE;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hubwin::controls
