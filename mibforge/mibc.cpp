/*
 * Compiles one MIB file in two passes. While parseModule() runs, the grammar calls the define
 * methods, which chain symbols into lists and reduce each identifier value to an anchor name plus
 * arcs. At the module's END, moduleEnd() walks the objects and identifiers, turns each placed one
 * into a StoreRecord and hands its detail line to the record layer. Types stay in a list of their
 * own, used to follow SYNTAX references in the second pass. Symbols live in the pool and are gone
 * when compileFile() returns; the cancelled state in Messages is checked throughout and stops both
 * passes.
 */
#include "mibc.h"

#include "mibrec.h"
#include "pool.h"
#include "sprintb.h"
#include "sprintoi.h"
#include "yacc.h"

#include <cctype>
#include <cstring>

namespace mibforge {
namespace {

// `upper` is the spelling typeCodeOf() matches, and `column` is the text written to the detail
// line and the panel.
struct TypeColumn {
    uint16_t code;
    const char* upper;
    const char* column;
};
// Code 0 is kept out of the table because typeCodeOf() returns it for a text that has no entry.
const TypeColumn kTypeColumns[] = {
    {1, "NETWORKADDRESS", "NetworkAddress"}, {2, "INTEGER", "Integer"},     {3, "IPADDRESS", "IPAddress"},
    {4, "COUNTER", "Counter"},               {5, "GAUGE", "Gauge"},         {6, "TIMETICKS", "TimeTicks"},
    {7, "OCTETSTRING", "OctetString"},       {8, "DISPLAYSTRING", "DisplayString"},
    {9, "SEQUENCE", "Sequence"},             {10, "AGGREGATE", "Aggregate"}, {11, "OBJECTID", "ObjectID"},
};

// Indexed by Symbol::kind, which starts at 1, hence the empty first entry.
const char* const kKindWords[] = {"", "object", "identifier", "type"};
const char* const kAccessWords[] = {"read-only", "write-only", "read-write", "not-accessible"};
const char* const kStatusWords[] = {"mandatory", "optional", "obsolete", "deprecated"};

// Longest chain of defined types followed before a SYNTAX counts as
// invalid: a cycle must not hang the compile.
constexpr int kMaxTypeChain = 32;
constexpr size_t kHistoryWidth = 79;

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A null word matches nothing, so a missing clause is reported like a misspelt one. The comparison
// is case-sensitive.
bool oneOf(const char* word, const char* const* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (word && std::strcmp(word, list[i]) == 0)
            return true;
    return false;
}

// `data` is the Messages pointer that compileFile() registers together with this hook.
void lineRefresh(void* data) {
    auto* m = static_cast<Messages*>(data);
    m->progress().line = m->progress().line + 1;
    if (Panel* p = m->panel())
        p->refresh(kRefreshLine, m->progress());
}

// Leading white space goes; every run of characters up to the blank
// becomes one blank.
std::string compress(const char* text) {
    std::string out;
    if (!text)
        return out;
    // Read as unsigned so that bytes above 127 don't turn negative and count as blanks.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && *p <= ' ')
        ++p;
    bool blank = false;
    for (; *p; ++p) {
        if (*p <= ' ') {
            blank = true;
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += static_cast<char>(*p);
    }
    // A trailing run is kept as one blank too: "  a \n b  " becomes "a b ".
    if (blank)
        out += ' ';
    return out;
}

} // namespace

const char* typeColumnText(uint16_t code) {
    for (const auto& t : kTypeColumns)
        if (t.code == code)
            return t.column;
    return "";
}

uint16_t typeCodeOf(const std::string& upperText) {
    for (const auto& t : kTypeColumns)
        if (upperText == t.upper)
            return t.code;
    return 0;
}

// The first newline separates the fixed columns and flag words from the description; store() cuts
// there to get the short form. The widths only pad, so a name longer than 22 characters is written
// whole and pushes the later columns right.
std::string detailLine(const StoreRecord& r) {
    std::string line = sprintb("%-22s %-12s ", r.name.c_str(), r.anchor.c_str());
    line += sprintb("%-20s ", r.relative.c_str());
    line += sprintb("%-16s ", typeColumnText(r.type));
    bool read = r.flags & kFlagRead, write = r.flags & kFlagWrite;
    if (read && write)
        line += sprintb("%-4s ", "R-W");
    else if (read)
        line += sprintb("%-4s ", "R");
    else if (write)
        line += sprintb("%-4s ", "W");
    if (r.flags & kFlagMandatory)
        line += "Mandatory ";
    if (r.flags & kFlagObsolete)
        line += "Obsolete ";
    if (r.flags & kFlagOptional)
        line += "Optional ";
    if (r.flags & kFlagDeprecated)
        line += "Depreciated ";
    line += "\n";
    if (r.hasDescription)
        line += r.description;
    return line;
}

Compiler::Compiler(Messages* messages, VistaTask* task)
    : messages_(messages), task_(task), scanner_(messages), tables_(messages) {}

bool Compiler::compileFile(const std::string& path) {
    if (!pool::exists()) {
        pool::create(true);
        pool::lockAll();
    }
    // Taken before the tables are filled and the file is parsed, so that releasing it drops what
    // the compile took from the pool but keeps older allocations.
    pool::Mark mark = pool::mark();

    messages_->startCompile();
    scanner_.setFile(path);
    scanner_.reset();
    scanner_.setLineHook(lineRefresh, messages_);
    // The callbacks read the scanner at the moment a message is made, which gives the current
    // line. They hold `this`, so they may be called only while this Compiler exists.
    messages_->setSource([this] { return scanner_.line(); }, [this] { return scanner_.text(); });
    module_.clear();
    sawModuleIdentifier_ = false;
    symbols_ = lastSymbol_ = types_ = lastType_ = nullptr;
    placed_.clear();
    lastKind_ = 0;
    historyWritten_ = false;
    indent_ = column_ = 0;
    if (Panel* p = messages_->panel())
        p->setStatus("");
    tables_.reset();

    // moduleEnd() runs inside this call, so both passes are over when it returns. A cancel makes
    // the result false even if the grammar was satisfied.
    bool ok = parseModule(*this) && !messages_->cancelled();

    messages_->clearContext();
    messages_->progress().storing = false;
    // Nothing of the compile may be used once its memory is released.
    symbols_ = lastSymbol_ = types_ = lastType_ = nullptr;
    placed_.clear();
    if (mark != pool::kNoMark)
        pool::release(mark);
    // An empty table replaces the old one, dropping its bare Oid pointers. Calling reset() here
    // instead would enter the root names again after the release.
    tables_ = ModuleTables(messages_);
    return ok;
}

void Compiler::moduleStart(const char* name) { module_ = name ? name : ""; }

// Appends to one of two lists, keeping source order: kind 3 goes to the types, the rest to the
// symbols that moduleEnd() stores. The name is kept as a pointer, so its text must last as long as
// the symbol.
Symbol* Compiler::newSymbol(int16_t kind, const char* name) {
    auto* sym = pool::make<Symbol>();
    if (!sym) {
        messages_->error("out of memory");
        return nullptr;
    }
    sym->kind = kind;
    sym->name = name;
    sym->module = module_.empty() ? nullptr : pool::duplicate(module_.c_str());
    if (kind == 3) {
        sym->prev = lastType_;
        if (lastType_)
            lastType_->next = sym;
        else
            types_ = sym;
        lastType_ = sym;
    } else {
        sym->prev = lastSymbol_;
        if (lastSymbol_)
            lastSymbol_->next = sym;
        else
            symbols_ = sym;
        lastSymbol_ = sym;
    }
    return sym;
}

// The anchor is the nearest name the module does not define itself; the
// arcs are every component after the first.
bool Compiler::place(Symbol* sym, OidComponent* value) {
    if (!value)
        return false;
    if (!value->next) {
        messages_->warning("value of <%s> has only one component", sym->name);
        return false;
    }
    // A leading number serves as an anchor name in its decimal form, so { 1 3 } gets anchor "1"
    // and arc 3.
    std::string anchor = value->kind == OidComponent::Number ? sprintb("%u", value->number) : value->name;
    if (value->kind == OidComponent::Number && value->tooLarge) {
        messages_->error("arc %s of <%s> does not fit in 32 bits", value->name, sym->name);
        return false;
    }
    // Every placed symbol came before this one: symbols are placed as
    // they are defined.
    auto it = placed_.find(anchor);
    const Symbol* found = it == placed_.end() ? nullptr : it->second;
    if (found) {
        // One copy is enough: the earlier symbol's arcs already include those of the symbols it
        // was built on.
        sym->anchor = found->anchor;
        sym->arcCount = found->arcCount;
        std::memcpy(sym->arcs, found->arcs, sizeof sym->arcs);
    } else {
        sym->anchor = pool::duplicate(anchor.c_str());
        sym->arcCount = 0;
    }
    for (const OidComponent* c = value->next; c; c = c->next) {
        // Only the first component may be a bare name. A name with a number passes, and just its
        // number is used.
        if (c->kind == OidComponent::Name) {
            messages_->error("component '%s' of <%s> has no number", c->name, sym->name);
            return false;
        }
        if (c->tooLarge) {
            messages_->error("arc %s of <%s> does not fit in 32 bits", c->name ? c->name : "?", sym->name);
            return false;
        }
        // Tested before the write, as inherited arcs count too: 30 copied arcs leave room for two
        // more.
        if (sym->arcCount >= kMaxSymbolArcs) {
            messages_->error("identifier of <%s> has more than %d arcs", sym->name, kMaxSymbolArcs);
            return false;
        }
        sym->arcs[sym->arcCount++] = c->number;
    }
    if (std::strlen(sym->name) >= kFieldSize || !sym->anchor || std::strlen(sym->anchor) >= kFieldSize) {
        messages_->error("name <%s> or its anchor is longer than %d characters", sym->name,
                         static_cast<int>(kFieldSize - 1));
        return false;
    }
    // Reached only when every check passed. A refused symbol stays in the list but moduleEnd()
    // skips it, and it does not enter placed_, so later values cannot inherit its partial arcs. A
    // repeated name replaces the earlier entry.
    sym->placed = true;
    if (sym->name)
        placed_[sym->name] = sym;
    return true;
}

void Compiler::progressText(Symbol* sym) {
    const char* kind = kKindWords[sym->kind];
    std::string name = sym->name ? sym->name : "";
    std::string status = module_ + sprintb(" %ss", kind) + ":" + name;
    if (Panel* p = messages_->panel())
        p->setStatus("Pass1> " + status);
    messages_->setStatusLineOpen(true);

    std::string text;
    // A change of kind starts a new heading, so a module that mixes objects and types gets
    // several.
    if (sym->kind != lastKind_) {
        if (historyWritten_)
            text += "\n";
        std::string heading = module_ + sprintb(" %ss", kind) + ":";
        text += heading;
        indent_ = module_.size() + 1;
        column_ = heading.size();
        lastKind_ = sym->kind;
    }
    // The blank before the name counts. At column 70 a name of 8 characters reaches 79 and stays;
    // one of 9 wraps to an indented new line.
    if (column_ + name.size() + 1 > kHistoryWidth) {
        text += "\n " + std::string(indent_, ' ');
        column_ = indent_ + 2;
    } else {
        text += " ";
        column_ += 1;
    }
    text += name;
    column_ += name.size();
    messages_->history(text);
    historyWritten_ = true;
}

void Compiler::defineObject(ObjectRecord* obj) {
    Symbol* sym = newSymbol(1, obj->descriptor);
    if (!sym)
        return;
    sym->object = obj;
    sym->value = obj->value;
    // A refused value alone does not end the work here: the object is still checked, shown and
    // counted in the total. Only a cancel stops it.
    if (!place(sym, obj->value) && messages_->cancelled())
        return;
    progressText(sym);
    if (std::strchr(obj->descriptor, '-'))
        messages_->warning("object <%s> contains a `-' in its descriptor", obj->descriptor);
    // This looks at the type name as written, without resolving it, so a type defined in terms of
    // Counter is not checked. `ifInOctets` passes, `ifInOctet` gets the warning.
    if (obj->syntax && obj->syntax->kind == K_DEFINED && obj->syntax->name &&
        std::strcmp(obj->syntax->name, "Counter") == 0) {
        size_t n = std::strlen(obj->descriptor);
        if (n == 0 || obj->descriptor[n - 1] != 's')
            messages_->warning("descriptor of counter object <%s> doesn't end in `s'", obj->descriptor);
    }
    if (!oneOf(obj->access, kAccessWords, 4))
        messages_->warning("value of ACCESS clause isn't a valid keyword");
    if (!oneOf(obj->status, kStatusWords, 4))
        messages_->warning("value of STATUS clause isn't a valid keyword");
    ++messages_->progress().total;
    if (Panel* p = messages_->panel())
        p->refresh(kRefreshCount, messages_->progress());
}

void Compiler::defineIdentifier(const char* name, OidComponent* value) {
    Symbol* sym = newSymbol(2, name);
    if (!sym)
        return;
    sym->value = value;
    if (!place(sym, value) && messages_->cancelled())
        return;
    progressText(sym);
    ++messages_->progress().total;
    if (Panel* p = messages_->panel())
        p->refresh(kRefreshCount, messages_->progress());
}

// A type has no identifier value, so it is neither placed nor counted in the total. It serves
// typeLookup() only.
void Compiler::defineType(const char* name, TypeNode* type) {
    Symbol* sym = newSymbol(3, name);
    if (!sym)
        return;
    sym->type = type;
    progressText(sym);
}

// Without a module, a type of the current module or of "UNIV" matches; with one, only that exact
// module does. The first match in source order wins. Null tells resolveSyntax() to use the name as
// it stands.
TypeNode* Compiler::typeLookup(const char* module, const char* name) {
    if (!name)
        return nullptr;
    for (Symbol* s = types_; s; s = s->next) {
        if (!s->name || std::strcmp(s->name, name) != 0)
            continue;
        const char* m = s->module ? s->module : "";
        if (module) {
            if (std::strcmp(m, module) == 0)
                return s->type;
        } else if (module_ == m || std::strcmp(m, "UNIV") == 0) {
            return s->type;
        }
    }
    return nullptr;
}

void Compiler::moduleEnd() {
    if (!messages_->cancelled()) {
        if (Panel* p = messages_->panel())
            p->refresh(kRefreshAll, messages_->progress());
        // The last chance to stop before anything is stored: the answer becomes a cancel, which
        // the next test acts on.
        if (messages_->question(18, kStyleQuestion) == kAnswerCancel)
            messages_->cancel();
    }
    if (messages_->cancelled())
        return;
    messages_->holdHistory(true);
    for (Symbol* s = symbols_; s && !messages_->cancelled(); s = s->next) {
        if (Panel* p = messages_->panel())
            p->pump();
        messages_->setContext(kKindWords[s->kind], s->name ? s->name : "");
        if (!s->module) {
            messages_->error("no module name associated with symbol");
            // Leaves the loop instead of returning, so that the history hold and the context are
            // still undone below.
            break;
        }
        if (!s->placed)
            continue;
        if (s->kind == 1)
            storeObject(s);
        else if (s->kind == 2)
            storeIdentifier(s);
    }
    messages_->holdHistory(false);
    messages_->clearContext();
}

// Follows defined types to a built-in kind and returns the text that storeObject() upper-cases and
// looks up as a type code. A text without a table entry, such as "NULL", ends as code 0.
std::string Compiler::resolveSyntax(Symbol* sym, TypeNode* type) {
    const char* access = sym->object ? sym->object->access : nullptr;
    for (int step = 0; type && step < kMaxTypeChain; ++step) {
        switch (type->kind) {
        case K_INTEGER:
        case K_INTEGER_NAMED:
            return "INTEGER";
        case K_OCTETSTRING:
            return "OctetString";
        case K_NULL:
            return "NULL";
        case K_SEQUENCEOF: {
            TypeNode* e = type->element;
            // The element is looked up one level only: it must name a type that is itself a
            // SEQUENCE, not an alias of one. Otherwise there is a warning, but the result is still
            // "Sequence".
            TypeNode* target = (e && e->kind == K_DEFINED) ? typeLookup(e->module, e->name) : nullptr;
            if (!target || target->kind != K_SEQUENCE)
                messages_->warning("value of SYNTAX clause isn't SEQUENCE OF Type,\n\twhere Type ::= SEQUENCE { ... }");
            return "Sequence";
        }
        case K_SEQUENCE:
            if (!access || std::strcmp(access, "not-accessible") != 0)
                messages_->warning("value of ACCESS clause should be <not-accessible>");
            return "Aggregate";
        case K_OBJECTID:
            return "ObjectID";
        case K_DEFINED: {
            TypeNode* next = typeLookup(type->module, type->name);
            // An undefined name is passed on as the answer. That is how `Counter`, when the module
            // doesn't define it, becomes "COUNTER" and code 4.
            if (!next)
                return type->name ? type->name : "";
            type = next;
            continue;
        }
        default:
            messages_->warning("invalid value of SYNTAX clause");
            return "Invalid";
        }
    }
    // Reached when 32 steps found no built-in kind, as with A ::= B and B ::= A.
    messages_->warning("invalid value of SYNTAX clause");
    return "Invalid";
}

void Compiler::storeObject(Symbol* sym) {
    ObjectRecord* obj = sym->object;
    StoreRecord r;
    r.name = sym->name;
    r.anchor = sym->anchor ? sym->anchor : "";
    r.relative = relativeText(sym->arcs, static_cast<size_t>(sym->arcCount));
    if (!obj->syntax) {
        messages_->error("no syntax associated with object type");
        return;
    }
    if (obj->description) {
        // Compressing also removes line breaks, so the description adds none to the detail line.
        r.description = compress(obj->description);
        r.hasDescription = true;
    }
    std::string text = resolveSyntax(sym, obj->syntax);
    // The syntax checks report messages, and the compile may be cancelled by now; nothing is
    // stored then.
    if (messages_->cancelled())
        return;
    r.type = typeCodeOf(upper(text));
    std::string access = upper(obj->access ? obj->access : "");
    std::string status = upper(obj->status ? obj->status : "");
    // Substring tests on the upper-cased text: "read-write" sets both flags, "read-only" just the
    // first, "not-accessible" neither.
    if (access.find("READ") != std::string::npos)
        r.flags |= kFlagRead;
    if (access.find("WRITE") != std::string::npos)
        r.flags |= kFlagWrite;
    if (status.find("MANDATORY") != std::string::npos)
        r.flags |= kFlagMandatory;
    if (status.find("OBSOLETE") != std::string::npos)
        r.flags |= kFlagObsolete;
    if (status.find("OPTIONAL") != std::string::npos)
        r.flags |= kFlagOptional;
    if (status.find("DEPRECATED") != std::string::npos)
        r.flags |= kFlagDeprecated;
    store(r);
}

// Flags and type stay 0, so the detail line has a blank type column and the panel shows "None".
void Compiler::storeIdentifier(Symbol* sym) {
    StoreRecord r;
    r.name = sym->name;
    r.anchor = sym->anchor ? sym->anchor : "";
    r.relative = relativeText(sym->arcs, static_cast<size_t>(sym->arcCount));
    store(r);
}

// For display only; the detail line carries anchor and relative part separately. When the layer
// has no text for the anchor, the relative arcs are shown alone.
std::string Compiler::identifierField(const StoreRecord& r) {
    RecordLayer layer(task_, nullptr);
    std::string anchorOid;
    std::string rel = r.relative;
    if (layer.anchorText(r.anchor, anchorOid))
        return anchorOid + rel;
    return rel;
}

void Compiler::store(const StoreRecord& r) {
    if (messages_->cancelled())
        return;
    Progress& progress = messages_->progress();
    progress.storing = true;
    std::string line = detailLine(r);
    Panel* panel = messages_->panel();
    if (panel) {
        panel->setField(Field::Name, r.name);
        panel->setField(Field::Identifier, identifierField(r));
        panel->setField(Field::Syntax, r.type ? typeColumnText(r.type) : "None");
        panel->nodeFlags(static_cast<uint16_t>(r.flags & (kFlagRead | kFlagWrite | kFlagMandatory | kFlagObsolete)));
    }
    // `current` counts attempts and `added` successes, so the two differ by the refused records.
    ++progress.current;
    if (panel)
        panel->refresh(kRefreshCount, progress);
    // The fixed columns with their newline, without the description, for the warning below.
    std::string kept = line.substr(0, line.find('\n') + 1);

    RecordLayer layer(task_, messages_);
    if (layer.addRecord(line)) {
        ++progress.added;
        if (panel)
            panel->refresh(kRefreshCount, progress);
        messages_->history(sprintb(stringText(32), r.name.c_str(), r.relative.c_str()));
    } else {
        // Passed as an argument, since a percent sign in the text would otherwise be read as a
        // format.
        messages_->warning("%s", kept.c_str());
        messages_->history(sprintb(stringText(31), r.name.c_str(), r.relative.c_str()));
        messages_->refused(r.name + ": " + layer.reason());
        // A refusal can come from the record itself; the database error is reported in addition
        // only when the layer holds a failure code.
        if (layer.databaseFailure())
            messages_->databaseFailed(layer.databaseFailure(), vista::lastErrorText());
    }
}

} // namespace mibforge
