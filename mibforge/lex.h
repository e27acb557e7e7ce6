// The MIB compiler's scanner: reads the MIB file block by block and cuts
// it into tokens by longest match.
#pragma once

#include <cstdint>
#include <string>

namespace mibforge {

class Messages;

enum Token : int {
    T_END = 0,
    T_ASSIGN, T_ELLIPSIS, T_RANGE, T_DOT, T_SEMI, T_COMMA, T_LBRACE, T_RBRACE, T_BAR,
    T_LBRACKET, T_RBRACKET, T_LT, T_LPAREN, T_RPAREN,
    T_NUMBER, T_STRING, T_UPPER, T_LOWER, T_BTEXT, T_ACTION,
    // Bracketed directives: "$" value, "<<" length, "[[" and a letter.
    T_DIR_VALUE, T_DIR_LENGTH,
    T_DIR_O, T_DIR_P, T_DIR_a, T_DIR_b, T_DIR_i, T_DIR_o, T_DIR_p, T_DIR_q, T_DIR_r, T_DIR_s, T_DIR_x,
    // Keywords, in the order of the table.
    T_ABSENT, T_ANY, T_APPLICATION, T_BEGIN, T_BIT, T_BITSTRING, T_BOOLEAN, T_BY, T_CHOICE,
    T_COMPONENT, T_COMPONENTS, T_COMPONENTSOF, T_DECODER, T_DEFAULT, T_DEFINED, T_DEFINITIONS,
    T_ENCODER, T_ENCRYPTED, T_END_KW, T_ENUMERATED, T_EXPLICIT, T_EXPORTS, T_FALSE, T_FROM,
    T_IDENTIFIER, T_IMPLICIT, T_IMPORTS, T_INCLUDE, T_INTEGER, T_MIN, T_MAX, T_NULL, T_OBJECT,
    T_OCTET, T_OCTETSTRING, T_OF, T_OPTIONAL, T_PREFIXES, T_PRESENT, T_PRINTER, T_PRIVATE, T_REAL,
    T_SECTIONS, T_SEQUENCE, T_SEQUENCEOF, T_SET, T_SETOF, T_SIZE, T_STRING_KW, T_TAGS, T_TRUE,
    T_UNIVERSAL, T_WITH, T_PLUS_INFINITY, T_MINUS_INFINITY, T_OBJECT_TYPE, T_SYNTAX, T_ACCESS,
    T_STATUS, T_DESCRIPTION, T_REFERENCE, T_INDEX, T_DEFVAL, T_TRAP_TYPE, T_ENTERPRISE, T_VARIABLES,
    T_ERROR, // a scanner error was reported; the compile is cancelled
};

constexpr int kKeywordCount = 66;
constexpr size_t kBlockBytes = 20000;
constexpr size_t kTextStep = 512;

class Scanner {
public:
    explicit Scanner(Messages* messages) : messages_(messages) {}
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The file to read from its start; the line counter back to 1.
    void setFile(const std::string& path);
    // Clears push-back, token text and start-of-line state.
    void reset();

    Token next();

    // The current token.
    const std::string& text() const { return text_; }
    // A number token's value (32 bits, as the compiler uses it) and whether
    // its digits needed more than 32 bits.
    uint32_t number() const { return number_; }
    bool numberTooLarge() const { return tooLarge_; }
    uint32_t actionLine() const { return actionLine_; }

    uint32_t line() const { return line_; }
    // Set while an IMPORTS or EXPORTS list is read: the macro names are
    // then plain identifiers.
    bool keywordFlag() const { return keywordFlag_; }

    // The next character, or kEnd.
    static constexpr int kEnd = -1;
    int readChar();

    // Called at every newline (the progress display).
    void setLineHook(void (*hook)(void*), void* data) {
        lineHook_ = hook;
        lineData_ = data;
    }

private:
    int get();
    void unget(int c);
    bool appendText(char c);
    Token scanWord(int first);
    uint64_t scanDigits(int first);
    Token scanQuoted();
    Token scanDirective(int first);
    Token collect(const char* endMark, Token kind, const char* eofMessage, bool newlineIsError);
    Token error(const char* fmt, const std::string& arg);

    Messages* messages_;
    std::string path_;
    long offset_ = 0;
    char* block_ = nullptr;
    size_t blockLen_ = 0;
    size_t blockPos_ = 0;
    bool endFlag_ = false;

    uint32_t line_ = 1;
    int pushback_ = 0; // 0: none, else the character + 1 (kEnd gives 0 too, handled apart)
    bool pushedEnd_ = false;
    int previous_ = '\n';
    bool keywordFlag_ = false;

    std::string text_;
    uint32_t number_ = 0;
    bool tooLarge_ = false;
    uint32_t actionLine_ = 0;

    void (*lineHook_)(void*) = nullptr;
    void* lineData_ = nullptr;
};

const char* tokenName(Token t);

} // namespace mibforge
