/*
 * Recursive-descent parser for one MIB module in ASN.1 notation, working straight from the
 * scanner's tokens without building a tree of the whole module. Module header, exports, imports,
 * types, object types and identifier values go to the Compiler and its tables as they are read;
 * traps and other value assignments are checked for syntax and dropped. The current token is the
 * sole lookahead: a parse method starts with it on the construct's first token and, on success,
 * leaves it on the token after the construct. A false result is passed straight up, so the first
 * failing step ends the parse. Nodes and kept strings come from the pool and are not freed here.
 */
#include "yacc.h"

#include "mibc.h"
#include "pool.h"

#include <string>

namespace mibforge {
namespace {

// Keeps references to the compiler, its scanner and its messages, so it must not outlive the
// Compiler.
class Parser {
public:
    explicit Parser(Compiler& c) : c_(c), sc_(c.scanner()), m_(*c.messages()) {}

    // The first advance() loads the lookahead, which module() expects to find in place.
    bool run() {
        if (!advance())
            return false;
        return module();
    }

private:
    // One parser step: honour the cancel flag, let waiting messages
    // through, take the next token.
    bool advance() {
        // Cancellation is tested on both sides of the pump: here to avoid further work, and again
        // below because a message let through, or the scan itself, may have raised it.
        if (m_.cancelled())
            return false;
        if (Panel* p = m_.panel())
            p->pump();
        tok_ = sc_.next();
        // T_ERROR stops the parse without a syntax error message from here.
        if (tok_ == T_ERROR || m_.cancelled())
            return false;
        return true;
    }
    // Returns false so that callers can return its result directly. It stays silent after a
    // cancel, which would otherwise be reported as a syntax error as well.
    bool syntaxError() {
        if (!m_.cancelled())
            m_.error("syntax error");
        return false;
    }
    // On a mismatch the token is left where it is; on a match the lookahead already holds the
    // following token.
    bool expect(Token t) {
        if (tok_ != t)
            return syntaxError();
        return advance();
    }
    bool accept(Token t, bool& ok) {
        if (tok_ != t)
            return false;
        ok = advance();
        return true;
    }
    // A missing token counts as success. False means that reading on failed, so calls can be
    // chained with || like those of expect().
    bool optional(Token t) {
        if (tok_ != t)
            return true;
        return advance();
    }
    // Copies the current token's text into the pool, so it has to be called before advance()
    // replaces that token. Null means the pool is exhausted; the message is already out and the
    // caller just stops.
    const char* keep() {
        const char* p = pool::duplicate(sc_.text().c_str());
        if (!p)
            m_.error("out of memory");
        return p;
    }
    // Reports a failed allocation itself, so callers need only test for null and return false.
    template <typename T>
    T* node() {
        T* n = pool::make<T>();
        if (!n)
            m_.error("out of memory");
        return n;
    }
    // Guards the recursion of nested types and values.
    struct Depth {
        explicit Depth(int& d) : d_(d) { ++d_; }
        ~Depth() { --d_; }
        int& d_;
    };
    // Callers create a Depth first, so the count includes the call being tested: kMaxNesting
    // levels pass and the next one is refused. type(), constraint() and value() share this one
    // counter because they call one another and use up the same stack.
    bool tooDeep() {
        if (depth_ <= kMaxNesting)
            return false;
        m_.error("yacc stack overflow");
        return true;
    }

    bool module();
    bool moduleOid(bool forHeader, Oid** out);
    bool body();
    bool exportsList();
    bool importsList();
    bool assignment();
    bool objectType(const char* name);
    bool trapType();
    bool objectIdValue(OidComponent** out);
    bool indexPart();
    bool type(TypeNode** out);
    bool builtinOrDefined(TypeNode** out);
    bool namedType(TypeNode** out);
    bool elementList(int* count);
    bool namedNumbers();
    bool constraint();
    bool constraintItem();
    bool value();
    bool definedValue();
    bool stringDirective();
    bool tag();
    bool startsValue() const;

    Compiler& c_;
    Scanner& sc_;
    Messages& m_;
    Token tok_ = T_END;
    int depth_ = 0;
};

// Reads the name, an optional identifier in braces, DEFINITIONS, an optional tagging default,
// "::=", and then BEGIN, the body and END. Input must stop there, apart from one optional action
// after END.
bool Parser::module() {
    if (tok_ != T_UPPER)
        return syntaxError();
    std::string name = sc_.text();
    if (!advance())
        return false;
    Oid* oid = nullptr;
    bool braces = tok_ == T_LBRACE;
    if (braces && !moduleOid(true, &oid))
        return false;
    if (!expect(T_DEFINITIONS))
        return false;
    if (tok_ == T_EXPLICIT || tok_ == T_IMPLICIT) {
        if (!advance() || !expect(T_TAGS))
            return false;
    }
    // Tested by hand because expect() would read the token after "::=" before moduleStart() has
    // run.
    if (tok_ != T_ASSIGN)
        return syntaxError();
    // The module's name and identifier value are current from its "::=".
    c_.moduleStart(name.c_str());
    // The value can be null even though braces were present, when one of its components had no
    // value. setSawModuleIdentifier() keeps that case apart from a header without braces.
    c_.tables().setModuleOid(braces ? oid : nullptr);
    c_.setSawModuleIdentifier(braces);
    if (!advance())
        return false;
    if (!optional(T_ACTION))
        return false;
    if (tok_ == T_PREFIXES) {
        // The first round steps over the PREFIXES keyword itself, and the next three each require
        // a name of either case.
        for (int i = 0; i < 4; ++i) {
            if (i > 0 && tok_ != T_UPPER && tok_ != T_LOWER)
                return syntaxError();
            if (!advance())
                return false;
        }
    }
    if (!expect(T_BEGIN))
        return false;
    if (!body())
        return false;
    if (tok_ != T_END_KW)
        return syntaxError();
    bool ok = advance();
    if (ok && tok_ == T_ACTION)
        ok = advance();
    if (!ok)
        return false;
    // Runs before the check for trailing text, so a module followed by something else has already
    // been ended when the syntax error is reported.
    c_.moduleEnd();
    if (m_.cancelled())
        return false;
    if (tok_ != T_END)
        return syntaxError();
    return true;
}

// { ModuleOidComponent ... }: in a header the value becomes the module's
// identifier; behind FROM it serves only for its warnings.
bool Parser::moduleOid(bool forHeader, Oid** out) {
    (void)forHeader;
    if (!expect(T_LBRACE))
        return false;
    Oid* value = nullptr;
    // One component without a value spoils the whole identifier. Parsing goes on regardless, so
    // that the syntax is still checked up to the closing brace.
    bool missing = false;
    int count = 0;
    while (tok_ != T_RBRACE) {
        Oid* part = nullptr;
        if (tok_ == T_NUMBER) {
            uint32_t n = sc_.number();
            part = c_.tables().component(nullptr, &n);
            if (!advance())
                return false;
        } else if (tok_ == T_LOWER) {
            std::string name = sc_.text();
            if (!advance())
                return false;
            // In the form name(number) the number alone decides: "org(3)" yields the component 3
            // and the name is not looked up.
            if (tok_ == T_LPAREN) {
                if (!advance())
                    return false;
                if (tok_ == T_NUMBER) {
                    uint32_t n = sc_.number();
                    part = c_.tables().component(nullptr, &n);
                    if (!advance())
                        return false;
                } else if (!definedValue()) {
                    // A reference inside the parentheses is only parsed, not evaluated, so part
                    // stays null and the result becomes null too.
                    return false;
                }
                if (!expect(T_RPAREN))
                    return false;
            } else {
                // A bare name has to be looked up by the tables; if that gives nothing, the
                // component counts as missing.
                part = c_.tables().component(&name, nullptr);
            }
        } else if (tok_ == T_UPPER) {
            std::string name = sc_.text();
            if (!definedValue())
                return false;
            part = c_.tables().component(&name, nullptr);
        } else {
            return syntaxError();
        }
        if (m_.cancelled())
            return false;
        if (!part)
            missing = true;
        value = count == 0 ? part : oidJoin(value, part, &m_);
        ++count;
    }
    // Empty braces are refused, so on success at least one component has been read.
    if (count == 0)
        return syntaxError();
    if (!advance())
        return false;
    *out = missing ? nullptr : value;
    return true;
}

// EXPORTS and IMPORTS are accepted once each, in that order, ahead of the assignments. A later one
// reaches assignment(), which rejects it as a syntax error.
bool Parser::body() {
    if (tok_ == T_EXPORTS && !exportsList())
        return false;
    if (tok_ == T_IMPORTS && !importsList())
        return false;
    while (tok_ != T_END_KW) {
        if (m_.cancelled())
            return false;
        switch (tok_) {
        case T_ENCODER:
        case T_DECODER:
        case T_PRINTER:
        case T_SECTIONS: {
            // SECTIONS is followed by three names, the other keywords by one. The names are read
            // and dropped.
            int symbols = tok_ == T_SECTIONS ? 3 : 1;
            if (!advance())
                return false;
            for (int i = 0; i < symbols; ++i) {
                if (tok_ != T_UPPER && tok_ != T_LOWER)
                    return syntaxError();
                if (!advance())
                    return false;
            }
            break;
        }
        default:
            if (!assignment())
                return false;
        }
    }
    return true;
}

// "EXPORTS ;" is valid: no symbol is added, yet exportsDone() still runs, so the tables learn that
// a list was present.
bool Parser::exportsList() {
    if (!advance())
        return false;
    if (tok_ != T_SEMI) {
        for (;;) {
            if (tok_ != T_UPPER && tok_ != T_LOWER)
                return syntaxError();
            c_.tables().addExport(sc_.text());
            if (!advance())
                return false;
            if (tok_ != T_COMMA)
                break;
            if (!advance())
                return false;
        }
    }
    if (tok_ != T_SEMI)
        return syntaxError();
    c_.tables().exportsDone();
    return advance();
}

// Reads groups of the form "a, B FROM Module". An empty list, "IMPORTS ;", is accepted.
bool Parser::importsList() {
    if (!advance())
        return false;
    while (tok_ != T_SEMI) {
        for (;;) {
            if (tok_ != T_UPPER && tok_ != T_LOWER)
                return syntaxError();
            // The module is not known until FROM, so symbols are added first and importsFrom()
            // below names the module for the group just read.
            c_.tables().addImport(sc_.text());
            if (!advance())
                return false;
            if (tok_ != T_COMMA)
                break;
            if (!advance())
                return false;
        }
        if (!expect(T_FROM))
            return false;
        if (tok_ != T_UPPER)
            return syntaxError();
        std::string module = sc_.text();
        if (!advance())
            return false;
        if (tok_ == T_LBRACE) {
            // The identifier is parsed for its syntax and its component lookups; the import is
            // tied to the module by name alone.
            Oid* ignored = nullptr;
            if (!moduleOid(false, &ignored))
                return false;
        }
        c_.tables().importsFrom(module);
    }
    return advance();
}

// The case of the first letter decides: an upper-case name starts a type definition, a lower-case
// one an object type, a trap or a value.
bool Parser::assignment() {
    if (tok_ == T_UPPER) {
        const char* name = keep();
        if (!name || !advance())
            return false;
        if (tok_ == T_DIR_P && !advance())
            return false;
        if (!optional(T_ACTION) || !expect(T_ASSIGN) || !optional(T_ACTION))
            return false;
        TypeNode* t = nullptr;
        if (!type(&t))
            return false;
        // Handed over only after the whole type has been parsed. A cancel raised meanwhile still
        // stops the parse here.
        c_.defineType(name, t);
        return !m_.cancelled();
    }
    if (tok_ != T_LOWER)
        return syntaxError();
    const char* name = keep();
    if (!name || !advance())
        return false;
    if (tok_ == T_OBJECT_TYPE)
        return objectType(name);
    if (tok_ == T_TRAP_TYPE)
        return trapType();
    TypeNode* t = nullptr;
    // OBJECT IDENTIFIER is read here instead of in type(), because only the token after the two
    // keywords shows whether this is a plain identifier definition to be recorded.
    if (tok_ == T_OBJECT) {
        if (!advance() || !expect(T_IDENTIFIER))
            return false;
        if (tok_ == T_ASSIGN) {
            if (!advance())
                return false;
            OidComponent* v = nullptr;
            if (!objectIdValue(&v))
                return false;
            c_.defineIdentifier(name, v);
            return !m_.cancelled();
        }
        // Some other OBJECT IDENTIFIER value assignment: parsed, dropped.
        if (tok_ == T_DIR_O && !advance())
            return false;
        while (tok_ == T_LPAREN)
            if (!constraint())
                return false;
    } else if (!type(&t)) {
        return false;
    }
    // A value assignment: parsed and dropped.
    if (!expect(T_ASSIGN))
        return false;
    // The value is still parsed in full, since that is how the start of the next assignment is
    // found.
    return value();
}

// Fills one record clause by clause. The order is fixed: DESCRIPTION, REFERENCE, INDEX and DEFVAL
// may each be left out, but one in the wrong place meets the expect() for "::=" and fails.
bool Parser::objectType(const char* name) {
    auto* obj = node<ObjectRecord>();
    if (!obj || !advance())
        return false;
    obj->descriptor = name;
    if (!expect(T_SYNTAX) || !namedType(&obj->syntax) || !expect(T_ACCESS))
        return false;
    if (tok_ != T_LOWER)
        return syntaxError();
    // Access and status are kept as written. Any lower-case word passes here; the parser does not
    // judge whether it is a known one.
    if (!(obj->access = keep()) || !advance() || !expect(T_STATUS))
        return false;
    if (tok_ != T_LOWER)
        return syntaxError();
    if (!(obj->status = keep()) || !advance())
        return false;
    if (tok_ == T_DESCRIPTION) {
        if (!advance())
            return false;
        if (tok_ != T_STRING)
            return syntaxError();
        if (!(obj->description = keep()) || !advance())
            return false;
    }
    if (tok_ == T_REFERENCE) {
        if (!advance())
            return false;
        if (tok_ != T_STRING)
            return syntaxError();
        if (!(obj->reference = keep()) || !advance())
            return false;
    }
    if (tok_ == T_INDEX) {
        // Only the presence of INDEX and DEFVAL is recorded. Their contents are checked for syntax
        // and then dropped.
        obj->hasIndex = true;
        if (!indexPart())
            return false;
    }
    if (tok_ == T_DEFVAL) {
        obj->hasDefval = true;
        if (!advance() || !expect(T_LBRACE) || !value() || !expect(T_RBRACE))
            return false;
    }
    if (!expect(T_ASSIGN) || !objectIdValue(&obj->value))
        return false;
    // Last step, so defineObject() does not see a record whose clauses are incomplete.
    c_.defineObject(obj);
    return !m_.cancelled();
}

// Checks the syntax of a trap and records nothing, which is why the trap's name is not passed in.
bool Parser::trapType() {
    if (!advance() || !expect(T_ENTERPRISE))
        return false;
    OidComponent* ignored = nullptr;
    if (!objectIdValue(&ignored))
        return false;
    if (tok_ == T_VARIABLES) {
        if (!advance() || !expect(T_LBRACE))
            return false;
        // VARIABLES needs at least one name; empty braces are a syntax error.
        for (;;) {
            if (tok_ != T_LOWER)
                return syntaxError();
            if (!advance())
                return false;
            if (tok_ != T_COMMA)
                break;
            if (!advance())
                return false;
        }
        if (!expect(T_RBRACE))
            return false;
    }
    // Walks the two optional clauses in this order, each at most once. REFERENCE before
    // DESCRIPTION therefore fails at the "::=" check.
    for (Token clause : {T_DESCRIPTION, T_REFERENCE}) {
        if (tok_ != clause)
            continue;
        if (!advance())
            return false;
        if (tok_ != T_STRING)
            return syntaxError();
        if (!advance())
            return false;
    }
    if (!expect(T_ASSIGN))
        return false;
    // A trap's value is a plain number, not an identifier in braces.
    if (tok_ != T_NUMBER)
        return syntaxError();
    return advance();
}

// Builds a linked list of components without resolving them. "{ mib 2 }" gives a Name followed by
// a Number, "{ org(3) }" a single NameNumber, and a bare lower-case word a list of one Name. After
// a failure *out may hold part of a list, so callers must not use it.
bool Parser::objectIdValue(OidComponent** out) {
    *out = nullptr;
    if (tok_ == T_LOWER) {
        auto* comp = node<OidComponent>();
        if (!comp || !(comp->name = keep()))
            return false;
        comp->kind = OidComponent::Name;
        *out = comp;
        return advance();
    }
    if (!expect(T_LBRACE))
        return false;
    // Points at the link to fill next: first the caller's pointer, then the next field of the
    // latest component. This appends in source order without a special case for the first one.
    OidComponent** tail = out;
    int count = 0;
    while (tok_ != T_RBRACE) {
        auto* comp = node<OidComponent>();
        if (!comp)
            return false;
        if (tok_ == T_NUMBER) {
            comp->kind = OidComponent::Number;
            comp->number = sc_.number();
            // An oversized number is not an error at this point; the flag travels with the
            // component. tag(), by contrast, rejects such a number at once.
            comp->tooLarge = sc_.numberTooLarge();
            // For a number the name holds its digits as written.
            if (!(comp->name = keep()) || !advance())
                return false;
        } else if (tok_ == T_LOWER) {
            comp->kind = OidComponent::Name;
            if (!(comp->name = keep()) || !advance())
                return false;
            if (tok_ == T_LPAREN) {
                if (!advance())
                    return false;
                if (tok_ != T_NUMBER)
                    return syntaxError();
                comp->kind = OidComponent::NameNumber;
                comp->number = sc_.number();
                comp->tooLarge = sc_.numberTooLarge();
                if (!advance() || !expect(T_RPAREN))
                    return false;
            }
        } else {
            return syntaxError();
        }
        *tail = comp;
        tail = &comp->next;
        ++count;
    }
    if (count == 0)
        return syntaxError();
    return advance();
}

// Each entry is an identifier value or a bare type such as INTEGER, OCTET STRING or a defined
// type's name. Nothing is stored, and the list may not be empty.
bool Parser::indexPart() {
    if (!advance() || !expect(T_LBRACE))
        return false;
    for (;;) {
        switch (tok_) {
        case T_LOWER:
        case T_LBRACE: {
            OidComponent* ignored = nullptr;
            if (!objectIdValue(&ignored))
                return false;
            break;
        }
        case T_INTEGER:
        case T_OCTETSTRING:
        case T_UPPER:
            if (!advance())
                return false;
            break;
        case T_OCTET:
            if (!advance() || !expect(T_STRING_KW))
                return false;
            break;
        case T_OBJECT:
            if (!advance() || !expect(T_IDENTIFIER))
                return false;
            break;
        default:
            return syntaxError();
        }
        if (tok_ != T_COMMA)
            break;
        if (!advance())
            return false;
    }
    return expect(T_RBRACE);
}

// Parses a type together with the actions and constraints behind it. Constraints are checked but
// leave no trace in the node, so "INTEGER (0..255)" still comes out as K_INTEGER.
bool Parser::type(TypeNode** out) {
    Depth d(depth_);
    if (tooDeep())
        return false;
    if (!builtinOrDefined(out))
        return false;
    if (!optional(T_ACTION))
        return false;
    // A constraint leaves the kind of the type it constrains.
    while (tok_ == T_LPAREN) {
        if (!constraint())
            return false;
        if (!optional(T_ACTION))
            return false;
    }
    return true;
}

// Accepts an optional directive behind an octet string; one of the kinds needs a directive value
// after it. With no directive the token stays put and the result is true.
bool Parser::stringDirective() {
    if (tok_ == T_DIR_s || tok_ == T_DIR_q)
        return advance();
    if (tok_ == T_DIR_o) {
        if (!advance())
            return false;
        if (tok_ != T_DIR_VALUE)
            return syntaxError();
        return advance();
    }
    return true;
}

// The class keyword is optional, so both "[3]" and "[APPLICATION 3]" pass. Neither class nor
// number is stored; the caller just marks the node as tagged.
bool Parser::tag() {
    if (!expect(T_LBRACKET))
        return false;
    if (tok_ == T_UNIVERSAL || tok_ == T_APPLICATION || tok_ == T_PRIVATE)
        if (!advance())
            return false;
    if (tok_ == T_NUMBER) {
        if (sc_.numberTooLarge()) {
            m_.error("number %s does not fit in 32 bits", sc_.text().c_str());
            return false;
        }
        if (!advance())
            return false;
    } else if (!definedValue()) {
        return false;
    }
    return expect(T_RBRACKET);
}

// Creates the node, publishes it in *out and sets its kind from the current token. Where one type
// is built on another, the inner one is parsed by type() into element.
bool Parser::builtinOrDefined(TypeNode** out) {
    auto* t = node<TypeNode>();
    if (!t)
        return false;
    *out = t;
    switch (tok_) {
    case T_BOOLEAN:
        t->kind = K_BOOLEAN;
        return advance() && optional(T_DIR_b);
    case T_INTEGER:
        t->kind = K_INTEGER;
        if (!advance() || !optional(T_DIR_i))
            return false;
        // Named numbers change the kind, so "INTEGER { up(1) }" can be told from a plain INTEGER.
        // The names themselves are not stored.
        if (tok_ == T_LBRACE) {
            t->kind = K_INTEGER_NAMED;
            return namedNumbers();
        }
        return true;
    case T_ENUMERATED:
        t->kind = K_ENUMERATED;
        if (!advance() || !optional(T_DIR_i))
            return false;
        return namedNumbers();
    case T_BIT:
    case T_BITSTRING:
        t->kind = K_BITSTRING;
        if (tok_ == T_BIT) {
            if (!advance() || tok_ != T_STRING_KW)
                return syntaxError();
        }
        if (!advance())
            return false;
        if (tok_ == T_DIR_x) {
            if (!advance())
                return false;
            if (tok_ != T_DIR_VALUE)
                return syntaxError();
            if (!advance())
                return false;
        }
        // Unlike with INTEGER, named bits leave the kind as K_BITSTRING.
        if (tok_ == T_LBRACE)
            return namedNumbers();
        return true;
    case T_OCTET:
    case T_OCTETSTRING:
        t->kind = K_OCTETSTRING;
        if (tok_ == T_OCTET) {
            if (!advance() || tok_ != T_STRING_KW)
                return syntaxError();
        }
        return advance() && stringDirective();
    case T_NULL:
        t->kind = K_NULL;
        return advance();
    case T_SEQUENCE:
    case T_SET: {
        bool seq = tok_ == T_SEQUENCE;
        if (!advance())
            return false;
        // Handles "SEQUENCE SIZE (1..4) OF T", where the size stands before OF. constraint() takes
        // the parentheses itself, and the limits are not stored.
        if (tok_ == T_SIZE) {
            if (!advance() || !constraint() || !expect(T_OF))
                return false;
            t->kind = seq ? K_SEQUENCEOF : K_SETOF;
            if (!optional(T_BTEXT) || !optional(T_ACTION) || !optional(T_DIR_LENGTH))
                return false;
            return type(&t->element);
        }
        if (!optional(T_BTEXT) || !optional(T_ACTION))
            return false;
        if (tok_ == T_OF) {
            t->kind = seq ? K_SEQUENCEOF : K_SETOF;
            if (!advance() || !optional(T_DIR_LENGTH))
                return false;
            return type(&t->element);
        }
        if (tok_ == T_LBRACE) {
            int count = 0;
            if (!elementList(&count))
                return false;
            // Only the element count matters here: "SEQUENCE {}" gets the same plain kind as
            // SEQUENCE without braces.
            t->kind = count ? (seq ? K_SEQUENCE : K_SET) : (seq ? K_SEQUENCE_PLAIN : K_SET_PLAIN);
            return true;
        }
        t->kind = seq ? K_SEQUENCE_PLAIN : K_SET_PLAIN;
        return optional(T_DIR_a);
    }
    case T_SEQUENCEOF:
    case T_SETOF:
        t->kind = tok_ == T_SEQUENCEOF ? K_SEQUENCEOF : K_SETOF;
        if (!advance() || !optional(T_BTEXT) || !optional(T_ACTION) || !optional(T_DIR_LENGTH))
            return false;
        return type(&t->element);
    case T_LBRACKET:
        t->kind = K_TAGGED;
        if (!tag() || !optional(T_ACTION))
            return false;
        if ((tok_ == T_IMPLICIT || tok_ == T_EXPLICIT) && !advance())
            return false;
        return type(&t->element);
    case T_CHOICE:
        t->kind = K_CHOICE;
        if (!advance() || !optional(T_BTEXT) || !optional(T_ACTION) || !optional(T_DIR_LENGTH))
            return false;
        if (!expect(T_LBRACE))
            return false;
        // The alternatives are parsed but not linked to the node, so a choice keeps no list of
        // them. At least one is required.
        for (;;) {
            TypeNode* alt = nullptr;
            if (!namedType(&alt))
                return false;
            if (tok_ != T_COMMA)
                break;
            if (!advance())
                return false;
        }
        return expect(T_RBRACE);
    case T_LOWER:
        // lower < Type
        t->kind = K_SELECTION;
        if (!advance() || !expect(T_LT))
            return false;
        return type(&t->element);
    case T_ANY:
        t->kind = K_ANY;
        if (!advance())
            return false;
        if (tok_ == T_DEFINED) {
            if (!advance() || !expect(T_BY))
                return false;
            if (tok_ != T_LOWER)
                return syntaxError();
            if (!advance())
                return false;
        }
        return optional(T_DIR_a);
    case T_OBJECT:
        t->kind = K_OBJECTID;
        if (!advance() || !expect(T_IDENTIFIER))
            return false;
        return optional(T_DIR_O);
    case T_ENCRYPTED:
        t->kind = K_ENCRYPTED;
        return advance() && type(&t->element);
    case T_REAL:
        t->kind = K_REAL;
        return advance() && optional(T_DIR_r);
    case T_UPPER: {
        t->kind = K_DEFINED;
        if (!(t->name = keep()) || !advance())
            return false;
        // Whether the first name is a type or a module shows only at the dot, so the lookup has to
        // wait until this token has been read.
        if (tok_ == T_DOT) {
            // Module.Type names its module and is not looked up in the lists.
            if (!advance())
                return false;
            if (tok_ != T_UPPER)
                return syntaxError();
            // For "Foo.Bar" name first holds "Foo"; it moves to module, and "Bar" takes its place.
            t->module = t->name;
            if (!(t->name = keep()) || !advance())
                return false;
        } else if (!c_.tables().resolveReference(t)) {
            return false;
        }
        // These directives may follow any defined type, since the parser does not check what the
        // name stands for. They are skipped.
        switch (tok_) {
        case T_DIR_a:
        case T_DIR_b:
        case T_DIR_i:
        case T_DIR_O:
        case T_DIR_s:
        case T_DIR_q:
            if (!advance())
                return false;
            break;
        case T_DIR_x:
        case T_DIR_o:
            if (!advance())
                return false;
            if (tok_ != T_DIR_VALUE)
                return syntaxError();
            if (!advance())
                return false;
            break;
        default:
            break;
        }
        return optional(T_DIR_p);
    }
    default:
        return syntaxError();
    }
}

// Parses a type with an optional lower-case name in front. Anything else goes straight to type(),
// so an unnamed type is accepted too.
bool Parser::namedType(TypeNode** out) {
    if (tok_ != T_LOWER)
        return type(out);
    // "lower < Type" is a selection type; otherwise the lower names it.
    const char* name = keep();
    if (!name || !advance())
        return false;
    // The name has already been consumed, so type() can no longer recognise the selection form and
    // the node is built here.
    if (tok_ == T_LT) {
        auto* t = node<TypeNode>();
        if (!t)
            return false;
        t->kind = K_SELECTION;
        *out = t;
        return advance() && type(&t->element);
    }
    if (!optional(T_ACTION))
        return false;
    return type(out);
}

// Counts the elements between the braces and drops their types. Going through type() still puts
// unqualified type names through resolveReference(). An empty list is valid and gives 0.
bool Parser::elementList(int* count) {
    if (!expect(T_LBRACE))
        return false;
    *count = 0;
    if (tok_ == T_RBRACE)
        return advance();
    for (;;) {
        if (tok_ == T_COMPONENTS || tok_ == T_COMPONENTSOF) {
            // COMPONENTS OF reaches the parser as one token or as two; OF is expected separately
            // only in the second case.
            bool two = tok_ == T_COMPONENTS;
            if (!advance() || (two && !expect(T_OF)))
                return false;
            TypeNode* t = nullptr;
            if (!type(&t))
                return false;
        } else if (tok_ == T_LOWER) {
            if (!advance())
                return false;
            TypeNode* t = nullptr;
            if (tok_ == T_COMPONENTS) {
                if (!advance() || !expect(T_OF) || !type(&t))
                    return false;
            } else if (tok_ == T_LT) {
                // "name < Type" is a selection type without an element name, and it counts as one
                // element like the others.
                if (!advance() || !type(&t))
                    return false;
            } else {
                if (!optional(T_ACTION) || !type(&t))
                    return false;
            }
        } else {
            TypeNode* t = nullptr;
            if (!type(&t))
                return false;
        }
        // OPTIONAL and DEFAULT exclude each other; a default value is parsed and dropped.
        if (tok_ == T_OPTIONAL) {
            if (!advance() || !optional(T_DIR_LENGTH))
                return false;
        } else if (tok_ == T_DEFAULT) {
            if (!advance() || !value() || !optional(T_DIR_LENGTH))
                return false;
        }
        ++*count;
        if (tok_ != T_COMMA)
            break;
        if (!advance())
            return false;
    }
    return expect(T_RBRACE);
}

// Reads lists such as "{ up(1), down(2) }", where a reference may stand in for a number. At least
// one entry is needed, and nothing is stored.
bool Parser::namedNumbers() {
    if (!expect(T_LBRACE))
        return false;
    for (;;) {
        if (tok_ != T_LOWER)
            return syntaxError();
        if (!advance() || !expect(T_LPAREN))
            return false;
        if (tok_ == T_NUMBER) {
            if (!advance())
                return false;
        } else if (!definedValue()) {
            return false;
        }
        if (!expect(T_RPAREN) || !optional(T_ACTION))
            return false;
        if (tok_ != T_COMMA)
            break;
        if (!advance())
            return false;
    }
    return expect(T_RBRACE);
}

// Reads one or more alternatives separated by "|", with the surrounding parentheses. It counts
// towards the nesting limit because SIZE and FROM lead back here.
bool Parser::constraint() {
    Depth d(depth_);
    if (tooDeep())
        return false;
    if (!expect(T_LPAREN))
        return false;
    for (;;) {
        if (!constraintItem())
            return false;
        if (tok_ != T_BAR)
            break;
        if (!advance())
            return false;
    }
    return expect(T_RPAREN);
}

bool Parser::constraintItem() {
    switch (tok_) {
    case T_SIZE:
    case T_FROM:
        // The inner limits carry their own parentheses, as in "(SIZE (0..255))", so this is a
        // nested constraint().
        return advance() && constraint();
    case T_INCLUDE: {
        TypeNode* t = nullptr;
        return advance() && type(&t);
    }
    case T_WITH:
        if (!advance())
            return false;
        if (tok_ == T_COMPONENT)
            return advance() && constraint();
        if (!expect(T_COMPONENTS) || !expect(T_LBRACE))
            return false;
        for (;;) {
            // The ellipsis is accepted at any position in the list, not just at the front.
            if (tok_ == T_ELLIPSIS) {
                if (!advance())
                    return false;
            } else {
                // Name, constraint and presence word are each optional, so "a", "a PRESENT" and "a
                // (0..9)" all pass.
                if (tok_ == T_LOWER && !advance())
                    return false;
                if (tok_ == T_LPAREN) {
                    if (!constraint())
                        return false;
                } else if (tok_ == T_PRESENT || tok_ == T_ABSENT) {
                    if (!advance())
                        return false;
                }
            }
            if (tok_ != T_COMMA)
                break;
            if (!advance())
                return false;
        }
        return expect(T_RBRACE);
    default:
        break;
    }
    // What remains is a single value or a range. MIN can only open a range, while after a value
    // the next token decides: in "0..255" the 0 is read first and the ".." behind it makes it a
    // range.
    bool range = false;
    if (tok_ == T_MIN) {
        range = true;
        if (!advance())
            return false;
    } else {
        if (!value())
            return false;
        range = tok_ == T_LT || tok_ == T_RANGE;
    }
    if (!range)
        return true;
    // "<" on either side of ".." marks an excluded end and is accepted without being recorded.
    // After MIN this step also insists that ".." follows.
    if (!optional(T_LT) || !expect(T_RANGE) || !optional(T_LT))
        return false;
    if (tok_ == T_MAX)
        return advance();
    return value();
}

// Accepts "name", "Module.name" or an upper-case word alone. It moves past the reference without
// looking it up, so callers get no value from it.
bool Parser::definedValue() {
    if (tok_ == T_LOWER)
        return advance();
    if (tok_ != T_UPPER)
        return syntaxError();
    if (!advance())
        return false;
    if (tok_ == T_DOT) {
        if (!advance())
            return false;
        if (tok_ != T_UPPER && tok_ != T_LOWER)
            return syntaxError();
        return advance();
    }
    return true;
}

// Tells whether a name just read is followed by its value. Names are left out on purpose: after "x
// INTEGER ::= y" the next word starts a new assignment and must not be swallowed as part of y.
bool Parser::startsValue() const {
    switch (tok_) {
    case T_NUMBER:
    case T_STRING:
    case T_LBRACE:
    case T_TRUE:
    case T_FALSE:
    case T_NULL:
    case T_PLUS_INFINITY:
    case T_MINUS_INFINITY:
        return true;
    default:
        return false;
    }
}

// Checks the syntax of a value and keeps nothing. A successful call consumes at least one token,
// so the loop over a braced list moves forward and an unclosed brace ends in a syntax error.
bool Parser::value() {
    Depth d(depth_);
    if (tooDeep())
        return false;
    switch (tok_) {
    case T_TRUE:
    case T_FALSE:
    case T_NUMBER:
    case T_STRING:
    case T_NULL:
    case T_PLUS_INFINITY:
    case T_MINUS_INFINITY:
        return advance();
    case T_LBRACE: {
        if (!advance())
            return false;
        // Three comma-separated numbers are a real value: mantissa, base,
        // exponent.
        int items = 0, numbers = 0, commas = 0;
        uint32_t second = 0;
        while (tok_ != T_RBRACE) {
            // Looked at before value() runs, because that call moves the scanner on to the next
            // token and its number. Only the second item's number is needed, as the base.
            if (tok_ == T_NUMBER) {
                ++numbers;
                if (items == 1)
                    second = sc_.number();
            }
            if (!value())
                return false;
            ++items;
            if (tok_ == T_COMMA) {
                ++commas;
                if (!advance())
                    return false;
            }
        }
        // "{ 5, 10, 3 }" passes with base 10, while "{ 1, 3, 6 }" fails with base 3. "{ 1 3 6 }"
        // has no commas, so it is not taken for a real value and the base is not tested.
        if (items == 3 && numbers == 3 && commas == 2 && second != 2 && second != 10) {
            m_.error("Illegal base value %d", static_cast<int>(second));
            return false;
        }
        return advance();
    }
    case T_LOWER:
        if (!advance())
            return false;
        // A named value: the name and its value.
        if (startsValue())
            return value();
        return true;
    case T_UPPER:
        if (!definedValue())
            return false;
        if (startsValue())
            return value(); // a defined type and a value of it
        return true;
    default: {
        // Any other token must begin a type written in front of its value. A token that cannot
        // start a type is reported as a syntax error from within type().
        TypeNode* t = nullptr;
        if (!type(&t))
            return false;
        return value();
    }
    }
}

} // namespace

// True means the whole input was read as one module without a failing step or a cancel. After
// false, definitions read before the stop have already been passed to the compiler and are not
// undone here.
bool parseModule(Compiler& compiler) {
    Parser p(compiler);
    return p.run();
}

} // namespace mibforge
