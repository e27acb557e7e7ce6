// TORVEDITHLM: the caller's dialog "EDITHLM" over a 24-word record of three
// neighbouring boards' bus data. The chosen board's left, right and bypass
// are edited with three pairs of radio buttons; the three boards' bus
// marks are drawn under their slot numbers.
#include <map>
#include <string>

#include "board.h"
#include "torv.h"
#include "wingdi.h"

namespace torv {

namespace {

// Items of "EDITHLM".
enum : int {
    kNumberBelow = 100,  // slot S - 1
    kNumberChosen = 101, // slot S
    kNumberAbove = 102,  // slot S + 1
    kConnectLeft = 103,
    kDisconnectLeft = 104,
    kConnectRight = 105,
    kDisconnectRight = 106,
    kBypass = 107,
    kInsert = 108,
    kHelp = 109,
    kCancel = 110,
    kOk = 111,
};

// Words of the record.
enum : int {
    // The record is 24 words: the slot, three triples of values at 1-9, three bus states at 10-12,
    // the two arrow words and three triples of marks at 15-23. Each group runs in board order 0,
    // 1, 2, so board b's triple starts at first + 3 * b and the chosen board's values fall on 4-6.
    kSlot = 0,
    kFirstValues = 1,  // left, right, bypass of controls S, S - 1, S - 2
    kChosenLeft = 4,
    kChosenRight = 5,
    kChosenBypass = 6,
    kFirstState = 10,  // bus states of S, S - 1, S - 2
    kUp = 13,
    kDown = 14,
    kFirstMarks = 15,  // bypass line, left arc, right arc of S, S - 1, S - 2
};

// Values of a left or right word. A kFixed word greys its pair of buttons and passes through OK
// unchanged.
constexpr WORD kConnected = 2, kDisconnected = 1, kFixed = 3;
constexpr const char* kPictureClass = "TORVHLMPICTURE";
constexpr int kPictureHeight = 22;
constexpr const char* kHelpText =
    "Connect Left / Disconnect Left: join or part the board's bus with the board on its left.\n"
    "Connect Right / Disconnect Right: the same with the board on its right.\n"
    "Bypass / Insert: take the board out of the ring or put it into it.\n"
    "OK sends the changes to the device.";

// The record is borrowed from the caller. The dialog is modal, so the caller's words outlive the
// entry that points to them.
struct Edit {
    WORD* record = nullptr;
};

// Records by dialog handle, so that the picture window can find its data through its parent. The
// map is built on first use and never destroyed, so it does not depend on the order of static
// construction or teardown.
std::map<HWND, Edit>& edits() {
    static auto* e = new std::map<HWND, Edit>;
    return *e;
}

// Board b (0 above, 1 chosen, 2 below) holds anything at all.
bool boardPresent(const WORD* r, int b) {
    WORD sum = r[kFirstValues + 3 * b] | r[kFirstValues + 3 * b + 1] | r[kFirstValues + 3 * b + 2] |
               r[kFirstState + b] | r[kFirstMarks + 3 * b] | r[kFirstMarks + 3 * b + 1] |
               r[kFirstMarks + 3 * b + 2];
    return sum != 0;
}

// The board index runs against the slot number: with slot 3 in the record, boards 0, 1 and 2 are
// slots 4, 3 and 2.
int slotOfBoard(const WORD* r, int b) { return static_cast<int>(r[kSlot]) + 1 - b; }

// A number, and with it the bus strip, appears only for slots 1-8. With slot 8 chosen, board 0
// would be slot 9 and stays blank; with slot 1 chosen, board 2 would be slot 0.
bool numberShown(const WORD* r, int b) {
    int slot = slotOfBoard(r, b);
    return slot >= 1 && slot <= 8 && boardPresent(r, b);
}

// Indexed by board, so the order must stay above, chosen, below, although the item ids rise the
// other way.
constexpr int kNumberIds[] = {kNumberAbove, kNumberChosen, kNumberBelow};

void drawEdgeArrow(HDC dc, int x, int cy, bool pointsLeft) {
    POINT pts[3] = {{x, cy}, {x + (pointsLeft ? 6 : -6), cy - 4}, {x + (pointsLeft ? 6 : -6), cy + 4}};
    HGDIOBJ ob = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, pts, 3);
    SelectObject(dc, ob);
}

// Draws from the record as it came in: the radio buttons do not write to it before OK, so the
// marks do not follow clicks.
void paintPicture(HWND picture) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(picture, &ps);
    RECT client;
    GetClientRect(picture, &client);
    HBRUSH ground = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &client, ground);
    DeleteObject(ground);
    HWND dialog = GetParent(picture);
    auto it = edits().find(dialog);
    // Without an entry for the parent dialog only the background is painted.
    if (it != edits().end()) {
        const WORD* r = it->second.record;
        for (int b = 0; b < 3; ++b) {
            if (!numberShown(r, b)) continue;
            RECT item;
            GetWindowRect(GetDlgItem(dialog, kNumberIds[b]), &item);
            // The strip is centred under its number, wherever the dialog template puts that item.
            // The centre goes through screen coordinates because the item and the picture are
            // different windows; a centre at x 100 gives a strip from 86 to 114.
            POINT centre{(item.left + item.right) / 2, item.top};
            ScreenToClient(picture, &centre);
            int x = centre.x - kBoardWidth / 2, y = 2;
            HBRUSH plate = CreateSolidBrush(RGB(192, 192, 192));
            RECT strip{x, y, x + kBoardWidth, y + kBusBottom - kBusTop};
            FillRect(dc, &strip, plate);
            DeleteObject(plate);
            FrameRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            paintBusMarks(dc, x, y, r[kFirstState + b], r[kFirstMarks + 3 * b],
                          r[kFirstMarks + 3 * b + 1], r[kFirstMarks + 3 * b + 2]);
        }
        if (r[kUp]) drawEdgeArrow(dc, 1, 10, true);
        if (r[kDown]) drawEdgeArrow(dc, client.right - 2, 10, false);
    }
    EndPaint(picture, &ps);
}

LRESULT CALLBACK pictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        paintPicture(hwnd);
        return 0;
    }
    // paintPicture fills the whole client area itself, so a separate erase would only add flicker.
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registered during static initialisation, with the result kept for TORVEDITHLM to test.
// CS_GLOBALCLASS lets the window be created with the dialog's own instance handle.
const bool kPictureRegistered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = pictureProc;
    wc.style = CS_GLOBALCLASS;
    wc.lpszClassName = kPictureClass;
    return RegisterClass(&wc) != 0;
}();

// Every value but kConnected, 0 and kFixed included, checks the off button.
void setPair(HWND dialog, int on, int off, WORD value) {
    CheckRadioButton(dialog, on, off, value == kConnected ? on : off);
    EnableWindow(GetDlgItem(dialog, on), value != kFixed);
    EnableWindow(GetDlgItem(dialog, off), value != kFixed);
}

void initDialog(HWND dialog, WORD* r) {
    // The record has to be stored before the picture is created below, since painting looks it up
    // here.
    edits()[dialog].record = r;
    for (int b = 0; b < 3; ++b)
        SetDlgItemText(dialog, kNumberIds[b],
                       numberShown(r, b) ? std::to_string(slotOfBoard(r, b)).c_str() : "");
    setPair(dialog, kConnectLeft, kDisconnectLeft, r[kChosenLeft]);
    setPair(dialog, kConnectRight, kDisconnectRight, r[kChosenRight]);
    // The bypass pair has no fixed state, so it is not greyed.
    CheckRadioButton(dialog, kBypass, kInsert, r[kChosenBypass] == kConnected ? kBypass : kInsert);
    // The bus picture spans the dialog under the three numbers.
    RECT number;
    GetWindowRect(GetDlgItem(dialog, kNumberChosen), &number);
    POINT below{0, number.bottom};
    ScreenToClient(dialog, &below);
    RECT client;
    GetClientRect(dialog, &client);
    CreateWindow(kPictureClass, "", WS_CHILD | WS_VISIBLE, 4, below.y + 2, client.right - 8,
                 kPictureHeight, dialog, 0, GetWindowWord(dialog, GWW_HINSTANCE), nullptr);
}

// An unchecked button gives kDisconnected, so a word that came in as 0 leaves as 1 after OK.
WORD chosen(HWND dialog, int on, WORD before) {
    if (before == kFixed) return before;
    return IsDlgButtonChecked(dialog, on) ? kConnected : kDisconnected;
}

// Writes only words 4-6. Cancel skips this, which leaves the caller's record as it was.
void accept(HWND dialog) {
    WORD* r = edits()[dialog].record;
    r[kChosenLeft] = chosen(dialog, kConnectLeft, r[kChosenLeft]);
    r[kChosenRight] = chosen(dialog, kConnectRight, r[kChosenRight]);
    r[kChosenBypass] = IsDlgButtonChecked(dialog, kBypass) ? kConnected : kDisconnected;
    EndDialog(dialog, 1);
}

BOOL CALLBACK editProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        initDialog(dialog, reinterpret_cast<WORD*>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case kOk:
        case IDOK:
            accept(dialog);
            return TRUE;
        case kCancel:
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case kHelp:
            MessageBox(dialog, kHelpText, "HLM Connections", MB_OK | MB_ICONINFORMATION);
            return TRUE;
        case kConnectLeft:
        case kDisconnectLeft:
        case kConnectRight:
        case kDisconnectRight:
            // The ids of a pair must stay adjacent, and the left pair below the right one: 105 is
            // above kDisconnectLeft, so it selects the range 105-106 and leaves the left pair
            // alone.
            CheckRadioButton(dialog, wParam <= kDisconnectLeft ? kConnectLeft : kConnectRight,
                             wParam <= kDisconnectLeft ? kDisconnectLeft : kDisconnectRight,
                             wParam);
            return TRUE;
        case kBypass:
        case kInsert:
            CheckRadioButton(dialog, kBypass, kInsert, wParam);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        // Handles can be reused, so the entry must go with the dialog.
        edits().erase(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

}  // namespace torv

extern "C" int TORVEDITHLM(HINSTANCE instance, HWND owner, WORD* record) {
    if (!record || !torv::kPictureRegistered) return 0;
    int result = DialogBoxParam(instance, "EDITHLM", owner, torv::editProc,
                                reinterpret_cast<LPARAM>(record));
    // DialogBoxParam gives -1 when the dialog cannot be created; the caller sees that as 0, the
    // same as Cancel. Only 1 means that the record was updated.
    return result > 0 ? result : 0;
}
