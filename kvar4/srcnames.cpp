// Loading and looking up source-address names (see srcnames.h). The lines
// are parsed and put into the tree by the shared ParseSourceAddressLine.
#include "srcnames.h"

#include <handylib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "addrnames.h"

namespace kvar4 {

namespace {

// What the block holds before its nodes.
struct TreeHeader {
    uint32_t count;
    uint32_t capacity;
};

DWORD blockSize(uint32_t nodes) { return DWORD(sizeof(TreeHeader) + size_t(nodes) * sizeof(SourceAddressName)); }

HGLOBAL blockOf(HWND window, int handleWord) { return static_cast<HGLOBAL>(GetWindowWord(window, handleWord)); }

std::string namesFile() {
    char directory[256] = {}, fallback[256] = {}, path[256] = {};
    HANDYGETDIRECTORY(directory, sizeof directory);
    HANDYMAKEPATH(fallback, directory, "src_add", "doc", sizeof fallback);
    GetProfileString("Openview", "SrcAddrFileName", fallback, path, sizeof path);
    return path;
}

// Reads one line of at most kSourceLineLength characters, without its
// line end (a DOS file's carriage return included); the rest of a longer
// line is passed over, not taken as a line of its own. A NUL byte in the
// file ends the line's text where it stands. False at the end of the file.
bool readLine(std::FILE* file, char (&line)[kSourceLineLength + 1]) {
    int length = 0, c = 0;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
        if (length < kSourceLineLength)
            line[length++] = char(c);
    }
    if (c == EOF && length == 0)
        return false;
    if (length > 0 && line[length - 1] == '\r')
        --length;
    line[length] = '\0';
    return true;
}

} // namespace

BOOL LoadSourceAddressNames(HWND window, int handleWord) {
    return LoadSourceAddressNamesFrom(window, handleWord, namesFile().c_str());
}

BOOL LoadSourceAddressNamesFrom(HWND window, int handleWord, LPCSTR path) {
    SetWindowWord(window, handleWord, 0);
    if (!path || !*path)
        return 0;
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return 0;
    HGLOBAL block = 0;
    uint32_t capacity = kMostSourceNames;
    for (; capacity >= kFewestSourceNames; capacity -= kSourceNamesStep)
        if ((block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize(capacity))))
            break;
    if (!block) {
        std::fclose(file);
        return 0;
    }
    SetWindowWord(window, handleWord, WORD(block));
    auto* header = static_cast<TreeHeader*>(GlobalLock(block));
    if (!header) {
        GlobalFree(block);
        SetWindowWord(window, handleWord, 0);
        std::fclose(file);
        return 0;
    }
    auto* nodes = reinterpret_cast<SourceAddressName*>(header + 1);
    header->capacity = capacity;
    // The shared parser counts in the library's load state; each load
    // starts it afresh and keeps the result with its own block, so that
    // another window's load changes nothing of this one's.
    StartSourceAddressNameLoad(capacity);
    SourceAddressNameLoad& load = SourceAddressNameState();
    char line[kSourceLineLength + 1];
    while (load.count < capacity && readLine(file, line))
        if (ParseSourceAddressLine(nodes, line))
            ++load.count;
    header->count = load.count;
    const uint32_t count = header->count;
    std::fclose(file);
    GlobalUnlock(block);
    // A short file does not keep room for the longest.
    if (HGLOBAL smaller = GlobalReAlloc(block, blockSize(count + 1), GMEM_MOVEABLE))
        SetWindowWord(window, handleWord, WORD(smaller));
    // When the block cannot be made smaller it keeps its room: the names
    // are loaded all the same.
    return 1;
}

uint32_t SourceAddressNameCount(HWND window, int handleWord) {
    HGLOBAL block = blockOf(window, handleWord);
    const auto* header = block ? static_cast<const TreeHeader*>(GlobalLock(block)) : nullptr;
    if (!header)
        return 0;
    const uint32_t count = header->count;
    GlobalUnlock(block);
    return count;
}

LPCSTR FindSourceAddressName(HWND window, const BYTE* address, int handleWord) {
    HGLOBAL block = blockOf(window, handleWord);
    if (!block || !address)
        return 0;
    const auto* header = static_cast<const TreeHeader*>(GlobalLock(block));
    if (!header)
        return 0;
    const auto* nodes = reinterpret_cast<const SourceAddressName*>(header + 1);
    const uint32_t count = header->count;
    LPCSTR found = 0;
    // Every link stays inside the nodes that were read, and no search takes
    // more steps than there are nodes.
    uint32_t at = 0;
    for (uint32_t steps = 0; count && at < count && steps < count; ++steps) {
        const int order = HANDYMEMCMP(address, nodes[at].address, 6);
        if (order == 0) {
            found = nodes[at].name;
            break;
        }
        const uint32_t next = order < 0 ? nodes[at].smaller : nodes[at].equalOrGreater;
        if (next == 0)
            break;
        at = next;
    }
    GlobalUnlock(block);
    return found;
}

void OpenSelectedEndNode(HWND window, int list) {
    const LRESULT at = SendDlgItemMessage(window, list, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR)
        return;
    char line[128] = {};
    if (SendDlgItemMessage(window, list, LB_GETTEXTLEN, WPARAM(at), 0) >= LRESULT(sizeof line))
        return;
    SendDlgItemMessage(window, list, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(line));
    if (std::strlen(line) > 19 && line[19] == 'E') {
        line[17] = '\0';
        HANDYOPENENDNODE(window, line);
    } else {
        MessageBox(window, "This Address Is Not An End Node", "End Node", MB_OK);
    }
}

void FreeSourceAddressNames(HWND window, int handleWord) {
    if (HGLOBAL block = blockOf(window, handleWord)) {
        SetWindowWord(window, handleWord, 0);
        GlobalFree(block);
    }
}

} // namespace kvar4
