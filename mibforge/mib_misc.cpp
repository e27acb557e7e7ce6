/*
 * Keeps the names a module can build identifiers on and works out which module a type reference
 * belongs to. reset() enters the three root names that component() can then find, so it has to run
 * before a module is read. The import list fills in two steps: addImport() queues names without a
 * module, and importsFrom() gives them one. resolveReference() reads both lists, so its answer is
 * complete only once they are filled.
 */
#include "mib_misc.h"

#include "mibc.h"
#include "msgs.h"
#include "pool.h"

namespace mibforge {

void ModuleTables::reset() {
    names_.clear();
    exports_.clear();
    imports_.clear();
    moduleOid_ = nullptr;
    addName("ccitt", oidFromNumber(0, messages_));
    addName("iso", oidFromNumber(1, messages_));
    addName("joint-iso-ccitt", oidFromNumber(2, messages_));
}

void ModuleTables::addName(const std::string& name, Oid* oid) { names_.push_back({name, oid}); }

const Oid* ModuleTables::findName(const std::string& name) const {
    // Searching from the back lets a later entry hide an earlier one of the same name.
    for (auto it = names_.rbegin(); it != names_.rend(); ++it)
        if (it->name == name)
            return it->oid;
    return nullptr;
}

Oid* ModuleTables::component(const std::string* name, const uint32_t* number) {
    // A number takes precedence: for `org(3)` the name is not looked up.
    if (number)
        return oidFromNumber(*number, messages_);
    if (!name)
        return nullptr;
    const Oid* found = findName(*name);
    if (!found) {
        messages_->warning("unknown Object Identifier '%s'", name->c_str());
        return nullptr;
    }
    return oidCopy(found, messages_);
}

void ModuleTables::addExport(const std::string& name) { exports_.push_back({name, ""}); }

void ModuleTables::exportsDone() {
    if (!moduleOid_)
        messages_->warning("EXPORTS but no ModuleIdentifier");
}

void ModuleTables::addImport(const std::string& name) { imports_.push_back({name, ""}); }

void ModuleTables::importsFrom(const std::string& module) {
    // Entries that already have a module belong to earlier groups and keep it.
    for (auto& e : imports_)
        if (e.module.empty())
            e.module = module;
}

bool ModuleTables::resolveReference(TypeNode* ref) {
    if (!ref || !ref->name)
        return true;
    for (const auto& e : exports_)
        if (e.name == ref->name)
            ref->exported = true;
    // Newest first, each match overwriting: the group that came first in
    // the source wins for a name imported twice.
    for (auto it = imports_.rbegin(); it != imports_.rend(); ++it) {
        if (it->name != ref->name)
            continue;
        if (ref->exported) {
            messages_->error("Warning: %s imported & exported!", ref->name);
            return false;
        }
        ref->module = pool::duplicate(it->module.c_str());
    }
    return true;
}

} // namespace mibforge
