/*
 * Removes a node and its descendants from linked database records inside a single transaction.
 * deleteSubtree opens the transaction and hands over to a Cutter, whose run finds the node, takes
 * it out of its parent's and siblings' links, deletes what hangs below it and finally the node
 * itself. A false from any helper passes straight up through run and ends in d_trabort. Records
 * are reached by making them current with d_crset, so each read, write or delete sets its own
 * position first.
 */
#include "cut.h"

#include "diskfree.h"
#include "mibrec.h"
#include "msgs.h"
#include "sprintb.h"

#include <set>

namespace mibforge {
namespace {

class Cutter {
public:
    Cutter(VistaTask* task, Messages* messages, const std::string& path)
        : task_(task), messages_(messages), path_(path) {}

    bool run(const std::vector<uint32_t>& oid) {
        MibInfo node;
        node.setOid(oid);
        RecordLayer records(task_, messages_);
        if (!records.find(node, kFindOid))
            return false;
        // find has left the record current; its address must be taken before another call moves
        // the position.
        DB_ADDR self = 0;
        if (d_crget(&self, task_, 0) != 0)
            return false;
        // unlink comes first and leaves the node's child link alone, so deleteBelow can still
        // start from it.
        return unlink(self, node) && deleteBelow(node) && step() && remove(self);
    }

private:
    bool read(DB_ADDR addr, MibInfo& out) {
        unsigned char buf[vista::kMibInfoSize];
        // Address 0 counts as a failure, so a flag set over an empty link ends the cut.
        if (addr == 0 || d_crset(&addr, task_, 0) != 0 || d_recread(buf, task_, 0) != 0)
            return failed();
        out.unpack(buf);
        return true;
    }

    bool write(DB_ADDR addr, const MibInfo& info) {
        unsigned char buf[vista::kMibInfoSize];
        info.pack(buf);
        if (d_crset(&addr, task_, 0) != 0 || d_recwrite(buf, task_, 0) != 0)
            return failed();
        return true;
    }

    // A delete that fails would commit a cut that left records behind.
    bool remove(DB_ADDR addr) {
        if (d_crset(&addr, task_, 0) != 0 || d_delete(task_, 0) != 0)
            return failed();
        return true;
    }

    bool failed() {
        messages_->stringMessage(37);
        return false;
    }

    // Before every record: messages go through, Cancel is honoured and
    // the disk must hold the transaction.
    bool step() {
        // Pumping comes before the cancel test, so a Cancel handled here stops the cut at this
        // record and not the next.
        if (Panel* p = messages_->panel())
            p->pump();
        if (messages_->cancelled())
            return false;
        uint64_t kb = 0;
        // Free space that cannot be learnt stops the cut just as too little does: 129 KB stops it,
        // 130 lets it go on.
        if (!freeKilobytes(path_, &kb) || kb < kCutMinFreeKb) {
            messages_->stringMessage(36);
            return false;
        }
        return true;
    }

    // Takes the node out of its parent's and its siblings' links.
    bool unlink(DB_ADDR self, MibInfo& node) {
        if (node.flags & kFlagParent) {
            MibInfo parent;
            if (!read(node.parent, parent))
                return false;
            // The parent has one child link, which may name any of the siblings. With children A,
            // B, C and the link on B, cutting B moves it to A; with the link on A, cutting A moves
            // it to B. An only child leaves 0 and a cleared flag.
            if (parent.child == self) {
                if (node.flags & kFlagLeft)
                    parent.child = node.left;
                else if (node.flags & kFlagRight)
                    parent.child = node.right;
                else {
                    parent.child = 0;
                    parent.flags &= static_cast<uint16_t>(~kFlagChild);
                }
                if (!write(node.parent, parent))
                    return false;
            }
        }
        if (node.flags & kFlagRight) {
            MibInfo right;
            if (!read(node.right, right))
                return false;
            right.left = node.left;
            // The neighbour takes over the node's own left bit: when A is cut from A, B, C, B
            // becomes leftmost and loses the flag.
            right.flags = static_cast<uint16_t>((right.flags & ~kFlagLeft) | (node.flags & kFlagLeft));
            if (!write(node.right, right))
                return false;
        }
        if (node.flags & kFlagLeft) {
            MibInfo left;
            if (!read(node.left, left))
                return false;
            left.right = node.right;
            left.flags = static_cast<uint16_t>((left.flags & ~kFlagRight) | (node.flags & kFlagRight));
            if (!write(node.left, left))
                return false;
        }
        node.flags &= static_cast<uint16_t>(~(kFlagLeft | kFlagRight | kFlagParent));
        node.parent = node.left = node.right = 0;
        return write(self, node);
    }

    // Deletes every descendant, the deepest levels first. Each level is
    // read once, from its leftmost record along the right links, and
    // deleted in runs of kCutRun records, each run named on the status
    // line. The seen set stops a damaged chain that loops.
    bool deleteBelow(const MibInfo& parent) {
        if (!(parent.flags & kFlagChild) || parent.child == 0)
            return true;
        if (!step())
            return false;
        std::set<DB_ADDR> seen;
        DB_ADDR addr = parent.child;
        MibInfo info;
        if (!read(addr, info))
            return false;
        seen.insert(addr);
        // The parent's link may point into the middle of the level, so the walk goes to its left
        // end first.
        while ((info.flags & kFlagLeft) && info.left && !seen.count(info.left)) {
            addr = info.left;
            if (!read(addr, info))
                return false;
            seen.insert(addr);
        }
        std::vector<std::pair<DB_ADDR, MibInfo>> level{{addr, info}};
        // The walk to the right passes over records already in seen, so it needs a set of its own;
        // testing seen would end the level too early.
        std::set<DB_ADDR> inLevel{addr};
        while ((info.flags & kFlagRight) && info.right && !inLevel.count(info.right)) {
            addr = info.right;
            if (!step() || !read(addr, info))
                return false;
            inLevel.insert(addr);
            level.emplace_back(addr, info);
        }
        // The copies in level keep their child links, so each branch is emptied before its own
        // record goes.
        for (const auto& [a, record] : level)
            if (!deleteBelow(record))
                return false;
        // Sixty records make runs starting at 0, 25 and 50.
        for (size_t start = 0; start < level.size(); start += kCutRun) {
            if (Panel* p = messages_->panel())
                p->setStatus(sprintb(stringText(35), level[start].second.name));
            for (size_t i = start; i < level.size() && i < start + kCutRun; ++i)
                if (!step() || !remove(level[i].first))
                    return false;
        }
        return true;
    }

    VistaTask* task_;
    Messages* messages_;
    std::string path_;
};

} // namespace

int deleteSubtree(VistaTask* task, Messages* messages, const std::vector<uint32_t>& oid,
                  const std::string& dictionaryPath) {
    if (!task || !messages || oid.empty())
        return 0;
    if (d_trbegin("DELETE TREE", task, 0) != 0)
        return 0;
    Cutter cutter(task, messages, dictionaryPath);
    bool ok = cutter.run(oid);
    // A commit that fails is aborted too, and reported as 0.
    if (ok && d_trend(task, 0) == 0)
        return 1;
    d_trabort(task, 0);
    return 0;
}

} // namespace mibforge
