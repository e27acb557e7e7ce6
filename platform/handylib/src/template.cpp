// Windows built from a layout template, an RCDATA resource of the calling
// module read byte by byte (little-endian, packed):
//   uint16 width, uint16 height, caption + NUL, uint16 control count,
//   then per control: class + NUL, text + NUL, uint32 style,
//   int16 x, int16 y, int16 width, int16 height, uint16 id.
// The count decides where the records end; whatever follows (the resource
// compiler's padding) is never read.
#include <cstring>
#include <string>
#include <vector>

#include "handylib.h"
#include "layout.h"

namespace handylib::internal {

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool u16(uint16_t& out) {
        if (size_ - pos_ < 2) return false;
        out = static_cast<uint16_t>(data_[pos_] + 256 * data_[pos_ + 1]);
        pos_ += 2;
        return true;
    }
    bool i16(int16_t& out) {
        uint16_t v;
        if (!u16(v)) return false;
        out = static_cast<int16_t>(v);
        return true;
    }
    bool u32(uint32_t& out) {
        uint16_t low, high;
        if (!u16(low) || !u16(high)) return false;
        out = static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
        return true;
    }
    bool text(std::string& out) {
        const void* nul = memchr(data_ + pos_, 0, size_ - pos_);
        if (!nul) return false;
        size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (data_ + pos_));
        out.assign(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length + 1;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

bool parseLayout(const uint8_t* data, size_t size, Layout& layout) {
    layout = Layout{};
    if (!data) return false;
    Reader r(data, size);
    uint16_t count;
    if (!r.u16(layout.width) || !r.u16(layout.height) || !r.text(layout.caption) || !r.u16(count))
        return false;
    layout.controls.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        LayoutControl c;
        if (!r.text(c.className) || !r.text(c.text) || !r.u32(c.style) || !r.i16(c.x) ||
            !r.i16(c.y) || !r.i16(c.width) || !r.i16(c.height) || !r.u16(c.id))
            return false;
        layout.controls.push_back(std::move(c));
    }
    return true;
}

bool loadLayout(HINSTANCE instance, WORD templateId, Layout& layout) {
    HRSRC found = FindResource(instance, MAKEINTRESOURCE(templateId), RT_RCDATA);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(instance, found);
    if (!loaded) return false;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    bool ok = bytes && parseLayout(bytes, SizeofResource(instance, found), layout);
    if (bytes) UnlockResource(loaded);
    FreeResource(loaded);
    return ok;
}

HWND createLayoutChildren(HWND window, HINSTANCE instance, const Layout& layout) {
    for (const LayoutControl& c : layout.controls) {
        // An empty text is no text at all; one blank is a text.
        HWND control = CreateWindow(c.className.c_str(), c.text.empty() ? nullptr : c.text.c_str(),
                                    c.style, c.x, c.y, c.width, c.height, window,
                                    static_cast<HMENU>(c.id), instance, nullptr);
        if (!control) return 0;
    }
    return window;
}

}  // namespace handylib::internal

HWND HANDYCREATEFROMTEMPLATE(HWND parent, HINSTANCE instance, int x, int y, WORD templateId,
                             DWORD style, LPCSTR className, LPCSTR fileName) {
    using namespace handylib::internal;
    if (templateId == 0 || !className) return 0;
    Layout layout;
    bool found = instance && loadLayout(instance, templateId, layout);
    if (!found && fileName && *fileName) {
        HINSTANCE module = GetModuleHandle(fileName);
        found = module && loadLayout(module, templateId, layout);
        if (found) instance = module;
    }
    if (!found) return 0;

    // Callers pass 0 or a level in the low word, or a whole frame style;
    // a style without window-type bits gets the popup frame with a system
    // menu. The window comes back hidden: its procedure shows it, and its
    // children, when it is ready.
    if (HIWORD(style) == 0) style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
    style &= ~static_cast<DWORD>(WS_VISIBLE);
    HWND window = CreateWindow(className, layout.caption.c_str(), style, x, y, layout.width,
                               layout.height, IsWindow(parent) ? parent : 0, 0, instance, nullptr);
    if (!window) return 0;
    if (!createLayoutChildren(window, instance, layout)) {
        DestroyWindow(window);
        return 0;
    }
    return window;
}
