// Dialog templates built in memory, in the compiled resource form (see
// resource_format.h), for the layer's own dialogs and for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

namespace hubwin::internal {

class DialogTemplateBuilder {
public:
    DialogTemplateBuilder(DWORD style, int x, int y, int cx, int cy, const char* caption,
                          int pointSize = 0, const char* face = nullptr) {
        if (pointSize) style |= DS_SETFONT;
        u32(style);
        bytes_.push_back(0);  // item count, counted as items come
        i16(x), i16(y), i16(cx), i16(cy);
        str("");  // menu
        str("");  // class
        str(caption ? caption : "");
        if (style & DS_SETFONT) {
            u16(static_cast<uint16_t>(pointSize));
            str(face ? face : "");
        }
    }
    // kind: 0x80 button, 0x81 edit, 0x82 static, 0x83 listbox, 0x84
    // scrollbar, 0x85 combobox. Items are visible unless hidden is set, as
    // the resource compiler makes them.
    DialogTemplateBuilder& item(uint8_t kind, int x, int y, int cx, int cy, WORD id, DWORD style,
                                const char* text = "", bool hidden = false) {
        head(x, y, cx, cy, id, style, hidden);
        bytes_.push_back(kind);
        tail(text);
        return *this;
    }
    DialogTemplateBuilder& item(const char* cls, int x, int y, int cx, int cy, WORD id, DWORD style,
                                const char* text = "", bool hidden = false) {
        head(x, y, cx, cy, id, style, hidden);
        str(cls);
        tail(text);
        return *this;
    }
    const void* data() const { return bytes_.data(); }

private:
    void head(int x, int y, int cx, int cy, WORD id, DWORD style, bool hidden) {
        i16(x), i16(y), i16(cx), i16(cy);
        u16(id);
        u32(style | (hidden ? 0 : WS_VISIBLE));
    }
    void tail(const char* text) {
        str(text ? text : "");
        bytes_.push_back(0);  // no extra bytes
        ++bytes_[4];
    }
    void u16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void i16(int v) { u16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void str(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        bytes_.push_back(0);
    }
    std::vector<uint8_t> bytes_;
};

}  // namespace hubwin::internal
