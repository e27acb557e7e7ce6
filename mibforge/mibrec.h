// The record layer between the compiler and the MIB database: finds
// records, writes a record with its SIBLINGS membership, stores
// descriptions in segments, and adds one node from a detail line.
#pragma once

#include <oidbook.h>
#include <vista.h>

#include <cstdint>
#include <string>

namespace mibforge {

class Messages;

using oidbook::kFlagChild;
using oidbook::kFlagDeprecated;
using oidbook::kFlagLeft;
using oidbook::kFlagMandatory;
using oidbook::kFlagObsolete;
using oidbook::kFlagOptional;
using oidbook::kFlagParent;
using oidbook::kFlagRead;
using oidbook::kFlagRight;
using oidbook::kFlagWrite;
using oidbook::MibInfo;

constexpr size_t kSegmentChars = 65;

enum FindMode {
    kFindUniqueName = 0,
    kFindOid = 1,
    kFindName = 2,
    kFindChild = 3,
    kFindRight = 4,
    kFindLeft = 5,
    kFindParent = 6,
    kFindFirst = 7,
};

class RecordLayer {
public:
    RecordLayer(VistaTask* task, Messages* messages) : task_(task), messages_(messages) {}

    // 1 when a record was found and read into the image, else 0.
    int find(MibInfo& image, int mode);
    // 1 exactly when the write, and the connection to the parent's
    // SIBLINGS set when there is a parent, succeeded.
    int putRecord(const MibInfo& image);
    int storeDescription(DB_ADDR record, const std::string& text);
    // 1 and the identifier's last arc replaced by its neighbour's, or 0.
    int neighbourArc(MibInfo& image, bool left, DB_ADDR parent);
    // 1 when the node of the detail line was added, in one transaction.
    // When not, reason() says why.
    int addRecord(const std::string& line);
    const std::string& reason() const { return reason_; }
    // The failure status of the database met by the last call, 0 if none.
    int databaseFailure() const { return failure_; }

    // The dotted identifier of an anchor name: the roots ccitt, iso and
    // joint-iso-ccitt and a number stand for themselves; any other name
    // must name exactly one record. False when it cannot be resolved.
    bool anchorText(const std::string& anchor, std::string& out, bool* ambiguous = nullptr);

    // The next word of a detail line; false at its end.
    static bool nextWord(const char*& cursor, std::string& word);

private:
    // Keeps a failure of the database (not an ordinary "not found").
    int note(int status);
    bool refuse(std::string why);

    VistaTask* task_;
    Messages* messages_;
    std::string reason_;
    int failure_ = 0;
};

} // namespace mibforge
