// The source-address name tree (addrnames.h).
#include "addrnames.h"

#include <handylib.h>

#include <cstring>

SourceAddressNameLoad& SourceAddressNameState() {
    static SourceAddressNameLoad state;
    return state;
}

void StartSourceAddressNameLoad(uint32_t capacity) {
    SourceAddressNameState() = SourceAddressNameLoad{0, capacity};
}

void CutAtNewline(char* text) {
    if (!text)
        return;
    for (; *text; ++text)
        if (*text == '\n')
            *text = 0;
}

int CopySourceAddressName(const char* line, size_t position, char* destination) {
    const char* p = line + position;
    while (*p == ' ' || *p == '\t' || *p == '=')
        ++p;
    // Up to 12 characters, never past the end of the line.
    size_t n = strnlen(p, 12);
    std::memcpy(destination, p, n);
    destination[n] = 0;
    return 1;
}

namespace {

void writeNode(SourceAddressName& node, const uint8_t* address, const char* name) {
    HANDYMEMCPY(node.address, address, 6);
    HANDYSTRNCPY(node.name, name, sizeof node.name);
    node.smaller = node.equalOrGreater = 0;
}

} // namespace

uint32_t InsertSourceAddressName(const uint8_t* address, const char* name, SourceAddressName* nodes,
                                 uint32_t index) {
    const SourceAddressNameLoad& load = SourceAddressNameState();
    if (index >= load.count || load.count >= load.capacity)
        return 0;
    // The nodes are packed: their links are read and written as members,
    // never through a reference.
    SourceAddressName& node = nodes[index];
    const bool smaller = HANDYMEMCMP(address, node.address, 6) < 0;
    const uint32_t link = smaller ? node.smaller : node.equalOrGreater;
    if (link != 0)
        return link;
    if (smaller)
        node.smaller = load.count;
    else
        node.equalOrGreater = load.count;
    writeNode(nodes[load.count], address, name);
    return 0;
}

int ParseSourceAddressLine(SourceAddressName* nodes, const char* line) {
    if (!nodes || !line)
        return 0;
    uint8_t address[6] = {};
    int n = HANDYPARSEMAC(line, address);
    if (n <= 0)
        return 0;
    SourceAddressNameLoad& load = SourceAddressNameState();
    if (load.count >= load.capacity)
        return 0;
    char name[13] = {};
    CopySourceAddressName(line, size_t(n), name);
    CutAtNewline(name);
    if (load.count == 0) {
        writeNode(nodes[0], address, name);
        return 1;
    }
    // Each step goes one level down a tree of `count` nodes: at most
    // `count` steps, also should a link ever point back up.
    uint32_t at = 0;
    for (uint32_t steps = 0; steps <= load.count; ++steps) {
        uint32_t next = InsertSourceAddressName(address, name, nodes, at);
        if (next == 0)  // written, unless the node was none of the tree's
            return nodes[at].smaller == load.count || nodes[at].equalOrGreater == load.count ? 1 : 0;
        at = next;
    }
    return 0;
}
