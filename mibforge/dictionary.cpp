#include "dictionary.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace mibforge {
namespace {

// Layout of the image: the signature, then a table of the five files,
// each entry a 48-byte name and the file's kind, slots and slot size.
constexpr size_t kSignatureSize = 6;
constexpr size_t kFileCount = 5;
constexpr size_t kFileTable = 16;
constexpr size_t kFileEntrySize = 56;
constexpr size_t kFileNameSize = 48;
constexpr int kDictionaryType = 1000;

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

bool writeDictionary(const std::string& path, int* errorCode) {
    if (errorCode)
        *errorCode = 0;
    HRSRC res = FindResource(0, "DBMIB", MAKEINTRESOURCE(kDictionaryType));
    HGLOBAL block = res ? LoadResource(0, res) : 0;
    const auto* data = block ? static_cast<const unsigned char*>(LockResource(block)) : nullptr;
    if (!data || SizeofResource(0, res) != kDictionarySize || std::memcmp(data, "V3.00\x1A", kSignatureSize) != 0) {
        if (block)
            FreeResource(block);
        if (errorCode)
            *errorCode = ENOENT;
        return false;
    }
    unsigned char image[kDictionarySize];
    std::memcpy(image, data, sizeof image);
    UnlockResource(block);
    FreeResource(block);

    // The files take the dictionary's base name and keep their extensions;
    // a name that does not fit its field is refused, never cut.
    std::string base = baseName(path);
    for (size_t i = 0; i < kFileCount; ++i) {
        auto* field = reinterpret_cast<char*>(image + kFileTable + i * kFileEntrySize);
        std::string old(field, strnlen(field, kFileNameSize));
        size_t dot = old.find_last_of('.');
        std::string name = base + (dot == std::string::npos ? std::string() : old.substr(dot));
        if (base.empty() || name.size() > kDictionaryNameMax) {
            if (errorCode)
                *errorCode = ENAMETOOLONG;
            return false;
        }
        std::memset(field, 0, kFileNameSize);
        std::memcpy(field, name.data(), name.size());
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (errorCode)
            *errorCode = errno;
        return false;
    }
    bool ok = std::fwrite(image, 1, sizeof image, f) == sizeof image;
    int err = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        // A partial dictionary would pass for an existing database.
        ::unlink(path.c_str());
        if (errorCode)
            *errorCode = err ? err : EIO;
        return false;
    }
    if (errorCode)
        *errorCode = 0;
    return true;
}

} // namespace mibforge
