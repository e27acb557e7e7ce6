// The names of source addresses, from the source-address name file that
// WIN.INI's [Openview] SrcAddrFileName names (default src_add.doc in
// HANDYLIB's directory): loaded into a window's name tree when a source
// addresses window opens, and looked up for each address it shows. The
// tree's block is kept in a window word; it starts with a header that
// holds its own entry count, so that each window's tree stands alone.
// Compiled into each library that shows source-address names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "windows.h"

namespace kvar4 {

// A name keeps at most 12 characters and its NUL.
constexpr size_t kSourceNameSize = 13;
// Capacity of a tree: 3500 nodes, 500 fewer while memory is short, at
// least 500.
constexpr uint32_t kMostSourceNames = 3500, kFewestSourceNames = 500, kSourceNamesStep = 500;
// A line is read with at most this many characters.
constexpr int kSourceLineLength = 254;

// 1 when the names are loaded and the block's handle is in the window word
// at handleWord, 0 otherwise (no file, no memory; the word then holds no
// block). An empty file loads, with no names.
BOOL LoadSourceAddressNames(HWND window, int handleWord);
// The same from the file `path` names (empty or null: no names), for a
// library whose name file is set elsewhere.
BOOL LoadSourceAddressNamesFrom(HWND window, int handleWord, LPCSTR path);
// The name of a 6-byte address, or 0 when the window's tree does not name
// it. The text stays valid until the window's names are freed.
LPCSTR FindSourceAddressName(HWND window, const BYTE* address, int handleWord);
// Frees the window's tree and clears its word; harmless when there is none.
void FreeSourceAddressNames(HWND window, int handleWord);
// The double click on a line of a source addresses window's list `list`:
// an end node's line (" (E)" after its address) opens HANDYLIB's end-node
// view of the address; any other line says "This Address Is Not An End
// Node".
void OpenSelectedEndNode(HWND window, int list);
// The entries the window's tree holds.
uint32_t SourceAddressNameCount(HWND window, int handleWord);

} // namespace kvar4
