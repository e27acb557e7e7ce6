// Finding the texts that their controls cannot show whole, for the tests
// that look at every window's pictures.
#include <cctype>
#include <map>

#include "src/controls/control_common.h"
#include "hubwin.h"

namespace hubwin {
namespace {

// Lower case matches the keys of measures(), as window class names ignore case. The cast to
// unsigned char is needed because tolower is undefined for negative values.
std::string lowerClass(HWND hwnd) {
    char name[64] = {};
    GetClassName(hwnd, name, sizeof name);
    std::string s = name;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::map<std::string, TextOverflowMeasure>& measures() {
    static auto* m = new std::map<std::string, TextOverflowMeasure>;
    return *m;
}

// Walks the window tree, parent before children. A hidden window ends the walk for its whole
// subtree. A registered measure wins over the built-in one for the same class.
void collect(HWND hwnd, std::vector<OverflowingText>& out) {
    if (!IsWindowVisible(hwnd)) return;
    std::string cls = lowerClass(hwnd);
    if (auto it = measures().find(cls); it != measures().end()) it->second(hwnd, out);
    else if (cls == "static") controls::staticTextOverflow(hwnd, out);
    else if (cls == "button") controls::buttonTextOverflow(hwnd, out);
    else if (cls == "listbox") controls::listTextOverflow(hwnd, out);
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) collect(c, out);
}

}  // namespace

// Registers a measure under the lower-cased class name, replacing an earlier one. A null measure
// removes it, which brings any built-in handling of that class back.
void setTextOverflowMeasure(const char* className, TextOverflowMeasure measure) {
    if (!className) return;
    std::string cls = className;
    for (char& c : cls) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (measure) measures()[cls] = measure;
    else measures().erase(cls);
}

std::vector<OverflowingText> overflowingTexts(HWND window) {
    std::vector<OverflowingText> out;
    if (IsWindow(window)) collect(window, out);
    return out;
}

}  // namespace hubwin
