// Running the compiler without windows: create a database, compile MIB
// files into it in order, and dump the tree in a stable text form.
#pragma once

#include "msgs.h"
#include "panel.h"

#include <string>
#include <vector>

namespace mibforge {

// Writes the dictionary and initialises the new database (its root and
// the SMI nodes). False with a message in error.
bool createDatabase(const std::string& dictionaryPath, std::string* error);

// The [intl] settings of WIN.INI.
IntlSettings readIntlSettings();

struct CompileOutcome {
    std::string file;
    bool accepted = false;
    uint32_t added = 0;
    uint32_t stored = 0;
};

// Opens the database exclusively, as a compile does, and compiles each
// file in turn, going on after a rejected one. The error file is removed
// first and the history file gets its opening banner at now.
bool compileFiles(const std::string& dictionaryPath, const std::vector<std::string>& files, Panel* panel,
                  const hubclock::DateTime& now, std::vector<CompileOutcome>* outcomes, std::string* error);

// Every record in identifier order, one line each: identifier, name, type
// code, flags, the identifiers its links lead to, and the description.
bool dumpDatabase(const std::string& dictionaryPath, std::string* out, std::string* error);

} // namespace mibforge
