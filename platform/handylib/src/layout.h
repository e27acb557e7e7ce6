// The layout template record, read by HANDYCREATEFROMTEMPLATE and by the
// libraries that build windows from templates with their own frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

namespace handylib::internal {

struct LayoutControl {
    std::string className;
    std::string text;
    uint32_t style = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t id = 0;
};

struct Layout {
    uint16_t width = 0;
    uint16_t height = 0;
    std::string caption;
    std::vector<LayoutControl> controls;
};

// False for a template that ends before its last record.
bool parseLayout(const uint8_t* data, size_t size, Layout& layout);
bool loadLayout(HINSTANCE instance, WORD templateId, Layout& layout);
// Creates the controls in record order; 0 when one could not be created.
HWND createLayoutChildren(HWND window, HINSTANCE instance, const Layout& layout);

}  // namespace handylib::internal
