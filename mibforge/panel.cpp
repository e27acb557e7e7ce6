/*
 * Answers the panel's questions without a window: ask() records each one, may echo it to stderr,
 * and picks an answer from the options that fits the buttons offered. Progress, fields and the
 * pump count are kept for inspection, and a chosen pump can stand in for a press of Cancel.
 */
#include "panel.h"

#include <cstdio>

namespace mibforge {

int Progress::percent() const {
    if (total == 0)
        return 0;
    // Widened before the multiplication: from 42,949,673 records on, current * 100 would wrap in
    // 32 bits.
    return static_cast<int>(static_cast<uint64_t>(current) * 100 / total);
}

int HeadlessPanel::ask(const std::string& title, const std::string& text, int style) {
    asked_.push_back({title, text, style});
    if (options_.echo)
        std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
    // The mask drops the icon bits: kStyleWarning is 51, or 0x33, and so lands in
    // kStyleYesNoCancel, 3.
    switch (style & 0x0F) {
    case kStyleOk:
        return kAnswerOk;
    case kStyleOkCancel:
        return options_.questionAnswer == kAnswerCancel ? kAnswerCancel : kAnswerOk;
    case kStyleYesNoCancel: {
        int a = options_.warningAnswer;
        return (a == kAnswerPrompt || a == kAnswerLog || a == kAnswerCancel) ? a : kAnswerPrompt;
    }
    case kStyleYesNo:
        return options_.warningAnswer == kAnswerLog ? kAnswerLog : kAnswerPrompt;
    default:
        return kAnswerOk;
    }
}

void HeadlessPanel::refresh(int mode, const Progress& progress) {
    (void)mode;
    last_ = progress;
}

void HeadlessPanel::pump() {
    ++pumps_;
    if (options_.cancelAtPump && pumps_ == options_.cancelAtPump)
        cancelRun();
}

void HeadlessPanel::setField(Field field, const std::string& text) { fields_[static_cast<int>(field)] = text; }

} // namespace mibforge
