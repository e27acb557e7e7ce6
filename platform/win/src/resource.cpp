// The resource loader: finds a module's compiled resources by type and
// name (without case, first wins), hands them out as global blocks shared
// by every load, and reads string tables. Menus, icons and accelerators are
// built from their bytes by the painting piece's builders.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "internal/handle_table.h"
#include "internal/hooks.h"
#include "internal/module.h"
#include "internal/resource_format.h"
#include "windows.h"

namespace hubwin::internal {

namespace {

// One resource that FindResource has given a handle. data points into the module's own bytes and
// is not owned; loaded is the global block copied from them by LoadResource, and loads counts how
// many times that block was handed out and not yet freed.
struct Resource {
    HINSTANCE instance = 0;
    const uint8_t* data = nullptr;
    DWORD size = 0;
    HGLOBAL loaded = 0;
    int loads = 0;
};

// found leads from a module and the address of the resource's bytes to its handle, so asking by
// "#5" or by ordinal 5 ends at the same entry.
struct ResourceState {
    HandleTable<Resource> resources{HandleFamily::Resource};
    std::map<std::pair<HINSTANCE, const uint8_t*>, HRSRC> found;
};

ResourceState& state() {
    static ResourceState* s = new ResourceState;
    return *s;
}

// One id of the compiled form; `next` is where the reading goes on.
struct Id {
    WORD ordinal = 0;
    const char* name = nullptr;
};

// An id is a 16-bit little-endian number, or, when that is 0, a NUL-terminated name after it. p
// moves past what was read. Both the number and the NUL must lie before end, or the answer is
// false. The name points into the module's bytes and is not copied.
bool readId(const uint8_t*& p, const uint8_t* end, Id* id) {
    if (end - p < 2) return false;
    id->ordinal = static_cast<WORD>(p[0] | (p[1] << 8));
    p += 2;
    id->name = nullptr;
    if (id->ordinal) return true;
    const void* nul = memchr(p, 0, static_cast<size_t>(end - p));
    if (!nul) return false;
    id->name = reinterpret_cast<const char*>(p);
    p = static_cast<const uint8_t*>(nul) + 1;
    return true;
}

// What a caller asks for: an ordinal (MAKEINTRESOURCE or "#n") or a name.
Id wanted(LPCSTR what) {
    Id id;
    if (IS_INTRESOURCE(what)) {
        id.ordinal = static_cast<WORD>(reinterpret_cast<uintptr_t>(what));
    } else if (what[0] == '#') {
        // "#12" becomes ordinal 12, the same as MAKEINTRESOURCE(12), so both forms find the same
        // resource.
        id.ordinal = static_cast<WORD>(strtoul(what + 1, nullptr, 10));
    } else {
        id.name = what;
    }
    return id;
}

// Names match only names and ordinals only ordinals. The test that have.ordinal is not 0 keeps a
// wanted ordinal of 0 from matching an entry that has a name.
bool matches(const Id& have, const Id& want) {
    if (want.name) return have.name && strcasecmp(have.name, want.name) == 0;
    return have.ordinal && have.ordinal == want.ordinal;
}

// The bytes of the first resource of the type and name, or null.
const uint8_t* lookup(HINSTANCE instance, LPCSTR name, LPCSTR type, DWORD* size) {
    if (!name || !type) return nullptr;
    ModuleResources res = resourcesOf(instance);
    // The header is 8 bytes, four of magic and four of little-endian count. A module without
    // resources or with another format finds nothing.
    if (!res.data || res.size < 8 || memcmp(res.data, resfmt::kMagic, 4) != 0) return nullptr;
    const uint8_t* p = res.data + 8;
    const uint8_t* end = res.data + res.size;
    uint32_t count = res.data[4] | (res.data[5] << 8) | (res.data[6] << 16) |
                     (static_cast<uint32_t>(res.data[7]) << 24);
    Id wantType = wanted(type), wantName = wanted(name);
    for (uint32_t i = 0; i < count; ++i) {
        Id t, n;
        // Each entry is type, name, six bytes whose last four are the data length, then the data.
        // Every length is checked against what is left before p moves, so a damaged table ends the
        // search instead of running past the end.
        if (!readId(p, end, &t) || !readId(p, end, &n) || end - p < 6) return nullptr;
        uint32_t len = p[2] | (p[3] << 8) | (p[4] << 16) | (static_cast<uint32_t>(p[5]) << 24);
        p += 6;
        if (static_cast<size_t>(end - p) < len) return nullptr;
        if (matches(t, wantType) && matches(n, wantName)) {
            *size = len;
            return p;
        }
        // Entries have no index: the next one is found only by stepping over the data of this one.
        p += len;
    }
    return nullptr;
}

}  // namespace

}  // namespace hubwin::internal

using namespace hubwin::internal;

// A null instance stands for the program itself. The handle names the entry only; the bytes are
// copied later by LoadResource.
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    if (!instance) instance = programInstance();
    DWORD size = 0;
    const uint8_t* data = lookup(instance, name, type, &size);
    if (!data) return 0;
    // The same resource always has the same handle, as a resource table
    // entry did: finding it again costs nothing.
    ResourceState& s = state();
    auto key = std::make_pair(instance, data);
    auto it = s.found.find(key);
    // The remembered handle is checked against the table, so one that no longer resolves is
    // replaced by a new entry.
    if (it != s.found.end() && s.resources.get(it->second)) return it->second;
    auto r = std::make_shared<Resource>();
    r->instance = instance;
    r->data = data;
    r->size = size;
    HRSRC h = s.resources.add(r);
    if (h) s.found[key] = h;
    return h;
}

// The handle must belong to the instance given, and the module must still have its resources,
// because r->data points into them. The first load copies the bytes to a movable block; later ones
// share it.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
    if (!instance) instance = programInstance();
    Resource* r = state().resources.get(resource);
    if (!r || r->instance != instance || !resourcesOf(instance).data) return 0;
    // The block is shared only while GlobalSize still reports the resource's size. Otherwise a new
    // copy is made and the count starts again at 1.
    if (r->loaded && GlobalSize(r->loaded) == r->size) {
        ++r->loads;
        return r->loaded;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, r->size ? r->size : 1);
    if (!h) return 0;
    void* p = GlobalLock(h);
    if (r->size) memcpy(p, r->data, r->size);
    GlobalUnlock(h);
    r->loaded = h;
    r->loads = 1;
    return h;
}

void* LockResource(HGLOBAL resource) { return GlobalLock(resource); }
BOOL UnlockResource(HGLOBAL resource) { return GlobalUnlock(resource); }

// Searches the resources for the one that owns the block, since the caller has only the block's
// handle. FALSE means the release was accepted, whether or not other loads remain; TRUE means null
// or a block that no resource holds.
BOOL FreeResource(HGLOBAL resource) {
    if (!resource) return TRUE;
    ResourceState& s = state();
    for (HRSRC h : s.resources.handles()) {
        Resource* r = s.resources.get(h);
        if (!r || r->loaded != resource) continue;
        // The block goes only with its last load: after two loads the first call leaves it in
        // place and the second frees it.
        if (--r->loads > 0) return FALSE;
        GlobalFree(resource);
        // Cleared so that the next LoadResource makes a fresh copy instead of handing out the
        // freed block.
        r->loaded = 0;
        r->loads = 0;
        return FALSE;
    }
    return TRUE;
}

DWORD SizeofResource(HINSTANCE instance, HRSRC resource) {
    if (!instance) instance = programInstance();
    Resource* r = state().resources.get(resource);
    return (r && r->instance == instance) ? r->size : 0;
}

// Strings are stored in blocks of 16, each string a length byte followed by its characters. Id 37
// is in block (37 >> 4) + 1 = 3 at position 37 & 15 = 5. The buffer is emptied first, so a string
// that is not found leaves "" and answers 0.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!instance) instance = programInstance();
    DWORD blockSize = 0;
    const uint8_t* p = lookup(instance, MAKEINTRESOURCE((id >> 4) + 1), RT_STRING, &blockSize);
    if (!p) return 0;
    const uint8_t* end = p + blockSize;
    // Steps over the strings before the wanted one; an unused position is a single zero byte and
    // moves p by 1.
    for (UINT i = 0; i < (id & 15); ++i) {
        if (p >= end) return 0;
        p += 1 + *p;
    }
    if (p >= end || *p == 0 || p + 1 + *p > end) return 0;
    // A longer string is cut to leave room for the NUL, which the stored form does not have.
    int n = std::min<int>(*p, size - 1);
    memcpy(buffer, p + 1, static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

// Needs the buildMenu hook to be set; until then, or when the resource is not found, the answer is
// 0. The builder reads the module's bytes directly, with no global block in between.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    if (!hooks().buildMenu) return 0;
    DWORD size = 0;
    const uint8_t* data = lookup(instance ? instance : programInstance(), name, RT_MENU, &size);
    return data ? hooks().buildMenu(data, size) : 0;
}

namespace {
// Icons and cursors: the system's own for instance 0, else a module's.
HICON loadIconOrCursor(HINSTANCE instance, LPCSTR name, bool cursor) {
    if (!instance) {
        // The system's icons are known by number only, so a text name without an instance finds
        // nothing. A null instance does not mean the program here, unlike in the other loaders.
        if (!IS_INTRESOURCE(name) || !hooks().systemIcon) return 0;
        return hooks().systemIcon(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)), cursor);
    }
    if (!hooks().buildIcon) return 0;
    DWORD size = 0;
    const uint8_t* data = lookup(instance, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, &size);
    return data ? hooks().buildIcon(data, size, cursor) : 0;
}
}  // namespace

HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return loadIconOrCursor(instance, name, false); }
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { return loadIconOrCursor(instance, name, true); }

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
    if (!hooks().buildAccelerators) return 0;
    DWORD size = 0;
    const uint8_t* data = lookup(instance ? instance : programInstance(), name, RT_ACCELERATOR, &size);
    return data ? hooks().buildAccelerators(data, size) : 0;
}
