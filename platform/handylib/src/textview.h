// A plain window that shows a text: the help viewer and the end-node view.
#pragma once

#include <string>

#include "windows.h"

namespace handylib::internal {

// Opens a new view (shown) and answers it, or 0.
HWND openTextView(HWND owner, const std::string& caption, const std::string& body);
// Replaces the caption and the text of a view.
void setTextView(HWND view, const std::string& caption, const std::string& body);
std::string textViewBody(HWND view);

void forgetEndNodes();

}  // namespace handylib::internal
