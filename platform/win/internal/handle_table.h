// The handle spaces of the window layer. Every kind of object is reached
// through a 16-bit handle that indexes a table of its own family: the family
// sits in the low three bits of the value, so a handle of one family is
// never taken for an object of another, and a freed value goes to the back
// of a queue, to be handed out again only after every other value has been,
// so a stale handle fails instead of reaching a newer object.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace hubwin::internal {

enum class HandleFamily : uint16_t {
    Resource = 0,   // HRSRC, and what else the resource loader hands out
    Window = 1,     // HWND
    Global = 2,     // HGLOBAL
    Module = 3,     // HINSTANCE / HMODULE (all values are 32 or more)
    GdiObject = 4,  // HPEN, HBRUSH, HFONT, HBITMAP, HRGN, HPALETTE
    Dc = 5,         // HDC
    Menu = 6,       // HMENU, HACCEL
    Icon = 7,       // HICON, HCURSOR
    Untagged = 8,   // a family that has the whole 16-bit space (HLOCAL)
};

template <typename T>
class HandleTable {
public:
    explicit HandleTable(HandleFamily family, uint16_t firstSerial = 1)
        : family_(family),
          tagged_(family != HandleFamily::Untagged),
          maxSerial_(tagged_ ? 0x1FFF : 0xFFFF),
          nextFresh_(firstSerial),
          slots_(static_cast<size_t>(maxSerial_) + 1) {}

    // Stores the object and answers its handle, or 0 when the family is full.
    uint16_t add(std::shared_ptr<T> object) {
        uint16_t serial = 0;
        if (nextFresh_ != 0 && nextFresh_ <= maxSerial_) {
            serial = nextFresh_;
            nextFresh_ = nextFresh_ == maxSerial_ ? 0 : static_cast<uint16_t>(nextFresh_ + 1);
        } else if (!freed_.empty()) {
            serial = freed_.front();
            freed_.pop_front();
        } else {
            return 0;
        }
        slots_[serial] = std::move(object);
        ++count_;
        return toHandle(serial);
    }

    T* get(uint16_t handle) const {
        uint16_t serial = toSerial(handle);
        return serial ? slots_[serial].get() : nullptr;
    }

    std::shared_ptr<T> share(uint16_t handle) const {
        uint16_t serial = toSerial(handle);
        return serial ? slots_[serial] : nullptr;
    }

    // Takes the object out; its handle is dead from now on.
    std::shared_ptr<T> remove(uint16_t handle) {
        uint16_t serial = toSerial(handle);
        if (!serial) return nullptr;
        std::shared_ptr<T> object = std::move(slots_[serial]);
        slots_[serial].reset();
        freed_.push_back(serial);
        --count_;
        return object;
    }

    bool contains(uint16_t handle) const { return get(handle) != nullptr; }
    size_t size() const { return count_; }

    // Every live handle, in handle order.
    std::vector<uint16_t> handles() const {
        std::vector<uint16_t> out;
        for (size_t s = 1; s < slots_.size(); ++s)
            if (slots_[s]) out.push_back(toHandle(static_cast<uint16_t>(s)));
        return out;
    }

private:
    uint16_t toHandle(uint16_t serial) const {
        return tagged_ ? static_cast<uint16_t>((serial << 3) | static_cast<uint16_t>(family_))
                       : serial;
    }
    // 0 for a value that is not a live handle of this family.
    uint16_t toSerial(uint16_t handle) const {
        uint16_t serial = handle;
        if (tagged_) {
            if ((handle & 7) != static_cast<uint16_t>(family_)) return 0;
            serial = static_cast<uint16_t>(handle >> 3);
        }
        if (serial == 0 || serial > maxSerial_ || !slots_[serial]) return 0;
        return serial;
    }

    HandleFamily family_;
    bool tagged_;
    uint16_t maxSerial_;
    uint16_t nextFresh_;
    std::vector<std::shared_ptr<T>> slots_;
    std::deque<uint16_t> freed_;
    size_t count_ = 0;
};

}  // namespace hubwin::internal
