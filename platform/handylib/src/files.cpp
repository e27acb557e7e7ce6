// The data folder, paths in it, and the end-node list.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "handylib.h"
#include "internal.h"
#include "textview.h"

using handylib::internal::copyBounded;

namespace {

constexpr const char* kEndNodeFile = "endnodes.txt";

// The end-node list by upper-case address text: what the list says of it.
struct EndNodes {
    // Set before the file is opened, so a missing list is not looked for again on each lookup.
    bool loaded = false;
    std::map<std::string, std::string> nodes;
};

EndNodes& endNodes() {
    static auto* e = new EndNodes;
    return *e;
}

// Parsing and formatting again gives one spelling per address: "00-00-1d-12-34-56 Lab" becomes
// "00-00-1D-12-34-56". Text that does not begin with an address gives an empty key.
std::string addressKey(const char* macText) {
    BYTE mac[6];
    if (!macText || !HANDYPARSEMAC(macText, mac)) return {};
    char text[18];
    return HANDYFORMATMAC(mac, text);
}

void loadEndNodes() {
    EndNodes& e = endNodes();
    if (e.loaded) return;
    e.loaded = true;
    std::string path = handylib::internal::settings().dataDirectory + "/" + kEndNodeFile;
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        std::string key = addressKey(line);
        if (key.empty()) continue;
        // A non-empty key means the line starts with a full 17-character address, so this offset
        // lies within it.
        std::string rest = line + 17;
        size_t start = rest.find_first_not_of(" \t=");
        size_t end = rest.find_last_not_of(" \t\r\n");
        // From "00-00-1D-12-34-56 = Lab printer" this keeps "Lab printer". When an address is
        // listed twice the later line wins.
        e.nodes[key] = start == std::string::npos || end < start ? "" : rest.substr(start, end - start + 1);
    }
    fclose(f);
}

}  // namespace

LPSTR HANDYGETDIRECTORY(LPSTR buffer, size_t size) {
    copyBounded(buffer, size, handylib::internal::settings().dataDirectory);
    return buffer;
}

// "data" and "data/" both give "data/ports.txt" for base "ports" and extension "txt". The path is
// complete before the destination is written, so the destination may also be one of the inputs.
LPSTR HANDYMAKEPATH(LPSTR destination, LPCSTR directory, LPCSTR base, LPCSTR extension,
                    size_t size) {
    std::string path = directory && *directory ? std::string(directory) : std::string();
    if (!path.empty() && path.back() != '/') path += '/';
    path += base ? base : "";
    if (extension && *extension) path += std::string(".") + extension;
    copyBounded(destination, size, path);
    return destination;
}

BOOL HANDYISENDNODE(LPCSTR macText) {
    loadEndNodes();
    std::string key = addressKey(macText);
    return !key.empty() && endNodes().nodes.count(key) ? TRUE : FALSE;
}

void HANDYOPENENDNODE(HWND owner, LPCSTR macText) {
    loadEndNodes();
    std::string key = addressKey(macText);
    if (key.empty()) return;
    auto it = endNodes().nodes.find(key);
    std::string body = "Address: " + key + "\n\n";
    // Three cases: not listed, listed without a description, and listed with one, which is shown
    // as it stands.
    body += it == endNodes().nodes.end() ? "This address is not in the end-node list."
            : it->second.empty()         ? "An end node."
                                         : it->second;
    handylib::internal::openTextView(owner, "End Node " + key, body);
}

namespace handylib::internal {

// Also clears the loaded flag, so the next lookup reads the list again from the data folder set by
// then.
void forgetEndNodes() { endNodes() = EndNodes{}; }

}  // namespace handylib::internal
