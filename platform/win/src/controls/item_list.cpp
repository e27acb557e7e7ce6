/*
 * Finds, adds and removes lines by index and shifts the caller's selected index along, so that it
 * stays on the same line.
 */
#include "src/controls/item_list.h"

#include <cstring>
#include <strings.h>

namespace hubwin::controls {

int ItemList::find(int after, const char* text, bool exact) const {
    if (!text) return -1;
    int n = size();
    size_t len = std::strlen(text);
    for (int k = 0; k < n; ++k) {
        int i = after < 0 || after >= n ? k : (after + 1 + k) % n;
        const std::string& t = items[static_cast<size_t>(i)].text;
        if (exact ? strcasecmp(t.c_str(), text) == 0 : strncasecmp(t.c_str(), text, len) == 0) return i;
    }
    return -1;
}

int ItemList::insert(int index, ListItem item, bool sorted, int* selected) {
    if (size() >= kMaxItems) return -2;
    int n = size();
    if (sorted) {
        index = 0;
        // Equal texts are passed over, so a duplicate goes after those already there.
        while (index < n && strcasecmp(items[static_cast<size_t>(index)].text.c_str(), item.text.c_str()) <= 0)
            ++index;
    } else if (index == -1) {
        index = n;
    } else if (index < 0 || index > n) {
        return -1;
    }
    items.insert(items.begin() + index, std::move(item));
    // Inserting at the selected index pushes that line down, so equality counts too.
    if (selected && *selected >= index) ++*selected;
    return index;
}

bool ItemList::erase(int index, int* selected) {
    if (!has(index)) return false;
    items.erase(items.begin() + index);
    if (selected) {
        if (*selected == index) *selected = -1;
        else if (*selected > index) --*selected;
    }
    return true;
}

}  // namespace hubwin::controls
