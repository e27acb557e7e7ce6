// What the simulator serves: each MIB group or table is one managed object
// of the agent framework, registered at its subtree, whose instances are
// drawn from the device. Every identifier comes from the MIB database.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device.h"

namespace agentcore {
class CFTV;
}

namespace hubsim {

// The community of the request being served and what it reaches (the
// families, and the one repeater network of a network's view, 0 all); the
// agent sets it for each request, the served objects check it.
void setRequestScope(uint32_t scope, uint32_t network = 0);
uint32_t requestScope();

class Served {
public:
    Served();
    ~Served();
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;

    // Opens the MIB database at dictionaryPath and reads the identifiers of
    // every served group. False with `error` naming the first name the
    // database lacks. The database stays open for resolveName() until
    // attach().
    bool open(const std::string& dictionaryPath, std::string& error);
    // The identifier of ifIndex, the prefix of every data source.
    Arcs ifIndexBase() const;
    // The identifier of the RMON subtree, the enterprise of its traps.
    Arcs rmonBase() const;
    // Reads the identifiers of the tables the scenario declares, registers
    // in the agent's MIB tree every group of the families the device serves
    // and closes the database; false with `error` naming a declared name the
    // database lacks or a group whose place another object holds.
    bool attach(Device& device, std::string& error);
    // Whether a managed object of the agent's tree is one of the served
    // groups (the others are the agent framework's own).
    bool owns(const void* object) const;
    // The value of a declared table's column in one row (slot 0 the
    // device's row, port 0 a board's), with its full identifier.
    bool rowValue(size_t table, const std::string& column, BoardKey board, uint32_t port, Arcs& name,
                  agentcore::CFTV& value);
    // A whole value of the served MIB, read as the alarms sample it.
    bool sample(const Arcs& name, int64_t& value);

private:
    bool openOnce(const std::string& dictionaryPath, std::string& error);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The name of a dotted identifier or name, resolved through the database
// that attach() read (or any database open at the time).
bool resolveName(const std::string& text, Arcs& out);

}  // namespace hubsim
