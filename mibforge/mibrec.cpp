/*
 * Adds one node to the MIB database from a line of text, with its description and links. addRecord
 * parses the line, resolves the anchor, checks that the identifier is free, looks up parent and
 * neighbours, writes the record and then rewrites those neighbours to point at it, all in one
 * transaction. The steps work on the database's current record, which find and putRecord leave on
 * the record they handled when they succeed, so their order matters. note keeps the first database
 * failure in failure_, and refuse lets it override the reason given.
 */
#include "mibrec.h"

#include "msgs.h"
#include "sprintb.h"
#include "sprintoi.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace mibforge {
namespace {

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct TypeWord {
    const char* word;
    uint16_t code;
};
const TypeWord kTypeWords[] = {
    {"INTEGER", 2},   {"COUNTER", 4},  {"GAUGE", 5},          {"TIMETICKS", 6},
    {"OCTETSTRING", 7}, {"DISPLAYSTRING", 8}, {"AGGREGATE", 10}, {"SEQUENCE", 9},
    {"NETWORKADDRESS", 1}, {"IPADDRESS", 3}, {"OBJECTID", 11},
};
struct StatusWord {
    const char* word;
    uint16_t flag;
};
const StatusWord kStatusWords[] = {
    {"MANDATORY", kFlagMandatory},
    {"OBSOLETE", kFlagObsolete},
    {"OPTIONAL", kFlagOptional},
    {"DEPRECIATED", kFlagDeprecated},
};
const char* const kRoots[][2] = {{"ccitt", "0"}, {"iso", "1"}, {"joint-iso-ccitt", "2"}};
const char* const kRootText = "1.3.6.1";

bool allDigits(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An access word: parts split at "-", each R or W.
bool accessFlags(const std::string& word, uint16_t& flags) {
    // Bits gather in f and reach the caller's flags only when every part is valid: R-W sets both
    // bits, R-X sets none.
    uint16_t f = 0;
    size_t start = 0;
    // The <= lets a trailing dash yield an empty last part, so "R-" is turned down, as is an empty
    // word.
    while (start <= word.size()) {
        size_t dash = word.find('-', start);
        std::string part = word.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        if (part == "R")
            f |= kFlagRead;
        else if (part == "W")
            f |= kFlagWrite;
        else
            return false;
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    flags |= f;
    return true;
}

} // namespace

// Passes the status through so that calls can be wrapped in place. Only negative values are kept,
// and only the first until failure_ is cleared, so a follow-up error does not hide the cause.
int RecordLayer::note(int status) {
    if (status < 0 && status != vista::S_NOCR && status != vista::S_ISMEMBER && !failure_)
        failure_ = status;
    return status;
}

// With a failure kept, the caller's text is dropped for the database's own, which is why some
// callers pass an empty string.
bool RecordLayer::refuse(std::string why) {
    if (failure_)
        why = sprintb("database failure (%s): %s", vista::statusText(failure_), vista::lastErrorText());
    reason_ = std::move(why);
    return false;
}

// The image is both question and answer: the name, identifier or address in it chooses the record,
// except for kFindFirst, and on success it is overwritten by that record. On failure it is left as
// it was.
int RecordLayer::find(MibInfo& image, int mode) {
    unsigned char buf[vista::kMibInfoSize];
    image.pack(buf);
    int s = -1;
    switch (mode) {
    case kFindUniqueName:
        if (d_recfrst(vista::MIB_INFO, task_, 0) != 0)
            return 0;
        s = d_keyfind(vista::UNIQUE_NAME, buf + vista::kNameOffset, task_, 0);
        break;
    case kFindOid:
        if (d_recfrst(vista::MIB_INFO, task_, 0) != 0)
            return 0;
        s = d_keyfind(vista::OID_CODE, buf, task_, 0);
        break;
    case kFindName:
        if (VISTAKEYPREFIND(vista::NAME, task_, 0) != 0)
            return 0;
        s = d_keyfind(vista::NAME, buf + vista::kNameOffset, task_, 0);
        break;
    case kFindChild:
        s = d_crset(&image.child, task_, 0);
        break;
    case kFindRight:
        s = d_crset(&image.right, task_, 0);
        break;
    case kFindLeft:
        s = d_crset(&image.left, task_, 0);
        break;
    case kFindParent:
        s = d_crset(&image.parent, task_, 0);
        break;
    case kFindFirst:
        s = d_recfrst(vista::MIB_INFO, task_, 0);
        break;
    default:
        return 0;
    }
    if (note(s) != 0)
        return 0;
    if (note(d_recread(buf, task_, 0)) != 0)
        return 0;
    image.unpack(buf);
    return 1;
}

// The identifier decides between insert and update: a record with the same OID_CODE key is
// overwritten, otherwise a new one is filled. That lets addRecord use this both for the new node
// and for its changed neighbours.
int RecordLayer::putRecord(const MibInfo& image) {
    if (std::getenv("MIBIMPORTDEBUG") && messages_ && messages_->panel() &&
        (((image.flags & kFlagLeft) && image.left == 0) || ((image.flags & kFlagRight) && image.right == 0)))
        messages_->panel()->setStatus(sprintb(stringText(35), "sibling error detected during PutRecord"));

    unsigned char buf[vista::kMibInfoSize];
    image.pack(buf);
    int s = d_recfrst(vista::MIB_INFO, task_, 0);
    if (s == 0)
        s = d_keyfind(vista::OID_CODE, buf, task_, 0);
    if (s == vista::S_NOTFOUND)
        s = d_fillnew(vista::MIB_INFO, buf, task_, 0);
    else if (s == 0)
        s = d_recwrite(buf, task_, 0);
    if (note(s) != 0)
        return 0;
    if (image.parent == 0)
        return 1;
    // Owner and member of the set have to be current in turn: the parent for d_setor, then the
    // record itself for d_connect. Returning to self also leaves the written record current for
    // the caller, which addRecord relies on to get its address.
    DB_ADDR self = 0;
    if (d_crget(&self, task_, 0) != 0 || d_crset(&image.parent, task_, 0) != 0 ||
        d_setor(vista::SIBLINGS, task_, 0) != 0 || d_crset(&self, task_, 0) != 0)
        return 0;
    s = note(d_connect(vista::SIBLINGS, task_, 0));
    // An update meets S_ISMEMBER, since the record joined the set when it was first written.
    return (s == 0 || s == vista::S_ISMEMBER) ? 1 : 0;
}

int RecordLayer::storeDescription(DB_ADDR record, const std::string& text) {
    if (d_crset(&record, task_, 0) != 0 || d_setor(vista::DESCRIPTIONS, task_, 0) != 0)
        return 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // Each segment takes at most kSegmentChars, so 150 characters become 65, 65 and 20; the
        // zero fill pads the shorter one.
        char segment[vista::kDescriptionSize] = {};
        size_t n = text.size() - pos < kSegmentChars ? text.size() - pos : kSegmentChars;
        std::memcpy(segment, text.data() + pos, n);
        if (note(d_fillnew(vista::MIB_DESCRIPTION, segment, task_, 0)) != 0 ||
            note(d_connect(vista::DESCRIPTIONS, task_, 0)) != 0)
            return 0;
        pos += n;
    }
    return 1;
}

int RecordLayer::neighbourArc(MibInfo& image, bool left, DB_ADDR parent) {
    // oid[0] holds the count of arcs, so oid[n] is the last one; a count out of range or a missing
    // parent has no neighbour.
    int n = image.oid[0];
    if (n <= 0 || n > kOidCodeMaxArcs || parent == 0)
        return 0;
    uint32_t key = static_cast<uint32_t>(image.oid[n]);
    DB_ADDR remembered = 0;
    bool hadCurrent = d_crget(&remembered, task_, 0) == 0;
    // The parent's SIBLINGS members are its records; the closest arc
    // below or above comes from the index of last arcs, without reading
    // every sibling. Arc 0 can be a left neighbour and the all-ones arc a
    // right one.
    uint32_t arc = 0;
    int s = note(vista::neighbour(parent, key, left, &arc, task_));
    if (hadCurrent)
        d_crset(&remembered, task_, 0);
    if (s != 0)
        return 0;
    image.oid[n] = static_cast<int32_t>(arc);
    return 1;
}

bool RecordLayer::nextWord(const char*& cursor, std::string& word) {
    word.clear();
    if (!cursor)
        return false;
    while (*cursor && static_cast<unsigned char>(*cursor) <= ' ')
        ++cursor;
    while (*cursor && static_cast<unsigned char>(*cursor) > ' ') {
        // With the cursor at the terminator, later calls find no word. "R-W--old" yields R-W, and
        // a word that begins with "--" yields nothing.
        if (cursor[0] == '-' && cursor[1] == '-') {
            // "--" ends the word and the line.
            cursor += std::strlen(cursor);
            break;
        }
        word += *cursor++;
    }
    return !word.empty();
}

bool RecordLayer::anchorText(const std::string& anchor, std::string& out, bool* ambiguous) {
    if (ambiguous)
        *ambiguous = false;
    // Roots and plain numbers are settled before the database is asked, so a record named iso is
    // never looked up as an anchor.
    for (const auto& root : kRoots) {
        if (anchor == root[0]) {
            out = root[1];
            return true;
        }
    }
    if (allDigits(anchor)) {
        out = anchor;
        return true;
    }
    MibInfo image;
    image.setName(anchor);
    if (!find(image, kFindName))
        return false;
    // A name that several records share is not guessed at.
    if (d_keynext(vista::NAME, task_, 0) == 0) {
        if (ambiguous)
            *ambiguous = true;
        return false;
    }
    out = image.oidText();
    return !out.empty();
}

int RecordLayer::addRecord(const std::string& detail) {
    size_t nl = detail.find('\n');
    std::string line = detail.substr(0, nl);
    std::string description = nl == std::string::npos ? std::string() : detail.substr(nl + 1);
    // Cleared so that a failure kept by earlier calls cannot replace the reason for this node.
    reason_.clear();
    failure_ = 0;

    if (note(d_trbegin("ADD RECORD", task_, 0)) != 0) {
        refuse("the database cannot be written");
        return 0;
    }
    int result = 0;
    // Each break leads to the one place below that ends or aborts the transaction, so no refusal
    // in here may return directly.
    do {
        const char* cursor = line.c_str();
        std::string name, anchor, relative, word;
        if (!nextWord(cursor, name) || !nextWord(cursor, anchor) || !nextWord(cursor, relative)) {
            refuse("the line names no node");
            break;
        }
        if (name.size() >= sizeof(MibInfo::name)) {
            refuse(sprintb("the name is longer than %u characters", static_cast<unsigned>(sizeof(MibInfo::name) - 1)));
            break;
        }

        bool ambiguous = false;
        std::string anchorOid;
        if (!anchorText(anchor, anchorOid, &ambiguous)) {
            if (ambiguous && messages_)
                messages_->warning("anchor <%s> names more than one node", anchor.c_str());
            refuse(ambiguous ? sprintb("its anchor <%s> names more than one node", anchor.c_str())
                             : sprintb("its anchor <%s> is not in the database", anchor.c_str()));
            break;
        }
        std::string full = anchorOid + relative;
        MibInfo image;
        if (!image.setOid(full)) {
            refuse(sprintb("its identifier %s cannot be stored", full.c_str()));
            break;
        }
        // The root is the node 1.3.6.1, whatever it is called; every other
        // node needs its parent.
        bool root = full == kRootText;
        uint16_t flags = root ? 0 : kFlagParent;
        // find overwrites its image on a match, so it gets a copy and the new node's image stays
        // intact.
        MibInfo probe = image;
        if (find(probe, kFindOid)) {
            refuse(sprintb("its identifier %s is taken by <%s>", full.c_str(), probe.name));
            break;
        }

        // The columns after the identifier are told apart by their words,
        // so that an empty type or access column loses nothing.
        uint16_t types = 0;
        while (nextWord(cursor, word)) {
            std::string w = upper(word);
            bool known = false;
            for (const auto& t : kTypeWords)
                if (w == t.word)
                    types = t.code, known = true;
            for (const auto& s : kStatusWords)
                if (w == s.word)
                    flags |= s.flag, known = true;
            if (!known)
                accessFlags(w, flags);
        }

        DB_ADDR parentAddr = 0;
        if (!root) {
            size_t dot = full.find_last_of('.');
            if (dot == std::string::npos) {
                refuse(sprintb("its identifier %s has no parent", full.c_str()));
                break;
            }
            MibInfo parent;
            if (!parent.setOid(full.substr(0, dot)) || !find(parent, kFindOid)) {
                refuse(sprintb("its parent %s is not in the database", full.substr(0, dot).c_str()));
                break;
            }
            if (note(d_crget(&parentAddr, task_, 0)) != 0) {
                refuse("its parent cannot be read");
                break;
            }
        }

        DB_ADDR leftAddr = 0, rightAddr = 0;
        MibInfo neighbour = image;
        if (!root && neighbourArc(neighbour, true, parentAddr)) {
            if (!find(neighbour, kFindOid) || d_crget(&leftAddr, task_, 0) != 0) {
                refuse("its left neighbour cannot be read");
                break;
            }
            flags |= kFlagLeft;
        }
        neighbour = image;
        if (!root && neighbourArc(neighbour, false, parentAddr)) {
            if (!find(neighbour, kFindOid) || d_crget(&rightAddr, task_, 0) != 0) {
                refuse("its right neighbour cannot be read");
                break;
            }
            flags |= kFlagRight;
        }
        // find and neighbourArc answer 0 for a database failure as well as for no match. Without
        // this check a failed lookup would pass as a missing neighbour and the node would be
        // stored with wrong links.
        if (failure_) {
            refuse("");
            break;
        }

        image.setName(name);
        image.parent = parentAddr;
        image.child = 0;
        image.left = leftAddr;
        image.right = rightAddr;
        image.flags = flags;
        image.types = types;
        // Capped to fit 16 bits, where 70000 would otherwise wrap to 4464.
        image.descriptionSize = static_cast<uint16_t>(description.size() > 0xFFFF ? 0xFFFF : description.size());
        if (!putRecord(image)) {
            refuse(failure_ ? std::string() : sprintb("the name <%s> is taken under its parent", name.c_str()));
            break;
        }
        DB_ADDR self = 0;
        if (note(d_crget(&self, task_, 0)) != 0 || (!description.empty() && !storeDescription(self, description))) {
            refuse("its description cannot be stored");
            break;
        }
        bool ok = true;
        if (parentAddr) {
            MibInfo parent = image;
            ok = find(parent, kFindParent);
            // The child link is set only when the parent has none, so it names the first node
            // added, which need not have the lowest arc.
            if (ok && !(parent.flags & kFlagChild)) {
                parent.flags |= kFlagChild;
                parent.child = self;
                ok = putRecord(parent);
            }
        }
        // The new node sits between its neighbours, so the left one's right link and the right
        // one's left link both turn to it, replacing the links they had to each other.
        if (ok && leftAddr) {
            MibInfo left = image;
            ok = find(left, kFindLeft);
            if (ok) {
                left.flags |= kFlagRight;
                left.right = self;
                ok = putRecord(left);
            }
        }
        if (ok && rightAddr) {
            MibInfo right = image;
            ok = find(right, kFindRight);
            if (ok) {
                right.flags |= kFlagLeft;
                right.left = self;
                ok = putRecord(right);
            }
        }
        if (!ok)
            refuse("its neighbours cannot be linked to it");
        result = ok ? 1 : 0;
    } while (false);

    if (result == 1) {
        if (note(d_trend(task_, 0)) != 0) {
            result = 0;
            refuse("the database cannot be written");
        }
    } else {
        // The abort also undoes the record, segments and links written before a later step failed.
        d_trabort(task_, 0);
    }
    return result;
}

} // namespace mibforge
