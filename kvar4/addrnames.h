// The names of MAC addresses, read from the user's source-address name
// file into a search tree: one node per entry, all nodes back to back in
// one block. Shared by every source addresses window of the device
// libraries (built from this source into each); each window finds the file
// and keeps the block itself.
//
// A line of the file: a MAC address "00-00-5E-00-01-02" at its very start,
// any run of blanks, tabs and "=", then the name, of which the first 12
// characters count. A line that does not begin with an address is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One node of the tree. Node 0 is the root (the file's first entry); node
// k holds the (k+1)-th entry read. A link of 0 is no node.
struct SourceAddressName {
    uint8_t address[6];       // wire order
    char name[13];            // up to 12 characters and a NUL
    uint32_t smaller;         // the node whose address is smaller
    uint32_t equalOrGreater;  // the node whose address is equal or greater
};
#pragma pack(pop)
static_assert(sizeof(SourceAddressName) == 27, "a node is 27 bytes");

// The load in progress, one for the library: the nodes stored so far and
// the room of the block they go into. A node is never written at or past
// the room.
struct SourceAddressNameLoad {
    uint32_t count = 0;
    uint32_t capacity = 0;
};
SourceAddressNameLoad& SourceAddressNameState();
// A new load into a block of `capacity` nodes: the count starts at 0.
void StartSourceAddressNameLoad(uint32_t capacity);

// Every line feed of the text, up to its NUL, becomes a NUL.
void CutAtNewline(char* text);
// From `position` of the line skips blanks, tabs and "=", then copies up
// to 12 characters (fewer when the line ends first) into `destination`
// (13 bytes: always NUL-terminated). Answers 1.
int CopySourceAddressName(const char* line, size_t position, char* destination);
// One step of the insertion from node `index`: answers the child to go on
// at, or 0 once the entry has been written as the next node (at the
// load's count) and linked in. Also 0, and nothing written, when the block
// has no room left or the node is not in the tree.
uint32_t InsertSourceAddressName(const uint8_t* address, const char* name, SourceAddressName* nodes,
                                 uint32_t index);
// 1 when the line begins with an address and its entry went into the tree
// (the caller then counts it: SourceAddressNameState().count + 1); 0 when
// the line does not begin with an address, or the block is full.
int ParseSourceAddressLine(SourceAddressName* nodes, const char* line);
