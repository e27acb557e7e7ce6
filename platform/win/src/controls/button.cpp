// The "button" class: push buttons (and the default one), check boxes,
// radio buttons (plain and automatic, grouped by WS_GROUP) and group boxes.
#include <algorithm>

#include "src/controls/control_common.h"

namespace hubwin::controls {
namespace {

// Runs and paints the button kinds from one ButtonState per window. buttonProc looks the state up,
// offers the message to commonControlMessage, then acts by the kind held in the window style. A
// press by mouse or space goes through setPushed while it is held and ends in click, which updates
// the check mark and tells the parent. The setters invalidate the window and paint later reads the
// same state through one of three painters. buttonTextOverflow repeats the painters' geometry to
// measure captions, so a change of insets or gaps has to be made in both places.
constexpr int kBoxSize = 13;
constexpr int kTextGap = 4;

// While the mouse is held, tracking and pushed can differ: dragging off the button clears pushed
// but keeps tracking, so dragging back presses it again.
struct ButtonState : internal::WindowExtension {
    int check = BST_UNCHECKED;
    bool pushed = false;    // drawn pressed (mouse or space held)
    bool tracking = false;  // the mouse went down on it and is captured
    bool focused = false;
};

// The low four bits of the style are the kind, so flags such as BS_LEFTTEXT and the WS_ bits drop
// out: 0x50010009 gives 9, BS_AUTORADIOBUTTON.
int kindOf(DWORD style) { return static_cast<int>(style & 0x0F); }

// Owner-drawn and user buttons are not counted here, although paint draws them as plain push
// buttons.
bool isPush(int kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool isRadio(int kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool isCheck(int kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE;
}

// The siblings in the control's WS_GROUP group, the control included.
std::vector<HWND> groupOf(HWND hwnd) {
    internal::Window* w = internal::findWindow(hwnd);
    internal::Window* p = w ? internal::findWindow(w->parent) : nullptr;
    // Without a parent record there are no siblings to search, so the control forms a group of its
    // own.
    if (!p) return {hwnd};
    const std::vector<HWND>& all = p->children;
    auto at = std::find(all.begin(), all.end(), hwnd);
    if (at == all.end()) return {hwnd};
    // Walks back to the nearest sibling with WS_GROUP, or to the first child if none has it. With
    // children A (WS_GROUP), B, C, D (WS_GROUP) and C asked for, it stops at A.
    auto first = at;
    while (first != all.begin() && !(styleOf(*first) & WS_GROUP)) --first;
    // The first member goes in unconditionally because it may carry WS_GROUP itself, which would
    // end the forward loop at once. In the example the loop adds B and C and stops at D. The
    // result is a copy, so click can send messages while walking it even if the parent's child
    // list changes.
    std::vector<HWND> out{*first};
    for (auto it = first + 1; it != all.end() && !(styleOf(*it) & WS_GROUP); ++it) out.push_back(*it);
    return out;
}

// Changes the mark without telling the parent, so BM_SETCHECK from a program does not come back to
// it as a click. An unchanged value causes no repaint.
void setCheck(HWND hwnd, int value) {
    ButtonState* s = stateOf<ButtonState>(hwnd);
    if (!s || s->check == value) return;
    s->check = value;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void click(HWND hwnd) {
    ButtonState* s = stateOf<ButtonState>(hwnd);
    if (!s) return;
    int kind = kindOf(styleOf(hwnd));
    switch (kind) {
    case BS_AUTOCHECKBOX:
        // Either nonzero state turns off here, so an indeterminate mark also goes to unchecked.
        setCheck(hwnd, s->check ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        setCheck(hwnd, (s->check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        // The other automatic radio buttons are cleared first, through their own window procedure,
        // so the group does not show two marks when BN_CLICKED arrives. Plain radio buttons in the
        // group are left alone.
        for (HWND other : groupOf(hwnd))
            if (other != hwnd && kindOf(styleOf(other)) == BS_AUTORADIOBUTTON)
                SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        setCheck(hwnd, BST_CHECKED);
        break;
    // The kinds that are not automatic keep their mark; the parent sets it in answer to BN_CLICKED
    // if it wants to.
    default:
        break;
    }
    // Sent last, so the parent reads the final check state. Its handler may destroy the button, so
    // nothing after this may use the state.
    notifyParent(hwnd, BN_CLICKED);
}

void setPushed(HWND hwnd, bool pushed) {
    ButtonState* s = stateOf<ButtonState>(hwnd);
    if (!s || s->pushed == pushed) return;
    s->pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

bool inside(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    // The casts keep the sign: while the mouse is captured it can be left of or above the window,
    // and 0xFFFB must read as -5, not 65531. PtInRect leaves out the right and bottom edges.
    POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    return PtInRect(&r, p);
}

void drawText(HWND hwnd, HDC dc, RECT r, UINT format, bool enabled) {
    SetBkMode(dc, TRANSPARENT);
    // An enabled caption keeps the colour already set in the device context, which for check boxes
    // and group boxes may be the parent's choice.
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::string text = windowText(hwnd);
    DrawText(dc, text.c_str(), -1, &r, format);
}

void focusAround(HWND hwnd, HDC dc, RECT area, UINT format) {
    std::string text = windowText(hwnd);
    if (text.empty()) return;
    RECT t = area;
    // DT_CALCRECT only measures, and the position of the measured rectangle does not follow the
    // centring, so left and top are worked out again below.
    DrawText(dc, text.c_str(), -1, &t, format | DT_CALCRECT);
    int w = t.right - t.left, h = t.bottom - t.top;
    int left = area.left;
    // With an area from 10 to 110 and a caption 40 wide, left is (120 - 40) / 2 = 40 and the focus
    // frame runs from 39 to 81.
    if (format & DT_CENTER) left = (area.left + area.right - w) / 2;
    int top = (area.top + area.bottom - h) / 2;
    RECT f{left - 1, top, left + w + 1, top + h};
    // A caption wider than its area would push the focus frame over the bevel or the box, so it is
    // cut to the area.
    IntersectRect(&f, &f, &area);
    DrawFocusRect(dc, &f);
}

// Where a push button draws its caption: inside the frame and the bevel.
RECT pushTextRect(HWND hwnd, bool isDefault) {
    RECT r;
    GetClientRect(hwnd, &r);
    // A client area of 80 by 24 leaves the caption 4..76 by 3..21 on a plain button and 5..75 by
    // 4..20 on the default one.
    int thick = isDefault ? 2 : 1;
    InflateRect(&r, -thick - 3, -thick - 2);
    return r;
}

void paintPush(HWND hwnd, HDC dc, const ButtonState& s, bool isDefault, bool enabled) {
    RECT r;
    GetClientRect(hwnd, &r);
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    HBRUSH bg = controlColors(hwnd, dc, CTLCOLOR_BTN);
    // Once the frame and the face are drawn, the parent's brush shows only in the four corner
    // pixels.
    FillRect(dc, &r, bg);
    // The outer frame without its corner pixels; the default button's is
    // two pixels wide.
    int thick = isDefault ? 2 : 1;
    for (int i = 0; i < thick; ++i) {
        fillRect(dc, {r.left + 1, r.top + i, r.right - 1, r.top + i + 1}, frame);
        fillRect(dc, {r.left + 1, r.bottom - i - 1, r.right - 1, r.bottom - i}, frame);
        fillRect(dc, {r.left + i, r.top + 1, r.left + i + 1, r.bottom - 1}, frame);
        fillRect(dc, {r.right - i - 1, r.top + 1, r.right - i, r.bottom - 1}, frame);
    }
    RECT face = r;
    InflateRect(&face, -thick, -thick);
    fillRect(dc, face, GetSysColor(COLOR_BTNFACE));
    bevel(dc, face, s.pushed, s.pushed ? 1 : 2);
    RECT text = pushTextRect(hwnd, isDefault);
    // The caption moves with the pressed face, and the focus frame follows because it uses the
    // same rectangle.
    if (s.pushed) OffsetRect(&text, 1, 1);
    // Replaces the text colour chosen in controlColors; drawText may still turn it grey.
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    drawText(hwnd, dc, text, format, enabled);
    if (s.focused) focusAround(hwnd, dc, text, format);
}

void paintCheck(HWND hwnd, HDC dc, const ButtonState& s, int kind, bool enabled) {
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH bg = controlColors(hwnd, dc, CTLCOLOR_BTN);
    FillRect(dc, &r, bg);
    bool leftText = (styleOf(hwnd) & BS_LEFTTEXT) != 0;
    // Centres the box: a client height of 20 gives (20 - 13) / 2 = 3, so the box covers rows 3 to
    // 15.
    int top = (r.top + r.bottom - kBoxSize) / 2;
    int left = leftText ? r.right - kBoxSize : r.left;
    RECT box{left, top, left + kBoxSize, top + kBoxSize};
    COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (isRadio(kind)) {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(s.pushed ? GRAY_BRUSH : WHITE_BRUSH));
        Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
        if (s.check) {
            HBRUSH dot = CreateSolidBrush(ink);
            SelectObject(dc, dot);
            // The circle covers pixels 0 to 11 of the box and the dot 3 to 8, which leaves three
            // pixels on either side.
            Ellipse(dc, box.left + 3, box.top + 3, box.right - 4, box.bottom - 4);
            // A brush must not be selected when it is deleted, so a stock brush takes its place
            // first.
            SelectObject(dc, GetStockObject(WHITE_BRUSH));
            DeleteObject(dot);
        }
        SelectObject(dc, oldBrush);
    } else {
        fillRect(dc, box, s.pushed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
        frameRect(dc, box, ink);
        if (s.check == BST_CHECKED) {
            // LineTo leaves out its end point. In box coordinates the strokes cover (2,2) to
            // (10,10) and (10,2) to (2,10), which makes the cross symmetrical.
            MoveTo(dc, box.left + 2, box.top + 2);
            LineTo(dc, box.right - 2, box.bottom - 2);
            MoveTo(dc, box.right - 3, box.top + 2);
            LineTo(dc, box.left + 1, box.bottom - 2);
        } else if (s.check == BST_INDETERMINATE) {
            RECT in = box;
            InflateRect(&in, -2, -2);
            fillRect(dc, in, GetSysColor(COLOR_BTNSHADOW));
        }
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    RECT text = r;
    if (leftText) text.right = box.left - kTextGap;
    else text.left = box.right + kTextGap;
    UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    drawText(hwnd, dc, text, format, enabled);
    if (s.focused) focusAround(hwnd, dc, text, format);
}

void paintGroup(HWND hwnd, HDC dc, bool enabled) {
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH bg = controlColors(hwnd, dc, CTLCOLOR_BTN);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The top line runs through the middle of the caption: a text height of 16 puts it 8 pixels
    // down.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    frameRect(dc, frame, GetSysColor(COLOR_WINDOWFRAME));
    std::string text = windowText(hwnd);
    if (text.empty()) return;
    SIZE ext;
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &ext);
    // The filled label interrupts the frame behind the caption. With r.left 0 and a text 50 wide
    // it spans 8..60 and the text 9..59, one clear pixel on each side; a long caption is stopped 2
    // pixels before the right edge.
    RECT label{r.left + 8, r.top, std::min<int>(r.right - 2, r.left + 10 + ext.cx), r.top + tm.tmHeight};
    FillRect(dc, &label, bg);
    label.left += 1;
    drawText(hwnd, dc, label, DT_LEFT | DT_SINGLELINE | DT_NOCLIP, enabled);
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // The state is used without a test, which holds because buttonProc returns early when there is
    // none.
    ButtonState* s = stateOf<ButtonState>(hwnd);
    HGDIOBJ oldFont = selectControlFont(hwnd, dc);
    int kind = kindOf(styleOf(hwnd));
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    if (isPush(kind) || kind == BS_USERBUTTON || kind == BS_OWNERDRAW)
        paintPush(hwnd, dc, *s, kind == BS_DEFPUSHBUTTON, enabled);
    else if (kind == BS_GROUPBOX)
        paintGroup(hwnd, dc, enabled);
    else
        paintCheck(hwnd, dc, *s, kind, enabled);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// The dialog manager uses these codes to move the default button and to let the arrow keys walk
// through radio buttons.
LRESULT dialogCode(HWND hwnd) {
    int kind = kindOf(styleOf(hwnd));
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (isRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (kind == BS_GROUPBOX) return DLGC_STATIC;
    return DLGC_BUTTON;
}

}  // namespace

void buttonTextOverflow(HWND hwnd, std::vector<OverflowingText>& out) {
    int kind = kindOf(styleOf(hwnd));
    std::string text = windowText(hwnd);
    if (kind == BS_OWNERDRAW || kind == BS_USERBUTTON || text.empty()) return;
    RECT client;
    GetClientRect(hwnd, &client);
    // The room across is what the control's painting leaves the caption;
    // the room down is the whole control (a caption may touch the frame).
    int roomWidth;
    if (isPush(kind)) {
        RECT t = pushTextRect(hwnd, kind == BS_DEFPUSHBUTTON);
        roomWidth = t.right - t.left;
    } else if (kind == BS_GROUPBOX) {
        // Matches paintGroup: the text starts 9 pixels in and the label ends 2 before the right
        // edge.
        roomWidth = client.right - client.left - 11;
    } else {
        roomWidth = client.right - client.left - kBoxSize - kTextGap;
    }
    HDC dc = GetDC(hwnd);
    // Measuring needs the same font as painting, or the widths would belong to another face.
    HGDIOBJ oldFont = selectControlFont(hwnd, dc);
    RECT need{0, 0, 0, 0};
    DrawText(dc, text.c_str(), -1, &need, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
    int w = need.right - need.left, h = need.bottom - need.top;
    int roomHeight = client.bottom - client.top;
    // The height of a group box is not tested, since its caption sits on the top line. A check box
    // 80 wide has 80 - 13 - 4 = 63 pixels for text.
    if (w > roomWidth || (kind != BS_GROUPBOX && h > roomHeight))
        out.push_back({hwnd, "button", text, w, h, roomWidth, roomHeight});
}

LRESULT CALLBACK buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = stateOf<ButtonState>(hwnd);
    if (!s) return 0;
    LRESULT common = 0;
    if (commonControlMessage(hwnd, msg, wParam, lParam, &common)) return common;
    // Read afresh for each message because BM_SETSTYLE can change the kind of a living button.
    int kind = kindOf(styleOf(hwnd));
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_GETDLGCODE:
        return dialogCode(hwnd);
    case BM_GETCHECK:
        return s->check;
    case BM_SETCHECK:
        if (isRadio(kind) || isCheck(kind)) setCheck(hwnd, wParam > 2 ? BST_CHECKED : wParam);
        return 0;
    case BM_GETSTATE:
        // The check value fills the two lowest bits and the flags lie above it, so a checked
        // button with the focus reports 1 | 8 = 9.
        return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        setPushed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // Only the low word is replaced; WS_GROUP, WS_VISIBLE and the other window bits above it
        // must survive.
        if (internal::Window* w = internal::findWindow(hwnd))
            w->style = (w->style & ~0xFFFFu) | (wParam & 0xFFFF);
        if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        // Losing the focus cancels a press: with tracking cleared, the later button release does
        // not count as a click.
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        setPushed(hwnd, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (kind == BS_GROUPBOX || !IsWindowEnabled(hwnd)) return 0;
        s->tracking = true;
        SetCapture(hwnd);
        if (GetFocus() != hwnd) SetFocus(hwnd);
        setPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking) setPushed(hwnd, inside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!s->tracking) return 0;
        // The press is fully undone before click runs, because the parent's handler may open a
        // dialog or destroy this window.
        s->tracking = false;
        ReleaseCapture();
        bool hit = inside(hwnd, lParam);
        setPushed(hwnd, false);
        if (hit) click(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        // Key repeat does no harm here, as setPushed ignores a state that is already set.
        if (wParam == VK_SPACE && kind != BS_GROUPBOX) setPushed(hwnd, true);
        return 0;
    case WM_KEYUP:
        // Asking for pushed ignores a space that went down in another window or whose press was
        // cancelled by a loss of focus.
        if (wParam == VK_SPACE && s->pushed) {
            setPushed(hwnd, false);
            click(hwnd);
        }
        return 0;
    case WM_NCHITTEST:
        // A group box lets clicks through to the controls it frames.
        return kind == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hubwin::controls
