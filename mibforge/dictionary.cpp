#include "dictionary.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace mibforge {
namespace {

struct FileEntry {
    const char* ext;
    uint16_t kind; // 0 data, 1 key
    uint16_t slotsPerPage;
    uint16_t slotSize;
};
const FileEntry kFiles[] = {
    {".d01", 0, 3, 320}, {".d02", 0, 12, 84}, {".k01", 1, 5, 202}, {".k02", 1, 13, 74}, {".k03", 1, 13, 78},
};
struct RecordEntry {
    uint16_t type, file, size;
};
const RecordEntry kRecords[] = {{10000, 0, 278}, {10001, 1, 66}};
struct KeyEntry {
    uint16_t field, file, length, unique;
};
const KeyEntry kKeys[] = {{0, 2, 192, 1}, {1, 3, 64, 0}, {9, 4, 68, 1}};
struct SetEntry {
    uint16_t number, owner, member, order; // order 1: last
};
const SetEntry kSets[] = {{20000, 10000, 10000, 1}, {20001, 10000, 10001, 1}};

// Layout of the image.
constexpr size_t kSignatureSize = 6;
constexpr size_t kFileTable = 16;
constexpr size_t kFileEntrySize = 56;
constexpr size_t kRecordTable = kFileTable + 5 * kFileEntrySize;
constexpr size_t kKeyTable = kRecordTable + 2 * 8;
constexpr size_t kSetTable = kKeyTable + 3 * 8;
static_assert(kSetTable + 2 * 8 <= kDictionarySize);

void put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

bool writeDictionary(const std::string& path, int* errorCode) {
    std::string base = baseName(path);
    if (base.empty() || base.size() + 4 > kDictionaryNameMax) {
        if (errorCode)
            *errorCode = ENAMETOOLONG;
        return false;
    }
    unsigned char image[kDictionarySize] = {};
    std::memcpy(image, "V3.00\x1A", kSignatureSize);
    put16(image + 6, 1024);
    put16(image + 8, 5);
    put16(image + 10, 2);
    put16(image + 12, 3);
    put16(image + 14, 2);
    for (size_t i = 0; i < 5; ++i) {
        unsigned char* e = image + kFileTable + i * kFileEntrySize;
        std::string name = base + kFiles[i].ext;
        std::memcpy(e, name.data(), name.size());
        put16(e + 48, kFiles[i].kind);
        put16(e + 50, kFiles[i].slotsPerPage);
        put16(e + 52, kFiles[i].slotSize);
    }
    for (size_t i = 0; i < 2; ++i) {
        unsigned char* e = image + kRecordTable + i * 8;
        put16(e, kRecords[i].type);
        put16(e + 2, kRecords[i].file);
        put16(e + 4, kRecords[i].size);
    }
    for (size_t i = 0; i < 3; ++i) {
        unsigned char* e = image + kKeyTable + i * 8;
        put16(e, kKeys[i].field);
        put16(e + 2, kKeys[i].file);
        put16(e + 4, kKeys[i].length);
        put16(e + 6, kKeys[i].unique);
    }
    for (size_t i = 0; i < 2; ++i) {
        unsigned char* e = image + kSetTable + i * 8;
        put16(e, kSets[i].number);
        put16(e + 2, kSets[i].owner);
        put16(e + 4, kSets[i].member);
        put16(e + 6, kSets[i].order);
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
