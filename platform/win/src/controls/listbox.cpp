// The "listbox" class: unsorted or sorted lines with one selection, tab
// stops in dialog units, vertical and horizontal scroll bars drawn inside
// the client area, LBN_ notifications, and owner-drawn rows that ask the
// parent to draw them.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "src/controls/control_common.h"
#include "src/controls/item_list.h"
#include "src/controls/scroll_model.h"

namespace hubwin::controls {
namespace {

// selected is -1 for no selection, else a valid index. top is the index of the first row shown and
// has to stay within maxTop, which is why changes of size or content go through setTop or reset
// it.
struct ListState : internal::WindowExtension {
    ItemList list;
    int selected = -1;
    int top = 0;
    int scrollX = 0;
    int extent = 0;           // horizontal extent in pixels
    std::vector<int> tabs;    // pixels
    int itemHeight = 0;       // 0: the font's
    bool focused = false;
    bool tracking = false;
};

bool ownerDrawn(HWND hwnd) { return (styleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }

// Without a height of its own the list asks the font each time, so a new font takes effect without
// further work.
int itemHeight(HWND hwnd, const ListState& s) {
    return s.itemHeight > 0 ? s.itemHeight : fontMetrics(hwnd).tmHeight;
}

// The client area split into the rows and the bars that show.
struct Layout {
    RECT rows;
    RECT vbar;
    RECT hbar;
    bool hasV = false;
    bool hasH = false;
    int visibleRows = 1;
};

// The two bars depend on each other, since each takes room from the other's direction. The order
// below settles that in one pass, and it is computed afresh on each call.
Layout layoutOf(HWND hwnd, const ListState& s) {
    Layout l{};
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD style = styleOf(hwnd);
    int h = std::max(1, itemHeight(hwnd, s));
    int w = scrollBarWidth();
    l.hasH = (style & WS_HSCROLL) && s.extent > r.right - r.left;
    int rowsHeight = r.bottom - r.top - (l.hasH ? w : 0);
    // LBS_DISABLENOSCROLL keeps the vertical bar even when all lines fit.
    l.hasV = (style & WS_VSCROLL) &&
             (static_cast<int>(s.list.items.size()) * h > rowsHeight || (style & LBS_DISABLENOSCROLL));
    // The vertical bar may have made the rows too narrow. With a client width of 100, a bar of 16
    // and an extent of 90, the first test fails but 90 exceeds 84, so the horizontal bar appears
    // after all. The lost height cannot remove the vertical bar, so no third test is needed.
    if ((style & WS_HSCROLL) && !l.hasH && l.hasV) l.hasH = s.extent > r.right - r.left - w;
    l.rows = r;
    if (l.hasV) l.rows.right -= w;
    if (l.hasH) l.rows.bottom -= w;
    l.vbar = {l.rows.right, r.top, r.right, l.rows.bottom};
    l.hbar = {r.left, l.rows.bottom, l.rows.right, r.bottom};
    // Whole rows only; paint still draws a partly visible one below them.
    l.visibleRows = std::max(1, (l.rows.bottom - l.rows.top) / h);
    return l;
}

// Stops at the last full page: 10 lines with 4 visible give 6, so no empty rows appear at the end.
int maxTop(HWND hwnd, const ListState& s) {
    return std::max(0, static_cast<int>(s.list.items.size()) - layoutOf(hwnd, s).visibleRows);
}

ScrollModel vModel(HWND hwnd, const ListState& s) {
    return ScrollModel{0, maxTop(hwnd, s), s.top, true, IsWindowEnabled(hwnd) != FALSE};
}

ScrollModel hModel(HWND hwnd, const ListState& s) {
    Layout l = layoutOf(hwnd, s);
    // The extent is the width the program set, not one measured from the lines; while it is 0
    // there is nothing to scroll.
    int maxX = std::max(0, s.extent - (l.rows.right - l.rows.left));
    return ScrollModel{0, maxX, s.scrollX, false, IsWindowEnabled(hwnd) != FALSE};
}

// Calling this with the present top is useful too: it pulls the value back into range after the
// list has shrunk or the window has grown.
void setTop(HWND hwnd, ListState& s, int top) {
    top = std::clamp(top, 0, maxTop(hwnd, s));
    if (top == s.top) return;
    s.top = top;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void ensureVisible(HWND hwnd, ListState& s, int index) {
    if (index < 0) return;
    int rows = layoutOf(hwnd, s).visibleRows;
    if (index < s.top) setTop(hwnd, s, index);
    else if (index >= s.top + rows) setTop(hwnd, s, index - rows + 1);
}

// An index past the end clears the selection. Choosing the line already selected does nothing, so
// the parent gets no second LBN_SELCHANGE; the new value is stored before the parent is told, so
// it can ask for it at once.
void select(HWND hwnd, ListState& s, int index, bool notify) {
    if (index >= static_cast<int>(s.list.items.size())) index = -1;
    if (index == s.selected) return;
    s.selected = index;
    ensureVisible(hwnd, s, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notify && (styleOf(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, LBN_SELCHANGE);
}

void paint(HWND hwnd, ListState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH bg = controlColors(hwnd, dc, CTLCOLOR_LISTBOX);
    COLORREF textColor = GetTextColor(dc);
    Layout l = layoutOf(hwnd, s);
    // Fills only the rows; the bars are drawn separately at the end.
    FillRect(dc, &l.rows, bg);
    HGDIOBJ oldFont = selectControlFont(hwnd, dc);
    int h = std::max(1, itemHeight(hwnd, s));
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    SetBkMode(dc, TRANSPARENT);
    SaveDC(dc);
    IntersectClipRect(dc, l.rows.left, l.rows.top, l.rows.right, l.rows.bottom);
    for (int i = s.top; i < static_cast<int>(s.list.items.size()); ++i) {
        int y = l.rows.top + (i - s.top) * h;
        // Tests the top of the row, so a last row that is cut off at the bottom is still drawn.
        if (y >= l.rows.bottom) break;
        RECT row{l.rows.left, y, l.rows.right, y + h};
        bool sel = i == s.selected;
        // The parent draws the whole row into this DC, under the same clip. Highlight, text and
        // focus rectangle below are skipped for such rows, so only the state in the structure
        // tells the parent which row is selected.
        if (ownerDrawn(hwnd)) {
            DRAWITEMSTRUCT di{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(i),
                              ODA_DRAWENTIRE, sel ? static_cast<UINT>(ODS_SELECTED) : 0u, hwnd, dc, row,
                              s.list.items[static_cast<size_t>(i)].data};
            SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                        reinterpret_cast<LPARAM>(&di));
            continue;
        }
        if (sel) fillRect(dc, row, GetSysColor(COLOR_HIGHLIGHT));
        // Disabled comes before selected, so a selected line in a disabled list has grey text on
        // the highlight.
        SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                         : sel    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                  : textColor);
        const std::string& text = s.list.items[static_cast<size_t>(i)].text;
        // Two pixels of indent, which listTextOverflow also subtracts. The tab stops are counted
        // from this x, so the columns move along when the list scrolls sideways.
        int x = row.left + 2 - s.scrollX;
        if (styleOf(hwnd) & LBS_USETABSTOPS)
            TabbedTextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()),
                          static_cast<int>(s.tabs.size()), s.tabs.empty() ? nullptr : s.tabs.data(), x);
        else
            TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
        if (sel && s.focused) DrawFocusRect(dc, &row);
    }
    // Lifts the clip to the rows, so that the bars beside them can be drawn.
    RestoreDC(dc, -1);
    SelectObject(dc, oldFont);
    drawEdgeBars(dc, l.hasV ? &l.vbar : nullptr, vModel(hwnd, s), l.hasH ? &l.hbar : nullptr,
                 hModel(hwnd, s));
    EndPaint(hwnd, &ps);
}

void scrollBy(HWND hwnd, ListState& s, bool vertical, int code, int thumb) {
    if (vertical) {
        // One row of the old page stays in view.
        int page = std::max(1, layoutOf(hwnd, s).visibleRows - 1);
        setTop(hwnd, s, scrolledTo(vModel(hwnd, s), code, thumb, 1, page));
        return;
    }
    int x = scrolledTo(hModel(hwnd, s), code, thumb, 8, 64);
    if (x != s.scrollX) {
        s.scrollX = x;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

void mouseDown(HWND hwnd, ListState& s, POINT p, bool dbl) {
    Layout l = layoutOf(hwnd, s);
    // Bars come first and return before the focus is taken, so scrolling with the mouse does not
    // move the focus to the list.
    if (l.hasV && PtInRect(&l.vbar, p)) {
        ScrollModel m = vModel(hwnd, s);
        int code = scrollHit(l.vbar, m, p);
        if (code >= 0) scrollBy(hwnd, s, true, code, scrollPosAt(l.vbar, m, p));
        return;
    }
    if (l.hasH && PtInRect(&l.hbar, p)) {
        ScrollModel m = hModel(hwnd, s);
        int code = scrollHit(l.hbar, m, p);
        if (code >= 0) scrollBy(hwnd, s, false, code, scrollPosAt(l.hbar, m, p));
        return;
    }
    if (!PtInRect(&l.rows, p)) return;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    int index = s.top + (p.y - l.rows.top) / std::max(1, itemHeight(hwnd, s));
    if (index >= static_cast<int>(s.list.items.size())) return;
    select(hwnd, s, index, true);
    // Comes after any LBN_SELCHANGE, so the parent already knows the line, and is sent even if
    // that line was selected before.
    if (dbl && (styleOf(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, LBN_DBLCLK);
}

int insertAt(HWND hwnd, ListState& s, int index, const char* text, bool sorted) {
    ListItem item;
    // An owner-drawn list without strings keeps the value it is given.
    if (ownerDrawn(hwnd) && !(styleOf(hwnd) & LBS_HASSTRINGS))
        item.data = static_cast<DWORD>(reinterpret_cast<uintptr_t>(text));
    else
        item.text = text ? text : "";
    // The list moves the selection along with its line. Its answer of -2 for a full list equals
    // LB_ERRSPACE, so it can be tested and returned unchanged.
    int at = s.list.insert(index, std::move(item), sorted, &s.selected);
    if (at == LB_ERRSPACE && (styleOf(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, LBN_ERRSPACE);
    if (at >= 0) InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

}  // namespace

void listTextOverflow(HWND hwnd, std::vector<OverflowingText>& out) {
    ListState* s = stateOf<ListState>(hwnd);
    // A list that scrolls sideways shows its long lines; an owner-drawn
    // one draws its own.
    if (!s || ownerDrawn(hwnd) || (styleOf(hwnd) & WS_HSCROLL)) return;
    Layout l = layoutOf(hwnd, *s);
    // The indent that paint leaves before the text is not available to it.
    int room = l.rows.right - l.rows.left - 2;
    HDC dc = GetDC(hwnd);
    HGDIOBJ oldFont = selectControlFont(hwnd, dc);
    bool tabs = (styleOf(hwnd) & LBS_USETABSTOPS) != 0;
    for (const auto& item : s->list.items) {
        const std::string& text = item.text;
        int n = static_cast<int>(text.size());
        DWORD size = 0;
        if (tabs) {
            // Width and height come packed in one value; the other branch packs its result alike,
            // so both are read the same way below.
            size = GetTabbedTextExtent(dc, text.c_str(), n, static_cast<int>(s->tabs.size()),
                                       s->tabs.empty() ? nullptr : s->tabs.data());
        } else {
            SIZE ext{};
            GetTextExtentPoint(dc, text.c_str(), n, &ext);
            size = MAKELONG(ext.cx, ext.cy);
        }
        int w = LOWORD(size);
        if (w > room)
            out.push_back({hwnd, "listbox", text, w, HIWORD(size), room, l.rows.bottom - l.rows.top});
    }
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
}

LRESULT CALLBACK listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListState* s = stateOf<ListState>(hwnd);
    if (!s) return 0;
    LRESULT common = 0;
    if (commonControlMessage(hwnd, msg, wParam, lParam, &common)) return common;
    // Taken before the message acts, so a branch that changes the list has to correct it, as
    // LB_DELETESTRING does.
    int count = static_cast<int>(s->list.items.size());
    // Read as a signed 16-bit value so that -1 keeps its meaning; it serves only the messages that
    // pass an index in wParam.
    int index = static_cast<int16_t>(wParam);
    switch (msg) {
    case WM_CREATE:
        if (ownerDrawn(hwnd)) {
            // The structure starts out with the font's height, so a parent that leaves it alone
            // gets rows of that height. It is asked once, and the answer holds for all rows.
            MEASUREITEMSTRUCT mi{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 0,
                                 static_cast<UINT>(itemHeight(hwnd, *s)), 0};
            SendMessage(GetParent(hwnd), WM_MEASUREITEM, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                        reinterpret_cast<LPARAM>(&mi));
            if (mi.itemHeight > 0) s->itemHeight = static_cast<int>(mi.itemHeight);
        }
        return 0;
    case WM_PAINT:
        paint(hwnd, *s);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_SIZE:
        // A taller window shows more rows, which lowers the largest allowed top.
        setTop(hwnd, *s, s->top);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!IsWindowEnabled(hwnd)) return 0;
        mouseDown(hwnd, *s, {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))},
                  msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_KEYDOWN: {
        int rows = layoutOf(hwnd, *s).visibleRows;
        int target = s->selected;
        switch (wParam) {
        case VK_UP: target = std::max(0, s->selected - 1); break;
        case VK_DOWN: target = std::min(count - 1, s->selected + 1); break;
        case VK_PRIOR: target = std::max(0, s->selected - rows + 1); break;
        case VK_NEXT: target = std::min(count - 1, s->selected + rows - 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = count - 1; break;
        default: return 0;
        }
        // In an empty list the targets would name lines that do not exist.
        if (count > 0) select(hwnd, *s, target, true);
        return 0;
    }
    case WM_CHAR: {
        char c[2] = {static_cast<char>(wParam), 0};
        // The search starts behind the selected line and wraps, so typing the same letter again
        // goes through the lines that begin with it.
        int hit = s->list.find(s->selected, c, false);
        if (hit >= 0) select(hwnd, *s, hit, true);
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
        scrollBy(hwnd, *s, msg == WM_VSCROLL, wParam, static_cast<int16_t>(LOWORD(lParam)));
        return 0;
    case LB_ADDSTRING:
        return insertAt(hwnd, *s, -1, reinterpret_cast<const char*>(lParam), (styleOf(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        return insertAt(hwnd, *s, index, reinterpret_cast<const char*>(lParam), false);
    case LB_DELETESTRING:
        if (!s->list.erase(index, &s->selected)) return LB_ERR;
        // With fewer lines the old top may lie too far down.
        setTop(hwnd, *s, s->top);
        InvalidateRect(hwnd, nullptr, TRUE);
        return count - 1;
    case LB_RESETCONTENT:
        s->list.items.clear();
        s->selected = -1;
        s->top = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_OKAY;
    case LB_SETCURSEL:
        // An index out of range clears the selection as well as answering LB_ERR. Selections made
        // by the program send no LBN_SELCHANGE.
        if (index < -1 || index >= count) {
            select(hwnd, *s, -1, false);
            return LB_ERR;
        }
        select(hwnd, *s, index, false);
        return index;
    case LB_GETCURSEL:
        return s->selected;
    case LB_SETSEL:
        // Single selection: selecting one line moves the selection there.
        if (wParam) select(hwnd, *s, static_cast<int16_t>(LOWORD(lParam)), false);
        else if (static_cast<int16_t>(LOWORD(lParam)) == s->selected) select(hwnd, *s, -1, false);
        return LB_OKAY;
    case LB_GETSEL:
        if (index < 0 || index >= count) return LB_ERR;
        return index == s->selected ? 1 : 0;
    case LB_GETTEXT: {
        if (index < 0 || index >= count) return LB_ERR;
        const ListItem& it = s->list.items[static_cast<size_t>(index)];
        if (ownerDrawn(hwnd) && !(styleOf(hwnd) & LBS_HASSTRINGS)) {
            // Such a list has no text, so the stored value is copied out instead and its size is
            // the answer.
            if (lParam) std::memcpy(reinterpret_cast<void*>(lParam), &it.data, sizeof(DWORD));
            return sizeof(DWORD);
        }
        // The copy includes the NUL, so the caller's buffer needs one byte more than LB_GETTEXTLEN
        // answers. A null buffer just gets the length.
        if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), it.text.c_str(), it.text.size() + 1);
        return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN:
        return s->list.textLength(index);
    case LB_GETCOUNT:
        return count;
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETTOPINDEX:
        if (index < 0 || index >= count) return LB_ERR;
        // Near the end of the list the line may land lower than the top row, because setTop stops
        // at the last full page.
        setTop(hwnd, *s, index);
        return LB_OKAY;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return s->list.find(index, reinterpret_cast<const char*>(lParam), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        int hit = s->list.find(index, reinterpret_cast<const char*>(lParam), false);
        if (hit >= 0) select(hwnd, *s, hit, false);
        return hit;
    }
    case LB_SETTABSTOPS: {
        // Stops are in dialog units, a quarter of the font's average width.
        s->tabs.clear();
        const int* stops = reinterpret_cast<const int*>(lParam);
        if (wParam == 0) {
            // Without stops of its own the list uses one of 32 units, eight average characters.
            s->tabs.push_back(dialogUnitsToPixelsX(hwnd, 32));
        } else if (stops) {
            for (WPARAM i = 0; i < wParam; ++i) s->tabs.push_back(dialogUnitsToPixelsX(hwnd, stops[i]));
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LB_SETHORIZONTALEXTENT:
        s->extent = wParam;
        // Needs the new extent in place, since hModel reads it; a smaller one could otherwise
        // leave the view scrolled past its end.
        s->scrollX = hModel(hwnd, *s).clamp(s->scrollX);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return s->extent;
    case LB_GETITEMDATA:
        return s->list.data(index);
    case LB_SETITEMDATA:
        return s->list.setData(index, lParam);
    case LB_GETITEMRECT: {
        if (index < 0 || index >= count || !lParam) return LB_ERR;
        Layout l = layoutOf(hwnd, *s);
        // Lines scrolled out of view get a rectangle too, which lies above or below the rows.
        int h = itemHeight(hwnd, *s);
        *reinterpret_cast<RECT*>(lParam) = {l.rows.left, l.rows.top + (index - s->top) * h, l.rows.right,
                                            l.rows.top + (index - s->top + 1) * h};
        return LB_OKAY;
    }
    case LB_SETITEMHEIGHT:
        // Zero and heights above 255 are refused. The height applies to all rows, whichever index
        // is passed.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
        s->itemHeight = LOWORD(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        return itemHeight(hwnd, *s);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hubwin::controls
