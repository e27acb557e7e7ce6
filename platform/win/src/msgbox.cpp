// MessageBox: hands the box to the painting piece to draw, or records it
// and answers from a script (tests, and runs without a display).
#include <deque>

#include "hubwin.h"
#include "internal/hooks.h"
#include "windows.h"

namespace hubwin::internal {

namespace {

// Decides for each message box whether it is drawn or recorded, and finds the answer for a
// recorded one. On always records, while Auto records only as long as no showMessageBox hook is
// installed. A recorded box takes the next scripted answer, then the answerer's, then its default
// button. All of this sits in one shared state, which the functions at the end set, read and
// clear.
enum class Recording { Auto, On, Off };

struct BoxState {
    Recording mode = Recording::Auto;
    std::vector<RecordedBox> boxes;
    std::deque<int> scripted;
    std::function<int(const RecordedBox&)> answerer;
    int beeps = 0;
};

BoxState& boxes() {
    static BoxState* s = new BoxState;
    return *s;
}

// The answer Enter gives: the box's default button.
int defaultButton(UINT type) {
    // Indexed by box type, then by default button: MB_YESNOCANCEL with MB_DEFBUTTON2 is 0x103, so
    // kind is 3, which is 1 and the answer is IDNO.
    static const int kButtons[][3] = {
        {IDOK, IDOK, IDOK},             // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},     // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},            // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},  // MB_RETRYCANCEL
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind > MB_RETRYCANCEL) kind = MB_OK;
    UINT which = (type & MB_DEFMASK) >> 8;
    if (which > 2) which = 0;
    return kButtons[kind][which];
}

}  // namespace

}  // namespace hubwin::internal

using namespace hubwin::internal;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // A box whose owner is gone cannot be shown.
    if (owner && !IsWindow(owner)) return 0;
    BoxState& s = boxes();
    bool record = s.mode == Recording::On ||
                  (s.mode == Recording::Auto && !hooks().showMessageBox);
    if (!record) return hooks().showMessageBox(owner, text ? text : "", caption, type);

    hubwin::RecordedBox box;
    box.owner = owner;
    box.text = text ? text : "";
    box.hasCaption = caption != nullptr;
    box.caption = caption ? caption : "";
    box.style = type;
    // The answerer may itself open boxes, which adds to the vector, or clear it. The position is
    // therefore kept instead of a reference, and is checked before the answer is stored.
    size_t index = s.boxes.size();
    s.boxes.push_back(box);
    int answer = 0;
    if (!s.scripted.empty()) {
        answer = s.scripted.front();
        s.scripted.pop_front();
    } else {
        if (s.answerer) answer = s.answerer(box);
        // An answerer returns 0 to leave the choice to the default button. A scripted 0 is
        // returned as it is.
        if (answer == 0) answer = defaultButton(type);
    }
    if (index < s.boxes.size()) s.boxes[index].answer = answer;
    return answer;
}

void MessageBeep(UINT) { ++boxes().beeps; }

namespace hubwin {

void recordMessageBoxes(bool on) { boxes().mode = on ? Recording::On : Recording::Off; }
// True only for an explicit request; recordingMessageBoxes also counts Auto without a hook, the
// same test MessageBox makes.
bool recordingRequested() { return boxes().mode == Recording::On; }
bool recordingMessageBoxes() {
    BoxState& s = boxes();
    return s.mode == Recording::On || (s.mode == Recording::Auto && !hooks().showMessageBox);
}
// Refers to the live list, so later boxes and clearRecordedBoxes change what the caller sees.
const std::vector<RecordedBox>& recordedBoxes() { return boxes().boxes; }
// Drops unused scripted answers too, but keeps the mode and the answerer.
void clearRecordedBoxes() {
    boxes().boxes.clear();
    boxes().scripted.clear();
    boxes().beeps = 0;
}
void scriptMessageBoxAnswer(int answer) { boxes().scripted.push_back(answer); }
void setMessageBoxAnswerer(std::function<int(const RecordedBox&)> answerer) {
    boxes().answerer = std::move(answerer);
}
int messageBeeps() { return boxes().beeps; }

}  // namespace hubwin
