// Module identifiers, imports and exports: the table of well-known
// identifier names, the module's own identifier value, and the export and
// import lists that tell a type name's module.
#pragma once

#include "oid.h"

#include <string>
#include <vector>

namespace mibforge {

class Messages;
struct TypeNode;

class ModuleTables {
public:
    explicit ModuleTables(Messages* messages) : messages_(messages) {}

    // Empties everything and enters ccitt 0, iso 1 and joint-iso-ccitt 2.
    void reset();

    // The name table, newest first.
    void addName(const std::string& name, Oid* oid);
    const Oid* findName(const std::string& name) const;

    // One component of a braced identifier value: a number, a name with a
    // number, or a name looked up in the table (a warning when missing).
    Oid* component(const std::string* name, const uint32_t* number);

    void setModuleOid(Oid* oid) { moduleOid_ = oid; }
    const Oid* moduleOid() const { return moduleOid_; }

    void addExport(const std::string& name);
    // At the EXPORTS list's semicolon.
    void exportsDone();
    void addImport(const std::string& name);
    // At the end of a SymbolsFromModule group.
    void importsFrom(const std::string& module);

    // Marks a type reference exported and gives it the module it was
    // imported from; false after the imported-and-exported error.
    bool resolveReference(TypeNode* ref);

private:
    struct Named {
        std::string name;
        Oid* oid;
    };
    struct Listed {
        std::string name, module;
    };
    Messages* messages_;
    std::vector<Named> names_; // newest last
    Oid* moduleOid_ = nullptr;
    std::vector<Listed> exports_, imports_; // newest last
};

} // namespace mibforge
