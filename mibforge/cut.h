// Cutting a branch out of the MIB database: a node and everything below
// it, in one transaction that is abandoned on any failure, on too little
// disk space and on Cancel, so that a failed Cut leaves the database as
// it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VistaTask;

namespace mibforge {

class Messages;

// The least free space, in kilobytes, that the deletion needs to go on.
constexpr uint64_t kCutMinFreeKb = 130;
// The records of one level deleted between two status lines.
constexpr size_t kCutRun = 25;

// Deletes the node with that identifier and its sub-tree from the
// database open in task (the dictionary at dictionaryPath). Lets messages
// through at every record and honours the messages' cancel flag. 1 when
// everything was deleted and committed, else 0.
int deleteSubtree(VistaTask* task, Messages* messages, const std::vector<uint32_t>& oid,
                  const std::string& dictionaryPath);

} // namespace mibforge
