// The database dictionary that the program writes when it creates a MIB
// database: the resource "DBMIB" of type 1000 (the records, keys, sets and
// files of the MIB database), with the file names taken from the
// dictionary's base name.
#pragma once

#include <string>

namespace mibforge {

constexpr size_t kDictionarySize = 816;
// The longest file name (base name and extension) the image holds.
constexpr size_t kDictionaryNameMax = 47;

// Writes the dictionary at path (for example ".../MYMIBS.DBD", naming the
// files MYMIBS.d01 to MYMIBS.k03). False with errorCode set when the base
// name does not fit, the program has no such resource or the file cannot
// be written; a partial file is removed.
bool writeDictionary(const std::string& path, int* errorCode);

} // namespace mibforge
