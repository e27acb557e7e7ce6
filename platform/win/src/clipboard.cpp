// The text clipboard: kept in the process, and handed to the display's
// CLIPBOARD selection when the presenter links one.
#include <string>

#include "hubwin.h"
#include "internal/hooks.h"

namespace hubwin::internal {

ClipboardLink& clipboardLink() {
    static auto* link = new ClipboardLink;
    return *link;
}

namespace {
std::string& localText() {
    static auto* text = new std::string;
    return *text;
}
}  // namespace

}  // namespace hubwin::internal

namespace hubwin {

void setClipboardText(const std::string& text) {
    internal::localText() = text;
    if (internal::clipboardLink().claim) internal::clipboardLink().claim(text);
}

std::string clipboardText() {
    std::string text;
    if (internal::clipboardLink().fetch && internal::clipboardLink().fetch(&text)) return text;
    return internal::localText();
}

}  // namespace hubwin
