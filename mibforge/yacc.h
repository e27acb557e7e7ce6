// The MIB compiler's grammar: one MIB module in ASN.1 notation with the
// OBJECT-TYPE and TRAP-TYPE macros, read with one token of look-ahead.
#pragma once

namespace mibforge {

class Compiler;

// Parses the module from the compiler's scanner, calling the compiler for
// module start and end and for the stored kinds of assignment. True when
// the whole input was accepted.
bool parseModule(Compiler& compiler);

// Deepest nesting of types and values before "yacc stack overflow".
constexpr int kMaxNesting = 400;

} // namespace mibforge
