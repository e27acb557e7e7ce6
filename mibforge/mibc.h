// The compile: symbols of pass 1, pass 2 at the module's END, the store
// record and detail line handed to the record layer, and the driver that
// runs one MIB file.
#pragma once

#include "lex.h"
#include "mib_misc.h"
#include "msgs.h"
#include "oid.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct VistaTask;

namespace mibforge {

// Type node kinds that pass 2 looks at; every other kind is invalid there.
enum TypeKind : int16_t {
    K_BOOLEAN = 1, K_INTEGER = 2, K_INTEGER_NAMED = 3, K_ENUMERATED = 4, K_BITSTRING = 5,
    K_OCTETSTRING = 6, K_NULL = 7, K_SEQUENCE_PLAIN = 8, K_SEQUENCEOF = 9, K_SEQUENCE = 10,
    K_SET_PLAIN = 11, K_SETOF = 12, K_SET = 13, K_TAGGED = 14, K_CHOICE = 15,
    K_OBJECTID = 16, K_DEFINED = 17, K_ANY = 18, K_REAL = 19, K_ENCRYPTED = 20, K_SELECTION = 21,
};

struct TypeNode {
    int16_t kind;
    TypeNode* element;  // SEQUENCE OF, SET OF, tagged, ENCRYPTED, selection
    const char* name;   // defined type
    const char* module; // defined type: the module it comes from, if known
    bool exported;
};

// One component of an identifier value.
struct OidComponent {
    enum Kind : int16_t { Number, Name, NameNumber } kind;
    const char* name;
    uint32_t number;
    bool tooLarge;
    OidComponent* next;
};

struct ObjectRecord {
    const char* descriptor;
    TypeNode* syntax;
    OidComponent* value;
    const char* access;
    const char* status;
    const char* description;
    const char* reference;
    bool hasIndex;
    bool hasDefval;
};

constexpr int kMaxSymbolArcs = 32;
constexpr size_t kFieldSize = 64;

struct Symbol {
    const char* module;
    const char* name;
    ObjectRecord* object; // kind 1
    OidComponent* value;  // kind 2 (and the object's value)
    TypeNode* type;       // kind 3
    Symbol* next;
    Symbol* prev;
    int16_t kind; // 1 object, 2 identifier, 3 type
    const char* anchor;
    int16_t arcCount;
    uint32_t arcs[kMaxSymbolArcs];
    bool placed; // false when its identifier value was refused
};

// The store record of one object or identifier.
struct StoreRecord {
    std::string name;
    std::string anchor;
    std::string relative; // ".%lu" per arc, then one blank
    uint16_t flags = 0;
    uint16_t type = 0;
    std::string description;
    bool hasDescription = false;
};

// Type codes and their column texts.
const char* typeColumnText(uint16_t code);
uint16_t typeCodeOf(const std::string& upperText);

// The detail line the record layer parses back.
std::string detailLine(const StoreRecord& record);

class Compiler {
public:
    Compiler(Messages* messages, VistaTask* task);

    // Compiles one MIB file into the open database. True when the module
    // was read to its end without error or cancel.
    bool compileFile(const std::string& path);

    // Called by the grammar.
    void moduleStart(const char* name);
    void defineObject(ObjectRecord* object);
    void defineIdentifier(const char* name, OidComponent* value);
    void defineType(const char* name, TypeNode* type);
    TypeNode* typeLookup(const char* module, const char* name);
    void moduleEnd();
    void store(const StoreRecord& record);

    Messages* messages() const { return messages_; }
    Scanner& scanner() { return scanner_; }
    ModuleTables& tables() { return tables_; }
    const std::string& moduleName() const { return module_; }
    bool sawModuleIdentifier() const { return sawModuleIdentifier_; }
    void setSawModuleIdentifier(bool v) { sawModuleIdentifier_ = v; }

private:
    Symbol* newSymbol(int16_t kind, const char* name);
    bool place(Symbol* sym, OidComponent* value);
    void progressText(Symbol* sym);
    void storeObject(Symbol* sym);
    void storeIdentifier(Symbol* sym);
    std::string resolveSyntax(Symbol* sym, TypeNode* type);
    std::string identifierField(const StoreRecord& record);

    Messages* messages_;
    VistaTask* task_;
    Scanner scanner_;
    ModuleTables tables_;
    std::string module_;
    bool sawModuleIdentifier_ = false;
    Symbol* symbols_ = nullptr;
    Symbol* lastSymbol_ = nullptr;
    Symbol* types_ = nullptr;
    Symbol* lastType_ = nullptr;
    // The placed symbols by name, the most recent one of each name: the
    // nearest earlier definition an anchor names, without a walk back
    // over every symbol of the module.
    std::unordered_map<std::string, const Symbol*> placed_;
    // History text of pass 1.
    int16_t lastKind_ = 0;
    bool historyWritten_ = false;
    size_t indent_ = 0;
    size_t column_ = 0;
};

} // namespace mibforge
