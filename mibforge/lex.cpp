/*
 * Splits the text of a MIB file into tokens for a caller that asks for one at a time. Each call of
 * next() takes characters from get(), which serves a pushed-back character first and otherwise
 * readChar(), where the file is loaded in blocks and odd bytes become blanks. The first character
 * picks the token, and helpers gather words, numbers, quoted text and directives. What was read
 * stays in text_ and number_ until a later token replaces it. After T_ERROR, scanning can go on
 * with the next call; a cancelled run looks like the end of the file.
 */
#include "lex.h"

#include "msgs.h"
#include "pool.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mibforge {
namespace {

struct Keyword {
    const char* word;
    Token token;
    bool macro; // a plain identifier inside IMPORTS and EXPORTS
};

// Words are matched whole and in upper case. The size is fixed by kKeywordCount, so both change
// together: too many entries do not compile, and too few leave null words that scanWord would
// compare with.
const Keyword kKeywords[kKeywordCount] = {
    {"ABSENT", T_ABSENT, false}, {"ANY", T_ANY, false}, {"APPLICATION", T_APPLICATION, false},
    {"BEGIN", T_BEGIN, false}, {"BIT", T_BIT, false}, {"BITSTRING", T_BITSTRING, false},
    {"BOOLEAN", T_BOOLEAN, false}, {"BY", T_BY, false}, {"CHOICE", T_CHOICE, false},
    {"COMPONENT", T_COMPONENT, false}, {"COMPONENTS", T_COMPONENTS, false},
    {"COMPONENTSOF", T_COMPONENTSOF, false}, {"DECODER", T_DECODER, false}, {"DEFAULT", T_DEFAULT, false},
    {"DEFINED", T_DEFINED, false}, {"DEFINITIONS", T_DEFINITIONS, false}, {"ENCODER", T_ENCODER, false},
    {"ENCRYPTED", T_ENCRYPTED, false}, {"END", T_END_KW, false}, {"ENUMERATED", T_ENUMERATED, false},
    {"EXPLICIT", T_EXPLICIT, false}, {"EXPORTS", T_EXPORTS, false}, {"FALSE", T_FALSE, false},
    {"FROM", T_FROM, false}, {"IDENTIFIER", T_IDENTIFIER, false}, {"IMPLICIT", T_IMPLICIT, false},
    {"IMPORTS", T_IMPORTS, false}, {"INCLUDE", T_INCLUDE, false}, {"INTEGER", T_INTEGER, false},
    {"MIN", T_MIN, false}, {"MAX", T_MAX, false}, {"NULL", T_NULL, false}, {"OBJECT", T_OBJECT, false},
    {"OCTET", T_OCTET, false}, {"OCTETSTRING", T_OCTETSTRING, false}, {"OF", T_OF, false},
    {"OPTIONAL", T_OPTIONAL, false}, {"PREFIXES", T_PREFIXES, false}, {"PRESENT", T_PRESENT, false},
    {"PRINTER", T_PRINTER, false}, {"PRIVATE", T_PRIVATE, false}, {"REAL", T_REAL, false},
    {"SECTIONS", T_SECTIONS, false}, {"SEQUENCE", T_SEQUENCE, false}, {"SEQUENCEOF", T_SEQUENCEOF, false},
    {"SET", T_SET, false}, {"SETOF", T_SETOF, false}, {"SIZE", T_SIZE, false}, {"STRING", T_STRING_KW, false},
    {"TAGS", T_TAGS, false}, {"TRUE", T_TRUE, false}, {"UNIVERSAL", T_UNIVERSAL, false},
    {"WITH", T_WITH, false}, {"PLUS-INFINITY", T_PLUS_INFINITY, false},
    {"MINUS-INFINITY", T_MINUS_INFINITY, false}, {"OBJECT-TYPE", T_OBJECT_TYPE, true},
    {"SYNTAX", T_SYNTAX, false}, {"ACCESS", T_ACCESS, false}, {"STATUS", T_STATUS, false},
    {"DESCRIPTION", T_DESCRIPTION, false}, {"REFERENCE", T_REFERENCE, false}, {"INDEX", T_INDEX, false},
    {"DEFVAL", T_DEFVAL, false}, {"TRAP-TYPE", T_TRAP_TYPE, true}, {"ENTERPRISE", T_ENTERPRISE, false},
    {"VARIABLES", T_VARIABLES, false},
};

struct DirectiveLetter {
    char letter;
    Token token;
    bool toDollar; // its text ends at "$"
};
// Case counts here: "O" runs to the closing brackets, while "o" stops at the dollar sign.
const DirectiveLetter kDirectives[] = {
    {'O', T_DIR_O, false}, {'P', T_DIR_P, false}, {'a', T_DIR_a, false}, {'b', T_DIR_b, false},
    {'i', T_DIR_i, false}, {'o', T_DIR_o, true},  {'p', T_DIR_p, false}, {'q', T_DIR_q, false},
    {'r', T_DIR_r, false}, {'s', T_DIR_s, false}, {'x', T_DIR_x, true},
};

// The range test keeps kEnd and bytes above 127 away from isalnum. The hyphen is a word character,
// which is what lets OBJECT-TYPE match as one word.
bool isWordChar(int c) { return c >= 0 && c < 128 && (std::isalnum(c) || c == '-'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHex(int c) { return c >= 0 && c < 128 && std::isxdigit(c); }
bool isBlank(int c) { return c == ' ' || c == '\t'; }

// A text gathered from the pool, 512 bytes at a time.
class PoolText {
public:
    ~PoolText() { pool::free(buf_); }
    bool add(char c) {
        // One byte is kept free for the closing zero, so the first 512 bytes hold 511 characters
        // and the next one makes the buffer grow.
        if (len_ + 1 >= cap_) {
            void* p = buf_ ? pool::resize(buf_, cap_ + kTextStep) : pool::allocate(kTextStep);
            if (!p)
                return false;
            buf_ = static_cast<char*>(p);
            cap_ += kTextStep;
        }
        buf_[len_++] = c;
        buf_[len_] = 0;
        return true;
    }
    std::string str() const { return buf_ ? std::string(buf_, len_) : std::string(); }
    size_t size() const { return len_; }
    bool endsWith(const char* mark) const {
        size_t n = std::strlen(mark);
        // The length test comes first, so an empty text with no buffer never reaches memcmp.
        return len_ >= n && std::memcmp(buf_ + len_ - n, mark, n) == 0;
    }
    void drop(size_t n) {
        len_ = n > len_ ? 0 : len_ - n;
        if (buf_)
            buf_[len_] = 0;
    }

private:
    char* buf_ = nullptr;
    size_t len_ = 0;
    size_t cap_ = 0;
};

} // namespace

Scanner::~Scanner() { std::free(block_); }

// Nothing is opened here: a path that cannot be read shows up at the first readChar, as an
// immediate end. A character pushed back earlier is not dropped by this call but by reset().
void Scanner::setFile(const std::string& path) {
    path_ = path;
    offset_ = 0;
    std::free(block_);
    block_ = nullptr;
    blockLen_ = blockPos_ = 0;
    endFlag_ = false;
    line_ = 1;
}

// Clears what lies between characters and tokens; the position in the file and the line number
// stay as they are.
void Scanner::reset() {
    pushback_ = 0;
    pushedEnd_ = false;
    text_.clear();
    previous_ = '\n';
    keywordFlag_ = false;
}

// Returns the next character of the file, or kEnd. endFlag_ means that no further block will be
// loaded; characters of a block already in memory are still delivered.
int Scanner::readChar() {
    // Cancel drops the rest of the block and sets endFlag_, so all later reads end as well and the
    // callers need no test of their own.
    if (messages_ && messages_->cancelled()) {
        endFlag_ = true;
        std::free(block_);
        block_ = nullptr;
        blockLen_ = blockPos_ = 0;
        return kEnd;
    }
    if (blockPos_ >= blockLen_) {
        std::free(block_);
        block_ = nullptr;
        blockLen_ = blockPos_ = 0;
        if (endFlag_)
            return kEnd;
        // The file is opened for every block and closed again at once, so
        // it is never held open between blocks.
        FILE* f = std::fopen(path_.c_str(), "rb");
        if (!f || std::fseek(f, offset_, SEEK_SET) != 0) {
            if (f)
                std::fclose(f);
            endFlag_ = true;
            return kEnd;
        }
        block_ = static_cast<char*>(std::malloc(kBlockBytes));
        if (!block_) {
            std::fclose(f);
            endFlag_ = true;
            return kEnd;
        }
        size_t n = std::fread(block_, 1, kBlockBytes, f);
        std::fclose(f);
        offset_ += static_cast<long>(n);
        // A short block is the last one. A file that exactly fills its blocks is found to end by
        // one more read, which gets 0 bytes.
        if (n < kBlockBytes)
            endFlag_ = true;
        blockLen_ = n;
        if (n == 0) {
            std::free(block_);
            block_ = nullptr;
            return kEnd;
        }
    }
    int c = static_cast<unsigned char>(block_[blockPos_++]);
    // The block is freed with its last character, so the next call loads a new one.
    if (blockPos_ >= blockLen_) {
        std::free(block_);
        block_ = nullptr;
        blockLen_ = blockPos_ = 0;
    }
    // A CR LF pair therefore reads as a blank and a newline, and adds one line, not two.
    if (c == '\r')
        return ' ';
    if (c == '\n') {
        ++line_;
        if (lineHook_)
            lineHook_(lineData_);
        return '\n';
    }
    // Tabs fall under this too, so they turn into blanks even inside strings.
    if (!std::isprint(c))
        return ' ';
    return c;
}

int Scanner::get() {
    if (pushedEnd_) {
        pushedEnd_ = false;
        return kEnd;
    }
    if (pushback_) {
        int c = pushback_ - 1;
        pushback_ = 0;
        return c;
    }
    return readChar();
}

// There is room for one character: a second unget before the next get overwrites the first. The
// value is stored plus one so that 0 can mean empty, and the end of the file has a flag of its
// own.
void Scanner::unget(int c) {
    if (c == kEnd)
        pushedEnd_ = true;
    else
        pushback_ = c + 1;
}

// Scanned text is passed as the argument and not as the format, since it can itself hold a percent
// sign. The fixed result lets callers report and return in one statement.
Token Scanner::error(const char* fmt, const std::string& arg) {
    if (messages_)
        messages_->error(fmt, arg.c_str());
    return T_ERROR;
}

// Gathers text up to endMark, which is taken from the input but left out of text_: "ab%]" with the
// mark "%]" gives "ab". At the end of the file, or at a forbidden newline, text_ keeps what was
// gathered so far.
Token Scanner::collect(const char* endMark, Token kind, const char* eofMessage, bool newlineIsError) {
    PoolText buf;
    size_t markLen = std::strlen(endMark);
    for (;;) {
        int c = get();
        if (c == kEnd) {
            text_ = buf.str();
            if (messages_)
                messages_->error("%s", eofMessage);
            return T_ERROR;
        }
        if (c == '\n' && newlineIsError) {
            text_ = buf.str();
            if (messages_)
                messages_->error("newline in %%[ %%] construct");
            return T_ERROR;
        }
        if (!buf.add(static_cast<char>(c))) {
            if (messages_)
                messages_->error("out of memory");
            return T_ERROR;
        }
        // Tested after every character, so the first mark ends the text and anything behind it
        // belongs to the next token.
        if (buf.endsWith(endMark)) {
            buf.drop(markLen);
            text_ = buf.str();
            return kind;
        }
    }
}

// A word that starts in lower case is T_LOWER without a look at the table; one in upper case that
// is no keyword is T_UPPER.
Token Scanner::scanWord(int first) {
    text_.assign(1, static_cast<char>(first));
    int c;
    while (isWordChar(c = get()))
        text_ += static_cast<char>(c);
    unget(c);
    if (!std::isupper(first))
        return T_LOWER;
    for (const auto& k : kKeywords) {
        if (text_ == k.word) {
            // "IMPORTS OBJECT-TYPE FROM RFC-1212;" gives OBJECT-TYPE as T_UPPER, since IMPORTS has
            // set the flag. The semicolon clears it in next(), and the next OBJECT-TYPE is
            // T_OBJECT_TYPE.
            if (k.macro && keywordFlag_)
                return T_UPPER;
            if (k.token == T_IMPORTS || k.token == T_EXPORTS)
                keywordFlag_ = true;
            return k.token;
        }
    }
    return T_UPPER;
}

// 'digits'B or 'digits'H; a quote that does not start one is rule 27.
Token Scanner::scanQuoted() {
    std::string digits;
    int c;
    while (isHex(c = get()))
        digits += static_cast<char>(c);
    // B is a hex digit as well, so the base is known only from the letter behind the closing
    // quote.
    int letter = c == '\'' ? get() : kEnd;
    bool binary = letter == 'B' || letter == 'b';
    bool hex = letter == 'H' || letter == 'h';
    // '0101'B is 5 and '1F'H is 31, but '12'B is refused because 2 is no binary digit.
    if (binary)
        for (char d : digits)
            if (d != '0' && d != '1')
                binary = false;
    if (c != '\'' || (!binary && !hex)) {
        // Only the quote itself matches; the rest is read again. More than
        // one character cannot be pushed back, so the rest is reported.
        text_ = "'" + digits + (c != kEnd && c != '\'' ? std::string(1, static_cast<char>(c)) : "");
        return error("unknown token: \"%s\"", text_.substr(0, 1));
    }
    text_ = "'" + digits + "'" + static_cast<char>(letter);
    // Long strings (a MAC address as DEFVAL) keep their text; the value is
    // clamped to 32 bits.
    uint64_t v = 0;
    tooLarge_ = false;
    for (char d : digits) {
        int digit = isDigit(d) ? d - '0' : (std::tolower(d) - 'a' + 10);
        v = v * (binary ? 2 : 16) + static_cast<unsigned>(digit);
        // Eight F digits still fit exactly; a ninth sets the flag and the value stays at
        // 4294967295. The digits are already in a string, so the loop can stop here.
        if (v > 0xFFFFFFFFull) {
            tooLarge_ = true;
            v = 0xFFFFFFFFull;
            break;
        }
    }
    number_ = static_cast<uint32_t>(v);
    return T_NUMBER;
}

// first is the character that next() recognised: a dollar sign starts a value, "<" a length, and
// anything else means that "[[" has been read.
Token Scanner::scanDirective(int first) {
    if (first == '$')
        return collect("]]", T_DIR_VALUE, "end-of-file while reading value", false);
    if (first == '<')
        return collect(">>", T_DIR_LENGTH, "end-of-file while reading value", false);
    // "[[", blanks or tabs, one letter.
    int c;
    while (isBlank(c = get())) {
    }
    const DirectiveLetter* d = nullptr;
    for (const auto& e : kDirectives)
        if (c == e.letter)
            d = &e;
    if (!d) {
        text_ = "[[";
        if (c != kEnd)
            text_ += static_cast<char>(c);
        return error("unknown token: \"%s\"", text_);
    }
    // The letter needs a blank or a newline behind it, which is consumed and not part of the text:
    // "[[ p x]]" gives "x", while "[[p]]" is an error.
    int after = get();
    if (!isBlank(after) && after != '\n') {
        text_ = std::string("[[") + d->letter;
        return error("syntax error in [[ ... ]]", "");
    }
    if (!d->toDollar) {
        Token t = collect("]]", d->token, "end-of-file while reading value", false);
        return t;
    }
    PoolText buf;
    for (;;) {
        c = get();
        if (c == kEnd) {
            text_ = buf.str();
            return error("%s", "end-of-file while reading value");
        }
        // The dollar sign goes back so that the next call of next() starts the value with it: "[[
        // o ab$cd]]" gives T_DIR_o with "ab", then T_DIR_VALUE with "cd".
        if (c == '$') {
            unget(c);
            text_ = buf.str();
            return d->token;
        }
        if (!buf.add(static_cast<char>(c)))
            return error("%s", "out of memory");
        if (buf.endsWith("]]")) {
            text_ = buf.str();
            return error("Missing '$' in [[ - ]]", "");
        }
    }
}

// Decimal digits from first on, appended to the token text; the value is
// clamped to 32 bits with the overflow flagged.
uint64_t Scanner::scanDigits(int first) {
    uint64_t v = 0;
    tooLarge_ = false;
    int e = first;
    while (isDigit(e)) {
        text_ += static_cast<char>(e);
        v = v * 10 + static_cast<unsigned>(e - '0');
        // The loop goes on after an overflow, since the remaining digits must still be taken from
        // the input. A clamped value times ten exceeds the limit again, so it stays clamped, and
        // 64 bits are enough for each step.
        if (v > 0xFFFFFFFFull) {
            tooLarge_ = true;
            v = 0xFFFFFFFFull;
        }
        e = get();
    }
    unget(e);
    return v;
}

// Blanks, newlines and comments send the loop round again; everything else returns a token or an
// error. At the end of the file it gives T_END with an empty text, however often it is called.
Token Scanner::next() {
    for (;;) {
        int c = get();
        int prev = previous_;
        previous_ = c;
        (void)prev;
        if (c == kEnd) {
            text_.clear();
            return T_END;
        }
        if (isBlank(c) || c == '\n')
            continue;
        if (c == '-') {
            int d = get();
            if (d == '-') {
                // A comment runs to the next "--" or the end of the line.
                int e;
                for (;;) {
                    e = get();
                    if (e == kEnd || e == '\n')
                        break;
                    // A single hyphen does not end the comment, and the character after it goes
                    // back because it may be the newline that does. "----" is an empty comment,
                    // and what follows on the line is scanned.
                    if (e == '-') {
                        int f = get();
                        if (f == '-')
                            break;
                        unget(f);
                    }
                }
                if (e == kEnd)
                    unget(e);
                continue;
            }
            if (isDigit(d)) {
                text_.assign(1, '-');
                uint64_t v = scanDigits(d);
                // Read as an unsigned 32-bit number: -1 is 4294967295.
                number_ = static_cast<uint32_t>(0u - static_cast<uint32_t>(v));
                return T_NUMBER;
            }
            unget(d);
            text_.assign(1, '-');
            return error("unknown token: \"%s\"", text_);
        }
        if (isDigit(c)) {
            // scanDigits appends, so the previous token's text has to go first.
            text_.clear();
            number_ = static_cast<uint32_t>(scanDigits(c));
            return T_NUMBER;
        }
        // The ASCII test leaves letters above 127 to the default case, as unknown tokens.
        if (c < 128 && std::isalpha(c))
            return scanWord(c);
        switch (c) {
        case ':': {
            int d = get();
            if (d == ':') {
                int e = get();
                if (e == '=') {
                    text_ = "::=";
                    return T_ASSIGN;
                }
                unget(e);
            }
            // "::" without "=" or a lone ":" cannot be pushed back whole.
            unget(d);
            text_ = ":";
            return error("unknown token: \"%s\"", text_);
        }
        case '.': {
            int d = get();
            // In "1..5" the first dot has ended the number and was pushed back; here both dots are
            // taken and the 5 goes back, giving T_RANGE between two numbers.
            if (d == '.') {
                int e = get();
                if (e == '.') {
                    text_ = "...";
                    return T_ELLIPSIS;
                }
                unget(e);
                text_ = "..";
                return T_RANGE;
            }
            unget(d);
            text_ = ".";
            return T_DOT;
        }
        case ';':
            text_ = ";";
            // Ends the IMPORTS or EXPORTS list, so macro names are keywords again.
            keywordFlag_ = false;
            return T_SEMI;
        case ',':
            text_ = ",";
            return T_COMMA;
        case '{':
            text_ = "{";
            return T_LBRACE;
        case '}':
            text_ = "}";
            return T_RBRACE;
        case '|':
            text_ = "|";
            return T_BAR;
        case '$':
            text_ = "$";
            return scanDirective('$');
        case '[': {
            int d = get();
            if (d == '[')
                return scanDirective('[');
            unget(d);
            text_ = "[";
            return T_LBRACKET;
        }
        case ']':
            text_ = "]";
            return T_RBRACKET;
        case '<': {
            int d = get();
            if (d == '<')
                return scanDirective('<');
            unget(d);
            text_ = "<";
            return T_LT;
        }
        case '(':
            text_ = "(";
            return T_LPAREN;
        case ')':
            text_ = ")";
            return T_RPAREN;
        case '"': {
            Token t = collect("\"", T_STRING, "end-of-file while reading string", false);
            return t;
        }
        case '\'':
            return scanQuoted();
        case '%': {
            int d = get();
            // This text must close on its own line, unlike the action below.
            if (d == '[')
                return collect("%]", T_BTEXT, "end-of-file while reading value", true);
            if (d == '{') {
                // Saved before collect runs, because an action of several lines moves line_ on to
                // its end.
                actionLine_ = line_;
                return collect("%}", T_ACTION, "end-of-file while reading action", false);
            }
            unget(d);
            text_ = "%";
            return error("unknown token: \"%s\"", text_);
        }
        default:
            // The character has been consumed, so the next call moves past it and cannot report it
            // again.
            text_.assign(1, static_cast<char>(c));
            return error("unknown token: \"%s\"", text_);
        }
    }
}

// Gives the spelling of a keyword token; for other tokens the result is an empty string and not
// null, so it can be printed without a test.
const char* tokenName(Token t) {
    for (const auto& k : kKeywords)
        if (k.token == t)
            return k.word;
    return "";
}

} // namespace mibforge
