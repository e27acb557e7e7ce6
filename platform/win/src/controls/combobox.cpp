// The "combobox" class as a drop-down list: a field showing the chosen
// line and a button that drops a list below it in a pop-up window of the
// class "ComboLBox". The window keeps the field's height; the height given
// at creation is the dropped list's.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "src/controls/control_common.h"
#include "src/controls/item_list.h"
#include "src/controls/scroll_model.h"

namespace hubwin::controls {
namespace {

// Two window procedures work on one ComboState. comboBoxProc runs the field and owns the lines,
// while comboListProc paints and tracks the pop-up, reaching that state through the combo handle
// in its own ComboListState. openList creates the pop-up, links it back and gives it the mouse
// capture; closeList takes it down and applies the choice, if there is one. Keys, mouse picks and
// CB_SETCURSEL change the chosen line through setSelection, which keeps the window text, the
// repaint and the notification in step.
struct ComboState : internal::WindowExtension {
    ItemList lines;
    // Index into lines, or -1 when nothing is chosen; code that indexes with it tests for that
    // first.
    int selected = -1;
    // Counted from the top of the field, so it includes the field's own height. WM_CREATE replaces
    // the initial value.
    int droppedHeight = 100;
    // Nonzero exactly while the list counts as dropped; painting, the keys and CB_GETDROPPEDSTATE
    // go by it.
    HWND list = 0;
    int hot = -1;  // the line under the mouse in the dropped list
    // The first line shown in the pop-up, set once in openList.
    int listTop = 0;
    bool focused = false;
};

struct ComboListState : internal::WindowExtension {
    HWND combo = 0;
};

int lineHeight(HWND hwnd) { return fontMetrics(hwnd).tmHeight; }

void setSelection(HWND hwnd, ComboState& s, int index, bool notify) {
    // An index past the end means no choice, the same as -1.
    if (index >= static_cast<int>(s.lines.items.size())) index = -1;
    if (index == s.selected) return;
    s.selected = index;
    // The text is also stored in the window record, so windowText agrees with the chosen line.
    setWindowText(hwnd, index >= 0 ? s.lines.items[static_cast<size_t>(index)].text : std::string());
    InvalidateRect(hwnd, nullptr, FALSE);
    // Programs that set the choice by message pass false and hear nothing; keys and mouse picks
    // pass true.
    if (notify) notifyParent(hwnd, CBN_SELCHANGE);
}

void closeList(HWND hwnd, ComboState& s, int choice) {
    if (!s.list) return;
    HWND list = s.list;
    // Cleared before the capture is released and the window destroyed, so a nested call, for
    // instance from a loss of focus, returns at the first test.
    s.list = 0;
    if (GetCapture() == list) ReleaseCapture();
    DestroyWindow(list);
    // The parent hears CBN_SELCHANGE before CBN_CLOSEUP. A choice of -1 closes the list and keeps
    // the old line.
    if (choice >= 0) setSelection(hwnd, s, choice, true);
    notifyParent(hwnd, CBN_CLOSEUP);
    InvalidateRect(hwnd, nullptr, FALSE);
}

int visibleLines(HWND hwnd, const ComboState& s) {
    int h = std::max(1, lineHeight(hwnd));
    RECT r;
    GetWindowRect(hwnd, &r);
    // What is left below the field, but at least one line. With a dropped height of 100, a field
    // of 24 and lines of 16 there are 76 pixels, so 4 lines fit; a shorter list takes only the
    // lines it has.
    int room = std::max(h, s.droppedHeight - (r.bottom - r.top));
    return std::max(1, std::min<int>(static_cast<int>(s.lines.items.size()), room / h));
}

void openList(HWND hwnd, ComboState& s) {
    // An empty combo box does not open, and CBN_DROPDOWN is not sent for it. Lines added by the
    // parent during that notification would come too late for this test.
    if (s.list || s.lines.items.empty()) return;
    notifyParent(hwnd, CBN_DROPDOWN);
    RECT r;
    GetWindowRect(hwnd, &r);
    int lines = visibleLines(hwnd, s);
    int h = lineHeight(hwnd);
    s.hot = s.selected;
    s.listTop = std::clamp(s.selected - lines / 2, 0, std::max(0, static_cast<int>(s.lines.items.size()) - lines));
    // The 2 extra pixels are for the border above and below. The combo box is passed as the owner
    // of the pop-up.
    HWND list = CreateWindow("ComboLBox", "", WS_POPUP | WS_BORDER, r.left, r.bottom, r.right - r.left,
                             lines * h + 2, hwnd, 0, 0, nullptr);
    if (!list) return;
    // Messages sent during CreateWindow arrive before this link is set, which is why comboListProc
    // has to cope without a state.
    stateOf<ComboListState>(list)->combo = hwnd;
    s.list = list;
    // Shown without activation so that the field keeps the focus; WM_KILLFOCUS would close the
    // list again.
    ShowWindow(list, SW_SHOWNA);
    // With the capture the list also receives clicks outside itself and can close on them.
    SetCapture(list);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void paintField(HWND hwnd, ComboState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH bg = controlColors(hwnd, dc, CTLCOLOR_EDIT);
    // Read back after controlColors because the parent may have chosen another text colour.
    COLORREF text = GetTextColor(dc);
    FillRect(dc, &r, bg);
    frameRect(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    int bw = scrollBarWidth();
    RECT button{r.right - bw, r.top, r.right, r.bottom};
    arrowBox(dc, button, Arrow::Down, IsWindowEnabled(hwnd) != FALSE, s.list != 0);
    RECT field{r.left + 1, r.top + 1, button.left, r.bottom - 1};
    HGDIOBJ oldFont = selectControlFont(hwnd, dc);
    SetBkMode(dc, TRANSPARENT);
    // The highlight stands for the focus only while the list is closed; an open list shows its own
    // highlighted line.
    if (s.focused && !s.list) {
        RECT hi = field;
        InflateRect(&hi, -1, -1);
        fillRect(dc, hi, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dc, IsWindowEnabled(hwnd) ? text : GetSysColor(COLOR_GRAYTEXT));
    }
    if (s.selected >= 0) {
        RECT t = field;
        t.left += 2;
        DrawText(dc, s.lines.items[static_cast<size_t>(s.selected)].text.c_str(), -1, &t,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

int insertAt(HWND hwnd, ComboState& s, int index, const char* text, bool sorted) {
    // The address of selected goes along because a line inserted before the chosen one shifts its
    // index.
    int at = s.lines.insert(index, ListItem{text ? text : "", 0}, sorted, &s.selected);
    if (at == CB_ERRSPACE) notifyParent(hwnd, CBN_ERRSPACE);
    return at;
}

}  // namespace

LRESULT CALLBACK comboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ComboState* s = stateOf<ComboState>(hwnd);
    if (!s) return 0;
    LRESULT common = 0;
    if (commonControlMessage(hwnd, msg, wParam, lParam, &common)) return common;
    int count = static_cast<int>(s->lines.items.size());
    // The index is the signed low word, so 0xFFFF reads as -1. For messages that carry no index
    // the value has no meaning.
    int index = static_cast<int16_t>(wParam);
    switch (msg) {
    case WM_CREATE: {
        RECT r;
        GetWindowRect(hwnd, &r);
        // The full height is kept before the window shrinks to the field: a line height of 16
        // gives a field of 24.
        s->droppedHeight = r.bottom - r.top;
        SetWindowPos(hwnd, 0, 0, 0, r.right - r.left, lineHeight(hwnd) + 8,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        closeList(hwnd, *s, -1);
        return 0;
    case WM_PAINT:
        paintField(hwnd, *s);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        notifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        closeList(hwnd, *s, -1);
        InvalidateRect(hwnd, nullptr, FALSE);
        notifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!IsWindowEnabled(hwnd)) return 0;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (s->list) closeList(hwnd, *s, -1);
        else openList(hwnd, *s);
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: if (s->selected > 0) setSelection(hwnd, *s, s->selected - 1, true); break;
        // With nothing chosen, -1 + 1 is 0, so the first press picks the first line; VK_UP does
        // nothing in that case.
        case VK_DOWN: if (s->selected + 1 < count) setSelection(hwnd, *s, s->selected + 1, true); break;
        case VK_HOME: if (count) setSelection(hwnd, *s, 0, true); break;
        case VK_END: if (count) setSelection(hwnd, *s, count - 1, true); break;
        case VK_F4: if (s->list) closeList(hwnd, *s, -1); else openList(hwnd, *s); break;
        case VK_ESCAPE: closeList(hwnd, *s, -1); break;
        case VK_RETURN: closeList(hwnd, *s, s->hot); break;
        default: break;
        }
        return 0;
    case WM_CHAR: {
        char c[2] = {static_cast<char>(wParam), 0};
        // One typed character is looked up with the same search as CB_FINDSTRING, passing the
        // current choice as the index.
        int hit = s->lines.find(s->selected, c, false);
        if (hit >= 0) setSelection(hwnd, *s, hit, true);
        return 0;
    }
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        std::string t = s->selected >= 0 ? s->lines.items[static_cast<size_t>(s->selected)].text : "";
        // wParam counts the terminating zero: "Berlin" with a buffer of 4 copies "Ber" and returns
        // 3.
        size_t n = std::min<size_t>(t.size(), wParam - 1u);
        std::memcpy(buffer, t.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case CB_ADDSTRING:
        return insertAt(hwnd, *s, -1, reinterpret_cast<const char*>(lParam), (styleOf(hwnd) & CBS_SORT) != 0);
    case CB_INSERTSTRING:
        return insertAt(hwnd, *s, index, reinterpret_cast<const char*>(lParam), false);
    case CB_DELETESTRING:
        if (!s->lines.has(index)) return CB_ERR;
        // The choice is dropped while the line still exists, and without a notification. The
        // address of selected then goes to erase because removing an earlier line shifts it.
        if (s->selected == index) setSelection(hwnd, *s, -1, false);
        s->lines.erase(index, &s->selected);
        // The count was taken before the erase, so this is the number of lines left.
        return count - 1;
    case CB_RESETCONTENT:
        // The pop-up goes first, as its top and highlighted lines refer to the lines cleared next.
        closeList(hwnd, *s, -1);
        s->lines.items.clear();
        s->selected = -1;
        setWindowText(hwnd, "");
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return s->selected;
    case CB_SETCURSEL:
        if (index < 0 || index >= count) {
            // An index of -1 is the usual way to clear the choice, and it too returns CB_ERR.
            setSelection(hwnd, *s, -1, false);
            return CB_ERR;
        }
        setSelection(hwnd, *s, index, false);
        return index;
    case CB_GETLBTEXT:
        if (index < 0 || index >= count) return CB_ERR;
        // The message carries no buffer size: the caller must provide room for the length plus the
        // terminating zero, and can ask for the length with CB_GETLBTEXTLEN.
        if (lParam)
            std::memcpy(reinterpret_cast<char*>(lParam), s->lines.items[static_cast<size_t>(index)].text.c_str(),
                        s->lines.items[static_cast<size_t>(index)].text.size() + 1);
        return static_cast<LRESULT>(s->lines.items[static_cast<size_t>(index)].text.size());
    case CB_GETLBTEXTLEN:
        return s->lines.textLength(index);
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return s->lines.find(index, reinterpret_cast<const char*>(lParam), msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        int hit = s->lines.find(index, reinterpret_cast<const char*>(lParam), false);
        if (hit >= 0) setSelection(hwnd, *s, hit, false);
        return hit;
    }
    case CB_GETITEMDATA:
        return s->lines.data(index);
    case CB_SETITEMDATA:
        return s->lines.setData(index, lParam);
    case CB_SHOWDROPDOWN:
        if (wParam) openList(hwnd, *s);
        else closeList(hwnd, *s, -1);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->list ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam) {
            RECT r;
            GetWindowRect(hwnd, &r);
            r.bottom = r.top + s->droppedHeight;
            *reinterpret_cast<RECT*>(lParam) = r;
        }
        return CB_OKAY;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK comboListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ComboListState* ls = stateOf<ComboListState>(hwnd);
    // Stays null until openList has set the link; painting then shows only the background.
    ComboState* s = ls && ls->combo ? stateOf<ComboState>(ls->combo) : nullptr;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        fillRect(dc, r, GetSysColor(COLOR_WINDOW));
        if (s) {
            HGDIOBJ oldFont = selectControlFont(ls->combo, dc);
            SetBkMode(dc, TRANSPARENT);
            int h = std::max(1, lineHeight(ls->combo));
            for (int i = s->listTop; i < static_cast<int>(s->lines.items.size()); ++i) {
                RECT row{r.left, r.top + (i - s->listTop) * h, r.right, r.top + (i - s->listTop + 1) * h};
                if (row.top >= r.bottom) break;
                bool hot = i == s->hot;
                if (hot) fillRect(dc, row, GetSysColor(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
                row.left += 2;
                DrawText(dc, s->lines.items[static_cast<size_t>(i)].text.c_str(), -1, &row,
                         DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
            }
            SelectObject(dc, oldFont);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area, so a separate erase would only flicker.
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        if (!s) return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        bool in = PtInRect(&r, p);
        int line = s->listTop + p.y / std::max(1, lineHeight(ls->combo));
        if (in && line < static_cast<int>(s->lines.items.size()) && line != s->hot) {
            s->hot = line;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        // A press outside closes the list without a choice. The release of the click that opened
        // it lands on the field, outside the list, and does nothing; dragging into the list and
        // releasing there picks the line. closeList destroys this window, so only the return may
        // follow.
        if (msg == WM_LBUTTONDOWN && !in) closeList(ls->combo, *s, -1);
        else if (msg == WM_LBUTTONUP && in) closeList(ls->combo, *s, s->hot);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hubwin::controls
