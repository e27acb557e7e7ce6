// Running the compiler without windows: create a database, compile MIB
// files into it in order, and dump the tree in a stable text form.
#pragma once

#include "msgs.h"
#include "panel.h"

#include <string>
#include <vector>

namespace mibforge {

// Writes the dictionary and initialises the new database (its root and
// the SMI nodes). An existing database (its dictionary or its data file)
// is refused unless replace is set. False with a message in error.
bool createDatabase(const std::string& dictionaryPath, std::string* error, bool replace = false);

// "Couldn't open database." with the path and the reason for a VISTA
// status (missing, busy, read-only, damaged, not a database).
std::string databaseError(const std::string& dictionaryPath, int status);

// The [intl] settings of WIN.INI.
IntlSettings readIntlSettings();

struct CompileOutcome {
    std::string file;
    bool accepted = false;
    uint32_t added = 0;
    uint32_t stored = 0;
    std::vector<std::string> refused; // "name: why" for each record not added
    std::string failure;              // the database failure that stopped it
};

// Opens the database exclusively, as a compile does, and compiles each
// file in turn, going on after a rejected one. Once the open succeeded the
// error file is removed and the history file gets its opening banner at
// now; a database that cannot be opened is left untouched. A failure of
// the database stops the run. True when every file was accepted and every
// record it defined was added, and all of it is on disk.
bool compileFiles(const std::string& dictionaryPath, const std::vector<std::string>& files, Panel* panel,
                  const hubclock::DateTime& now, std::vector<CompileOutcome>* outcomes, std::string* error);

// Every record in identifier order, one line each: identifier, name, type
// code, flags, the identifiers its links lead to, and the description.
// The database is opened read-only; any failure to read it answers false.
bool dumpDatabase(const std::string& dictionaryPath, std::string* out, std::string* error);

} // namespace mibforge
