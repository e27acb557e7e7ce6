// The library's own layout reader: a window and its child controls from a
// layout template, an RCDATA resource of the library read byte by byte
// (little-endian, no field aligned):
//   uint16 width, uint16 height, caption + NUL, uint16 control count,
//   then per control: class + NUL, text + NUL, uint32 style,
//   int16 x, int16 y, int16 cx, int16 cy, uint16 id.
// Every read stays inside the resource: a template whose count or texts
// run past its end is refused like one that does not load.
#include <cstring>

#include "loopmon.h"

namespace loopmon {

const uint8_t* LoadLayoutResource(HINSTANCE instance, HGLOBAL* resource, WORD number, DWORD* size) {
    if (resource)
        *resource = 0;
    if (size)
        *size = 0;
    if (!instance || !number)
        return nullptr;
    HRSRC found = FindResource(instance, MAKEINTRESOURCE(number), RT_RCDATA);
    if (!found)
        return nullptr;
    HGLOBAL loaded = LoadResource(instance, found);
    if (!loaded)
        return nullptr;
    if (resource)
        *resource = loaded;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    if (!bytes) {
        FreeResource(loaded);
        if (resource)
            *resource = 0;
        return nullptr;
    }
    if (size)
        *size = SizeofResource(instance, found);
    return bytes;
}

void FreeLayoutResource(HGLOBAL resource) {
    if (resource)
        FreeResource(resource);
}

WORD ReadUnalignedWord(const void* at) {
    const auto* b = static_cast<const uint8_t*>(at);
    return static_cast<WORD>(b[0] | (b[1] << 8));
}

DWORD ReadUnalignedLong(const void* at) {
    const auto* b = static_cast<const uint8_t*>(at);
    return static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
           (static_cast<DWORD>(b[3]) << 24);
}

namespace {

// One control record, its texts pointing into the resource.
struct Record {
    const char* cls;
    const char* text;
    DWORD style;
    int16_t x, y, cx, cy;
    WORD id;
};

// Reads forward through the template, never past `end`.
class Cursor {
public:
    Cursor(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}
    bool word(WORD& out) {
        if (end_ - at_ < 2)
            return false;
        out = ReadUnalignedWord(at_);
        at_ += 2;
        return true;
    }
    bool shortInt(int16_t& out) {
        WORD w;
        if (!word(w))
            return false;
        out = static_cast<int16_t>(w);
        return true;
    }
    bool longWord(DWORD& out) {
        if (end_ - at_ < 4)
            return false;
        out = ReadUnalignedLong(at_);
        at_ += 4;
        return true;
    }
    bool text(const char*& out) {
        const void* nul = memchr(at_, 0, static_cast<size_t>(end_ - at_));
        if (!nul)
            return false;
        out = reinterpret_cast<const char*>(at_);
        at_ = static_cast<const uint8_t*>(nul) + 1;
        return true;
    }
    bool record(Record& r) {
        return text(r.cls) && text(r.text) && longWord(r.style) && shortInt(r.x) && shortInt(r.y) &&
               shortInt(r.cx) && shortInt(r.cy) && word(r.id);
    }

private:
    const uint8_t* at_;
    const uint8_t* end_;
};

void Box(const char* text) { MessageBox(GetFocus(), text, nullptr, MB_OK | MB_ICONHAND); }

}  // namespace

HWND CreateWindowFromLayout(HWND parent, HINSTANCE instance, int x, int y, WORD number, const char* className) {
    HGLOBAL resource = 0;
    DWORD size = 0;
    const uint8_t* bytes = LoadLayoutResource(instance, &resource, number, &size);
    HWND window = 0;
    WORD count = 0;
    const uint8_t* records = nullptr;
    bool whole = false;
    if (bytes) {
        Cursor c(bytes, bytes + size);
        WORD width = 0, height = 0;
        const char* caption = nullptr;
        if (c.word(width) && c.word(height) && c.text(caption) && c.word(count)) {
            records = reinterpret_cast<const uint8_t*>(caption) + strlen(caption) + 3;
            // Every record must lie inside the resource before anything is made.
            Cursor check(records, bytes + size);
            Record r;
            whole = true;
            for (WORD i = 0; i < count && whole; ++i)
                whole = check.record(r);
            if (whole)
                window = CreateWindow(className, caption, kPopupStyle, x, y, width, height, parent, 0, instance,
                                      nullptr);
        }
    }
    if (!window) {
        Box("Cannot Create ipAddress Window");
        FreeLayoutResource(resource);
        return 0;
    }
    Cursor c(records, bytes + size);
    for (WORD i = 0; i < count; ++i) {
        Record r;
        c.record(r);
        HWND child = CreateWindow(r.cls, *r.text ? r.text : nullptr, r.style, r.x, r.y, r.cx, r.cy, window,
                                  static_cast<HMENU>(r.id), instance, nullptr);
        if (!child) {
            Box("Cannot Create Child Windows");
            DestroyWindow(window);
            FreeLayoutResource(resource);
            return 0;
        }
    }
    FreeLayoutResource(resource);
    return window;
}

}  // namespace loopmon
