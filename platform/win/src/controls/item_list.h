// The lines of a list box or of a combo box's list: at most 32767 (the
// 16-bit count), kept in the order added or sorted without case, found by
// prefix or whole text without case.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace hubwin::controls {

struct ListItem {
    std::string text;
    DWORD data = 0;
};

struct ItemList {
    static constexpr int kMaxItems = 32767;
    std::vector<ListItem> items;

    int size() const { return static_cast<int>(items.size()); }
    bool has(int index) const { return index >= 0 && index < size(); }
    // The first line after `after` (-1: from the top), wrapping; -1 for none.
    int find(int after, const char* text, bool exact) const;
    // Where the line went, -1 for a bad index, -2 when the list is full;
    // *selected follows its line.
    int insert(int index, ListItem item, bool sorted, int* selected);
    // Text length, item data and setting it; -1 for a bad index (LB_ERR
    // and CB_ERR alike).
    LRESULT textLength(int index) const {
        return has(index) ? static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size()) : -1;
    }
    LRESULT data(int index) const {
        return has(index) ? static_cast<LRESULT>(static_cast<LONG>(items[static_cast<size_t>(index)].data)) : -1;
    }
    LRESULT setData(int index, LPARAM value) {
        if (!has(index)) return -1;
        items[static_cast<size_t>(index)].data = static_cast<DWORD>(value);
        return 0;
    }
    // Removes a line; *selected becomes -1 when it was that line.
    bool erase(int index, int* selected);
};

}  // namespace hubwin::controls
