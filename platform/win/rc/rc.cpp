// The resource compiler: a lexer with a small preprocessor, a parser per
// statement, and encoders that write each resource in its compiled form.
#include "rc.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "internal/resource_format.h"
#include "winkeys.h"
#include "winstyles.h"

namespace hubrc {

namespace {

namespace fmt = hubwin::resfmt;

// ---- Constants the scripts may name ---------------------------------------

#define HUBRC_CONST(name) {#name, static_cast<long>(name)}
// Keyed by the exact spelling, so lookups are case-sensitive; the # operator keeps the name as
// written even where it is itself a macro. Scripts' own #defines are looked up before this table
// and so override it. IDC_STATIC is -1, which a 16-bit id field stores as 0xFFFF.
const std::map<std::string, long> kConstants = {
    HUBRC_CONST(WS_OVERLAPPED), HUBRC_CONST(WS_POPUP), HUBRC_CONST(WS_CHILD),
    HUBRC_CONST(WS_MINIMIZE), HUBRC_CONST(WS_VISIBLE), HUBRC_CONST(WS_DISABLED),
    HUBRC_CONST(WS_CLIPSIBLINGS), HUBRC_CONST(WS_CLIPCHILDREN), HUBRC_CONST(WS_MAXIMIZE),
    HUBRC_CONST(WS_CAPTION), HUBRC_CONST(WS_BORDER), HUBRC_CONST(WS_DLGFRAME),
    HUBRC_CONST(WS_VSCROLL), HUBRC_CONST(WS_HSCROLL), HUBRC_CONST(WS_SYSMENU),
    HUBRC_CONST(WS_THICKFRAME), HUBRC_CONST(WS_GROUP), HUBRC_CONST(WS_TABSTOP),
    HUBRC_CONST(WS_MINIMIZEBOX), HUBRC_CONST(WS_MAXIMIZEBOX), HUBRC_CONST(WS_OVERLAPPEDWINDOW),
    HUBRC_CONST(WS_POPUPWINDOW), HUBRC_CONST(WS_CHILDWINDOW), HUBRC_CONST(WS_EX_DLGMODALFRAME),
    HUBRC_CONST(WS_EX_NOPARENTNOTIFY), HUBRC_CONST(WS_EX_TOPMOST), HUBRC_CONST(WS_EX_TRANSPARENT),
    HUBRC_CONST(DS_ABSALIGN), HUBRC_CONST(DS_SYSMODAL), HUBRC_CONST(DS_LOCALEDIT),
    HUBRC_CONST(DS_SETFONT), HUBRC_CONST(DS_MODALFRAME), HUBRC_CONST(DS_NOIDLEMSG),
    HUBRC_CONST(BS_PUSHBUTTON), HUBRC_CONST(BS_DEFPUSHBUTTON), HUBRC_CONST(BS_CHECKBOX),
    HUBRC_CONST(BS_AUTOCHECKBOX), HUBRC_CONST(BS_RADIOBUTTON), HUBRC_CONST(BS_3STATE),
    HUBRC_CONST(BS_AUTO3STATE), HUBRC_CONST(BS_GROUPBOX), HUBRC_CONST(BS_USERBUTTON),
    HUBRC_CONST(BS_AUTORADIOBUTTON), HUBRC_CONST(BS_OWNERDRAW), HUBRC_CONST(BS_LEFTTEXT),
    HUBRC_CONST(ES_LEFT), HUBRC_CONST(ES_CENTER), HUBRC_CONST(ES_RIGHT), HUBRC_CONST(ES_MULTILINE),
    HUBRC_CONST(ES_UPPERCASE), HUBRC_CONST(ES_LOWERCASE), HUBRC_CONST(ES_PASSWORD),
    HUBRC_CONST(ES_AUTOVSCROLL), HUBRC_CONST(ES_AUTOHSCROLL), HUBRC_CONST(ES_NOHIDESEL),
    HUBRC_CONST(ES_OEMCONVERT), HUBRC_CONST(ES_READONLY), HUBRC_CONST(ES_WANTRETURN),
    HUBRC_CONST(SS_LEFT), HUBRC_CONST(SS_CENTER), HUBRC_CONST(SS_RIGHT), HUBRC_CONST(SS_ICON),
    HUBRC_CONST(SS_BLACKRECT), HUBRC_CONST(SS_GRAYRECT), HUBRC_CONST(SS_WHITERECT),
    HUBRC_CONST(SS_BLACKFRAME), HUBRC_CONST(SS_GRAYFRAME), HUBRC_CONST(SS_WHITEFRAME),
    HUBRC_CONST(SS_SIMPLE), HUBRC_CONST(SS_LEFTNOWORDWRAP), HUBRC_CONST(SS_NOPREFIX),
    HUBRC_CONST(LBS_NOTIFY), HUBRC_CONST(LBS_SORT), HUBRC_CONST(LBS_NOREDRAW),
    HUBRC_CONST(LBS_MULTIPLESEL), HUBRC_CONST(LBS_OWNERDRAWFIXED), HUBRC_CONST(LBS_OWNERDRAWVARIABLE),
    HUBRC_CONST(LBS_HASSTRINGS), HUBRC_CONST(LBS_USETABSTOPS), HUBRC_CONST(LBS_NOINTEGRALHEIGHT),
    HUBRC_CONST(LBS_MULTICOLUMN), HUBRC_CONST(LBS_WANTKEYBOARDINPUT), HUBRC_CONST(LBS_EXTENDEDSEL),
    HUBRC_CONST(LBS_DISABLENOSCROLL), HUBRC_CONST(LBS_STANDARD),
    HUBRC_CONST(CBS_SIMPLE), HUBRC_CONST(CBS_DROPDOWN), HUBRC_CONST(CBS_DROPDOWNLIST),
    HUBRC_CONST(CBS_OWNERDRAWFIXED), HUBRC_CONST(CBS_OWNERDRAWVARIABLE), HUBRC_CONST(CBS_AUTOHSCROLL),
    HUBRC_CONST(CBS_OEMCONVERT), HUBRC_CONST(CBS_SORT), HUBRC_CONST(CBS_HASSTRINGS),
    HUBRC_CONST(CBS_NOINTEGRALHEIGHT), HUBRC_CONST(CBS_DISABLENOSCROLL),
    HUBRC_CONST(SBS_HORZ), HUBRC_CONST(SBS_VERT), HUBRC_CONST(SBS_TOPALIGN), HUBRC_CONST(SBS_LEFTALIGN),
    HUBRC_CONST(SBS_BOTTOMALIGN), HUBRC_CONST(SBS_RIGHTALIGN), HUBRC_CONST(SBS_SIZEBOX),
    HUBRC_CONST(VK_BACK), HUBRC_CONST(VK_TAB), HUBRC_CONST(VK_RETURN), HUBRC_CONST(VK_ESCAPE),
    HUBRC_CONST(VK_SPACE), HUBRC_CONST(VK_PRIOR), HUBRC_CONST(VK_NEXT), HUBRC_CONST(VK_END),
    HUBRC_CONST(VK_HOME), HUBRC_CONST(VK_LEFT), HUBRC_CONST(VK_UP), HUBRC_CONST(VK_RIGHT),
    HUBRC_CONST(VK_DOWN), HUBRC_CONST(VK_INSERT), HUBRC_CONST(VK_DELETE), HUBRC_CONST(VK_HELP),
    HUBRC_CONST(VK_F1), HUBRC_CONST(VK_F2), HUBRC_CONST(VK_F3), HUBRC_CONST(VK_F4),
    HUBRC_CONST(VK_F5), HUBRC_CONST(VK_F6), HUBRC_CONST(VK_F7), HUBRC_CONST(VK_F8),
    HUBRC_CONST(VK_F9), HUBRC_CONST(VK_F10), HUBRC_CONST(VK_F11), HUBRC_CONST(VK_F12),
    HUBRC_CONST(VK_ADD), HUBRC_CONST(VK_SUBTRACT), HUBRC_CONST(VK_MULTIPLY), HUBRC_CONST(VK_DIVIDE),
    {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6},
    {"IDNO", 7}, {"IDC_STATIC", -1},
};
#undef HUBRC_CONST

// Options that may follow a resource's type and that mean nothing here.
const char* const kMemoryOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PRELOAD",
                                      "LOADONCALL", "PURE", "IMPURE", "SHARED", "NONSHARED"};

// ---- Lexer -----------------------------------------------------------------

enum class Tok { End, Ident, Number, String, Punct };

// A default token is of kind End, which is also what the lexer answers after an error; loops that
// stop at End therefore stop on failure too. File and line are where the token starts, for
// messages.
struct Token {
    Tok kind = Tok::End;
    std::string text;   // identifier, string bytes or punctuation
    long value = 0;     // number
    // Set by an L suffix; inline resource data uses it to choose a 4-byte value over a 2-byte one.
    bool isLong = false;
    std::string file;
    int line = 0;
};

// One level of the lexer's input: an opened file, or the text of a #define or #if being evaluated.
// It keeps its own position and line, so reading resumes in the right place once an included file
// above it is used up.
struct Source {
    std::string file;
    std::string text;
    size_t pos = 0;
    int line = 1;
    bool directivesOnly = false;  // a C header: only its #defines count
    // True until something other than blanks and comments is met on the line; a # counts as a
    // directive only while it holds.
    bool atLineStart = true;
};

// Turns a stack of sources into one stream of tokens, carrying out directives as it meets them, so
// the parser sees just the tokens of the branches taken. Reading is lazy with one token of
// lookahead, so a #define takes effect once the reading has passed it. After an error the stream
// answers End.
class Lexer {
public:
    Lexer(std::vector<std::string> includeDirs, Result& result)
        : includeDirs_(std::move(includeDirs)), result_(result) {}

    // Reads the whole file and puts it on top of the stack, so its tokens come before the rest of
    // the file that includes it. A failure is only answered, not recorded as an error, because an
    // include tries several folders. Only files that did open become dependencies.
    bool open(const std::string& path, bool directivesOnly) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::stringstream ss;
        ss << in.rdbuf();
        auto s = std::make_unique<Source>();
        s->file = path;
        s->text = ss.str();
        s->directivesOnly = directivesOnly;
        sources_.push_back(std::move(s));
        result_.dependencies.push_back(path);
        return true;
    }

    // The text takes the file and line of the place that uses it, so messages point into the
    // script. Clearing atLineStart keeps a # in the text from being taken for a directive.
    void openText(const std::string& file, int line, const std::string& text) {
        auto s = std::make_unique<Source>();
        s->file = file;
        s->line = line;
        s->text = text;
        s->atLineStart = false;
        sources_.push_back(std::move(s));
    }

    // The reference is to the lexer's single lookahead slot. It keeps its content through next(),
    // but the following peek() overwrites it, so a caller that needs a token later, for an error
    // message say, must copy it.
    const Token& peek() {
        if (!havePeek_) {
            peeked_ = read();
            havePeek_ = true;
        }
        return peeked_;
    }
    Token next() {
        Token t = peek();
        havePeek_ = false;
        return t;
    }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // The first error wins and later ones are dropped. The parser can thus complain about the End
    // token that follows a lexical error without hiding the real cause.
    void fail(const std::string& file, int line, const std::string& msg) {
        if (error_.empty()) error_ = file + ":" + std::to_string(line) + ": " + msg;
    }
    // The live map, not a copy: a holder of the reference sees #defines that are read later.
    const std::map<std::string, std::string>& defines() const { return defines_; }
    // The folder of the source on top of the stack, which is the file being read at this moment; a
    // path without a slash gives the current directory.
    std::string currentDir() const {
        if (sources_.empty()) return ".";
        const std::string& f = sources_.back()->file;
        size_t slash = f.find_last_of('/');
        return slash == std::string::npos ? "." : f.substr(0, slash);
    }
    std::string lastFile() const { return lastFile_; }

private:
    // Loops over blanks, comments, directives and skipped text until a real token starts or the
    // input ends. A source that is used up is popped and the loop goes on in the one below it.
    Token read() {
        for (;;) {
            if (failed()) return Token{};
            if (sources_.empty()) {
                Token end;
                end.file = lastFile_;
                end.line = lastLine_;
                return end;
            }
            Source& s = *sources_.back();
            if (s.pos >= s.text.size()) {
                // A conditional must be closed in the file that opened it. The stored pointer is
                // compared by identity, so an #if still open in the including file doesn't stop an
                // included file from ending normally.
                if (!conditions_.empty() && conditions_.back().file == &s) {
                    fail(s.file, s.line, "#if without #endif");
                    return Token{};
                }
                // The name and line are copied before the pop, since popping destroys the source
                // that s refers to. They give the End token, and errors found at the end of the
                // input, a place to name.
                lastFile_ = s.file;
                lastLine_ = s.line;
                sources_.pop_back();
                continue;
            }
            char c = s.text[s.pos];
            if (c == '\n') {
                ++s.line;
                ++s.pos;
                s.atLineStart = true;
                continue;
            }
            if (isspace(static_cast<unsigned char>(c))) {
                ++s.pos;
                continue;
            }
            if (c == '/' && s.pos + 1 < s.text.size() && s.text[s.pos + 1] == '/') {
                while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
                continue;
            }
            if (c == '/' && s.pos + 1 < s.text.size() && s.text[s.pos + 1] == '*') {
                size_t end = s.text.find("*/", s.pos + 2);
                if (end == std::string::npos) {
                    fail(s.file, s.line, "comment without an end");
                    return Token{};
                }
                // Newlines inside the comment are counted here because the jump past its end
                // bypasses the branch that counts them.
                for (size_t i = s.pos; i < end; ++i)
                    if (s.text[i] == '\n') ++s.line;
                s.pos = end + 2;
                continue;
            }
            // Directives are handled even while skipping; otherwise the #else or #endif that ends
            // the skipped part would go unseen.
            if (c == '#' && s.atLineStart) {
                directive(s);
                continue;
            }
            s.atLineStart = false;
            // Skipped branches and the C code of headers are dropped to the end of the line
            // without being split into tokens, so text that is no valid script there, such as an
            // unmatched quote, raises no error.
            if (skipping() || s.directivesOnly) {
                while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
                continue;
            }
            return token(s);
        }
    }

    // Called with the position on a character that is neither blank nor the start of a comment.
    // The character picks the form: a word, a number, a string, or else a one-character
    // punctuation token, so operators of two characters arrive as two tokens.
    Token token(Source& s) {
        Token t;
        t.file = s.file;
        t.line = s.line;
        char c = s.text[s.pos];
        if (isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t b = s.pos;
            while (s.pos < s.text.size() &&
                   (isalnum(static_cast<unsigned char>(s.text[s.pos])) || s.text[s.pos] == '_'))
                ++s.pos;
            t.kind = Tok::Ident;
            t.text = s.text.substr(b, s.pos - b);
            return t;
        }
        if (isdigit(static_cast<unsigned char>(c))) {
            size_t b = s.pos;
            int base = 10;
            // Only the 0x prefix changes the base. A leading zero doesn't mean octal, so 010 is
            // ten.
            if (c == '0' && s.pos + 1 < s.text.size() && (s.text[s.pos + 1] == 'x' || s.text[s.pos + 1] == 'X')) {
                base = 16;
                s.pos += 2;
                b = s.pos;
            }
            unsigned long v = 0;
            bool any = false;
            while (s.pos < s.text.size()) {
                char d = static_cast<char>(tolower(static_cast<unsigned char>(s.text[s.pos])));
                int digit = isdigit(static_cast<unsigned char>(d)) ? d - '0'
                            : (base == 16 && d >= 'a' && d <= 'f') ? d - 'a' + 10
                                                                   : -1;
                if (digit < 0) break;
                v = v * base + static_cast<unsigned long>(digit);
                // Tested after each digit, so the value is stopped as soon as it passes 32 bits:
                // 0xFFFFFFFF is accepted, and 0x100000000 fails at its ninth digit.
                if (v > 0xFFFFFFFFul) {
                    fail(s.file, s.line, "number too large");
                    return Token{};
                }
                any = true;
                ++s.pos;
            }
            // Decimal numbers start with a digit by the test above, so only a bare 0x can get here
            // without one.
            if (!any && base == 16) {
                fail(s.file, s.line, "hexadecimal number without digits");
                return Token{};
            }
            (void)b;
            // U and L may follow in any number and order; U is read and ignored, L is remembered
            // for the width of inline data.
            while (s.pos < s.text.size() && strchr("lLuU", s.text[s.pos])) {
                if (s.text[s.pos] == 'l' || s.text[s.pos] == 'L') t.isLong = true;
                ++s.pos;
            }
            t.kind = Tok::Number;
            t.value = static_cast<long>(v);
            return t;
        }
        if (c == '"') return stringToken(s, t);
        t.kind = Tok::Punct;
        t.text = std::string(1, c);
        ++s.pos;
        return t;
    }

    // The token comes in with its file and line already set by token(); only kind and text are
    // filled in here. The text is bytes, not a C string, so an escape may put a NUL in the middle.
    Token stringToken(Source& s, Token t) {
        ++s.pos;
        std::string out;
        for (;;) {
            // A string can't run over the end of its line, so a forgotten quote is reported on its
            // own line rather than swallowing the statements after it.
            if (s.pos >= s.text.size() || s.text[s.pos] == '\n') {
                fail(s.file, s.line, "string without its closing quote");
                return Token{};
            }
            char c = s.text[s.pos++];
            if (c == '"') {
                // A doubled quote stands for one quote and the string goes on: "a""b" gives a"b.
                // Two adjacent strings therefore need a blank between them to stay apart.
                if (s.pos < s.text.size() && s.text[s.pos] == '"') {  // "" is a quote
                    out.push_back('"');
                    ++s.pos;
                    continue;
                }
                break;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (s.pos >= s.text.size()) break;
            char e = s.text[s.pos++];
            switch (e) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'a': out.push_back('\a'); break;
            case '\\': out.push_back('\\'); break;
            case '"': out.push_back('"'); break;
            case '\'': out.push_back('\''); break;
            // At most two hexadecimal digits are taken, unlike in C, where the escape runs on.
            // \x41B is the byte 0x41 followed by the letter B.
            case 'x': {
                int v = 0, n = 0;
                while (n < 2 && s.pos < s.text.size() && isxdigit(static_cast<unsigned char>(s.text[s.pos]))) {
                    char d = static_cast<char>(tolower(static_cast<unsigned char>(s.text[s.pos++])));
                    v = v * 16 + (isdigit(static_cast<unsigned char>(d)) ? d - '0' : d - 'a' + 10);
                    ++n;
                }
                if (!n) {
                    fail(s.file, s.line, "\\x without hexadecimal digits");
                    return Token{};
                }
                out.push_back(static_cast<char>(v));
                break;
            }
            default:
                // An octal escape takes up to three digits, the first already read: \101 is 1*64 +
                // 0*8 + 1 = 65, the letter A. Other unknown escapes are errors instead of being
                // passed through.
                if (e >= '0' && e <= '7') {
                    int v = e - '0', n = 1;
                    while (n < 3 && s.pos < s.text.size() && s.text[s.pos] >= '0' && s.text[s.pos] <= '7') {
                        v = v * 8 + (s.text[s.pos++] - '0');
                        ++n;
                    }
                    out.push_back(static_cast<char>(v));
                } else {
                    fail(s.file, s.line, std::string("unknown escape \\") + e);
                    return Token{};
                }
            }
        }
        t.kind = Tok::String;
        t.text = out;
        return t;
    }

    // One open #if, #ifdef or #ifndef. parentActive records whether the surrounding text was being
    // read when it opened; without it, the #else of a conditional nested in a skipped branch would
    // switch reading back on.
    struct Condition {
        bool active;       // this branch is taken
        bool parentActive;
        bool taken;        // some branch was taken
        const Source* file;
    };

    bool skipping() const { return !conditions_.empty() && !conditions_.back().active; }

    // Handles the line whose # is at the current position. The logical line is cut out of the
    // source first and then split into the directive's word and the rest, so the handlers work on
    // plain text, not on tokens.
    void directive(Source& s) {
        size_t end = s.text.find('\n', s.pos);
        if (end == std::string::npos) end = s.text.size();
        std::string line = s.text.substr(s.pos + 1, end - s.pos - 1);
        // A directive continued with a backslash takes the next line too.
        while (!line.empty() && (line.back() == '\\' || line.back() == '\r')) {
            // A carriage return is dropped and the loop looks again, so a backslash before a CR LF
            // ending still continues the line.
            bool cont = line.back() == '\\';
            line.pop_back();
            if (!cont) continue;
            size_t e2 = s.text.find('\n', end + 1);
            if (e2 == std::string::npos) e2 = s.text.size();
            line += s.text.substr(end + 1, e2 - end - 1);
            ++s.line;
            end = e2;
        }
        // The position stays on the newline, not after it, so read() counts that line and sets
        // atLineStart again. Lines joined by a backslash were already counted in the loop.
        s.pos = end;
        std::istringstream in(line);
        std::string word;
        in >> word;
        std::string rest;
        std::getline(in, rest);
        rest = trim(stripComment(rest));
        if (word == "ifdef" || word == "ifndef") {
            // Inside a skipped part the parent is inactive and the new conditional can't become
            // active. It is pushed all the same, so that its #endif pops this one and not the
            // outer one.
            bool parent = !skipping();
            bool defined = defines_.count(firstWord(rest)) > 0;
            bool active = parent && (word == "ifdef" ? defined : !defined);
            conditions_.push_back({active, parent, active, &s});
        } else if (word == "if") {
            bool parent = !skipping();
            bool active = parent && evaluateCondition(rest, s);
            conditions_.push_back({active, parent, active, &s});
        } else if (word == "elif") {
            if (conditions_.empty()) return fail(s.file, s.line, "#elif without #if");
            Condition& c = conditions_.back();
            // The condition is evaluated last and only when it can matter, since evaluating may
            // raise an error: after a branch was taken, a later #elif may use names that can't be
            // evaluated.
            c.active = c.parentActive && !c.taken && evaluateCondition(rest, s);
            c.taken = c.taken || c.active;
        } else if (word == "else") {
            if (conditions_.empty()) return fail(s.file, s.line, "#else without #if");
            Condition& c = conditions_.back();
            c.active = c.parentActive && !c.taken;
            // Marking the conditional as taken keeps a later #elif in it from becoming active.
            c.taken = true;
        } else if (word == "endif") {
            if (conditions_.empty()) return fail(s.file, s.line, "#endif without #if");
            conditions_.pop_back();
        } else if (skipping()) {
            // The conditional directives above must run even in skipped text to keep the nesting
            // right; the ones below take effect only in text that is read.
            return;
        } else if (word == "define") {
            std::string name = firstWord(rest);
            if (name.empty()) return fail(s.file, s.line, "#define without a name");
            // The text is stored unevaluated and worked out at each use, so it may name things
            // defined later. For #define F(a) 1 the name is F and the text "(a) 1", which matters
            // only if something uses F.
            defines_[name] = trim(rest.substr(name.size()));
        } else if (word == "undef") {
            defines_.erase(firstWord(rest));
        } else if (word == "include") {
            include(rest, s);
        } else if (word == "error") {
            fail(s.file, s.line, "#error " + rest);
        }
        // #pragma and anything else: nothing to do.
    }

    // Looks in the folder of the including file first, then in the -I folders in their order; the
    // first file that opens is used. The quoted and the angle form search alike.
    void include(const std::string& rest, Source& s) {
        if (rest.size() < 2 || !((rest[0] == '"' && rest.back() == '"') || (rest[0] == '<' && rest.back() == '>')))
            return fail(s.file, s.line, "#include needs a \"file\"");
        std::string name = rest.substr(1, rest.size() - 2);
        std::vector<std::string> dirs{currentDir()};
        dirs.insert(dirs.end(), includeDirs_.begin(), includeDirs_.end());
        // A name ending in .h or .hpp is read for its directives only; other names are read as
        // script text with statements of their own.
        bool header = name.size() > 2 && (name.substr(name.size() - 2) == ".h" ||
                                          (name.size() > 4 && name.substr(name.size() - 4) == ".hpp"));
        // Bounds the recursion: a script that includes itself stops with an error instead of
        // filling memory.
        if (sources_.size() > 32) return fail(s.file, s.line, "#include nested too deep");
        int line = s.line;
        std::string file = s.file;
        for (const std::string& d : dirs) {
            // An absolute name ignores the folder, so every turn of the loop tries the same path.
            std::string path = name[0] == '/' ? name : d + "/" + name;
            // The mode is inherited: whatever a header includes also yields only directives,
            // whatever its extension.
            if (open(path, header || s.directivesOnly)) return;
        }
        fail(file, line, "cannot open included file \"" + name + "\"");
    }

    bool evaluateCondition(const std::string& expr, Source& s);

    static std::string stripComment(const std::string& s) {
        size_t c = s.find("//");
        std::string out = c == std::string::npos ? s : s.substr(0, c);
        size_t b = out.find("/*");
        if (b != std::string::npos) {
            size_t e = out.find("*/", b);
            out = out.substr(0, b) + (e == std::string::npos ? "" : out.substr(e + 2));
        }
        return out;
    }
    static std::string trim(const std::string& s) {
        size_t a = s.find_first_not_of(" \t\r");
        if (a == std::string::npos) return "";
        size_t b = s.find_last_not_of(" \t\r");
        return s.substr(a, b - a + 1);
    }
    // The leading run of letters, digits and underscores, possibly empty. For "defined" tests and
    // #define it leaves out anything that follows the name, such as a parameter list.
    static std::string firstWord(const std::string& s) {
        size_t i = 0;
        while (i < s.size() && (isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
        return s.substr(0, i);
    }

    std::vector<std::string> includeDirs_;
    Result& result_;
    std::vector<std::unique_ptr<Source>> sources_;
    std::vector<Condition> conditions_;
    std::map<std::string, std::string> defines_;
    Token peeked_;
    bool havePeek_ = false;
    std::string error_;
    std::string lastFile_;
    int lastLine_ = 0;
};

// ---- Expressions -------------------------------------------------------------

// Evaluates number expressions over a token stream: | + - ~ NOT ( ),
// numbers, #defined names and the system's constants.
class Expr {
public:
    // Works directly on the given lexer and consumes just the expression's own tokens, leaving the
    // following comma or word in the lookahead for the caller.
    Expr(Lexer& lex, const std::map<std::string, std::string>& defines) : lex_(lex), defines_(defines) {}

    // `base` starts the value (the default style a NOT takes bits from).
    bool parse(long base, long* out, bool* isLong) {
        long value = base;
        bool first = true;
        bool longSeen = false;
        for (;;) {
            const Token& t = lex_.peek();
            if (t.kind == Tok::Ident && t.text == "NOT") {
                lex_.next();
                long v;
                if (!term(&v, &longSeen)) return false;
                // NOT removes bits from the value gathered so far. With a base of WS_CHILD |
                // WS_VISIBLE, 0x50000000, the text NOT WS_VISIBLE leaves 0x40000000, a hidden
                // control.
                value &= ~v;
            } else if (first) {
                long v;
                if (!term(&v, &longSeen)) return false;
                // The first term is added to the base, not put in its place: BS_CHECKBOX, 2, on a
                // base of 0x50000000 gives 0x50000002. Most callers pass a base of 0, which leaves
                // the plain value.
                value = base | v;
            }
            first = false;
            const Token& op = lex_.peek();
            if (op.kind != Tok::Punct || (op.text != "|" && op.text != "+" && op.text != "-")) break;
            // The character must be copied before going on, because op refers to the lookahead
            // slot that the next peek overwrites.
            char o = op.text[0];
            lex_.next();
            if (lex_.peek().kind == Tok::Ident && lex_.peek().text == "NOT") {
                lex_.next();
                long v;
                if (!term(&v, &longSeen)) return false;
                value &= ~v;
                continue;
            }
            long v;
            if (!term(&v, &longSeen)) return false;
            // Strictly left to right, with no precedence among the operators: 1 | 1 + 1 is (1 | 1)
            // + 1 = 2, where C would give 3. Scripts need parentheses where the order matters.
            value = o == '|' ? (value | v) : o == '+' ? value + v : value - v;
        }
        *out = value;
        if (isLong) *isLong = longSeen;
        return true;
    }

private:
    // One operand: a number, a name, a parenthesised expression, or ~ or - before another operand.
    // Signs nest by recursion and bind to that operand only, so -1 + 3 is 2.
    bool term(long* out, bool* longSeen) {
        Token t = lex_.next();
        if (t.kind == Tok::Punct && t.text == "(") {
            // The inner expression starts from a base of 0, so a default style isn't mixed into
            // what the parentheses hold.
            if (!parse(0, out, longSeen)) return false;
            Token close = lex_.next();
            if (close.kind != Tok::Punct || close.text != ")") return fail(close, "expected )");
            return true;
        }
        if (t.kind == Tok::Punct && (t.text == "~" || t.text == "-")) {
            long v;
            if (!term(&v, longSeen)) return false;
            *out = t.text == "~" ? ~v : -v;
            return true;
        }
        if (t.kind == Tok::Number) {
            *out = t.value;
            if (t.isLong) *longSeen = true;
            return true;
        }
        if (t.kind == Tok::Ident) return name(t, out, longSeen, 0);
        return fail(t, "expected a number");
    }

    bool name(const Token& t, long* out, bool* longSeen, int depth) {
        // The script's #defines come before the built-in constants, and both are matched with
        // case, unlike the statement keywords.
        auto d = defines_.find(t.text);
        if (d != defines_.end()) {
            if (depth > 16) return fail(t, "#define of " + t.text + " refers to itself");
            return evaluateText(d->second, t, out, longSeen, depth + 1);
        }
        auto c = kConstants.find(t.text);
        if (c != kConstants.end()) {
            *out = c->second;
            return true;
        }
        return fail(t, "unknown name " + t.text);
    }

    bool evaluateText(const std::string& text, const Token& where, long* out, bool* longSeen, int depth);

    bool fail(const Token& t, const std::string& msg) {
        lex_.fail(t.file, t.line, msg);
        return false;
    }

    Lexer& lex_;
    const std::map<std::string, std::string>& defines_;
};

// A #define's text is evaluated by a lexer of its own over that text.
long evaluateDefineText(const std::string& text, const std::map<std::string, std::string>& defines,
                        const Token& where, Lexer& outer, bool* ok, bool* longSeen, int depth);

bool Expr::evaluateText(const std::string& text, const Token& where, long* out, bool* longSeen, int) {
    bool ok = true;
    *out = evaluateDefineText(text, defines_, where, lex_, &ok, longSeen, 0);
    return ok;
}

// Runs a separate lexer over the text, with no include folders and a throwaway result, so the
// outer lexer's position and lookahead aren't disturbed. Names in the text are still looked up in
// the caller's defines. On failure *ok becomes false and the error is recorded in the outer lexer;
// *ok is not set to true here, so callers start it as true.
long evaluateDefineText(const std::string& text, const std::map<std::string, std::string>& defines,
                        const Token& where, Lexer& outer, bool* ok, bool* longSeen, int) {
    Result scratch;
    Lexer inner({}, scratch);
    inner.openText(where.file, where.line, text);
    Expr e(inner, defines);
    long v = 0;
    bool l = false;
    // The whole text has to be used up: "1 2" parses as 1 with a number left over and is refused.
    if (!e.parse(0, &v, &l) || inner.peek().kind != Tok::End) {
        // The inner message already starts with the file and line, and the outer lexer adds them
        // itself, so the prefix is cut off first: "app.rc:12: unknown name FOO" becomes "unknown
        // name FOO".
        outer.fail(where.file, where.line,
                   inner.failed() ? inner.error().substr(inner.error().find(": ") + 2)
                                  : "#define of " + where.text + " is not a number");
        *ok = false;
        return 0;
    }
    if (l) *longSeen = true;
    return v;
}

// Reduces the condition to a number expression and evaluates it like a #define's text; anything
// but 0 is true. The operators are those of Expr, and a name that is neither defined nor a known
// constant is an error, not 0 as in C.
bool Lexer::evaluateCondition(const std::string& expr, Source& s) {
    // defined(X) and defined X become 1 or 0 first.
    std::string text = expr;
    // Must happen before evaluation, since Expr would replace the tested name by its value or fail
    // on an undefined one. With only A defined, "defined(A) | defined(B)" turns into 1 | 0. The
    // blanks around the digit keep it from joining its neighbours.
    for (size_t at; (at = text.find("defined")) != std::string::npos;) {
        size_t p = at + 7;
        while (p < text.size() && (text[p] == ' ' || text[p] == '(')) ++p;
        size_t b = p;
        while (p < text.size() && (isalnum(static_cast<unsigned char>(text[p])) || text[p] == '_')) ++p;
        std::string name = text.substr(b, p - b);
        while (p < text.size() && (text[p] == ' ' || text[p] == ')')) ++p;
        text = text.substr(0, at) + (defines_.count(name) ? " 1 " : " 0 ") + text.substr(p);
    }
    Token where;
    where.file = s.file;
    where.line = s.line;
    where.text = expr;
    bool ok = true, l = false;
    long v = evaluateDefineText(text, defines_, where, *this, &ok, &l, 0);
    return ok && v != 0;
}

// ---- Compiled form -----------------------------------------------------------

struct Id {
    // Tells which of the two other fields counts: a nonzero number, or a name in capitals.
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::string name;
};

// One compiled resource, waiting in script order until the whole script has parsed and writeBlob
// lays them all out.
struct Entry {
    Id type;
    Id name;
    // Written with each entry as it stands: memory options in the script are skipped, not turned
    // into flags.
    uint16_t flags = 0x30;
    std::vector<uint8_t> data;
};

// A growing buffer written low byte first whatever the machine's own order. Values are cut to the
// field's width, so negative ones come out in two's complement: -10 as a 16-bit field is F6 FF.
class Bytes {
public:
    std::vector<uint8_t> v;
    void u8(unsigned x) { v.push_back(static_cast<uint8_t>(x)); }
    void u16(unsigned x) {
        u8(x & 0xFF);
        u8((x >> 8) & 0xFF);
    }
    void u32(unsigned long x) {
        u16(x & 0xFFFF);
        u16((x >> 16) & 0xFFFF);
    }
    void str(const std::string& s) {
        v.insert(v.end(), s.begin(), s.end());
        u8(0);
    }
    // Without a terminator: for text whose length is known some other way, and for inline data,
    // where a script that wants a final NUL must write it.
    void raw(const std::string& s) { v.insert(v.end(), s.begin(), s.end()); }
};

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// ---- Parser ------------------------------------------------------------------

class Parser {
public:
    // Keeps references to both, so the lexer and the result must outlive the parser.
    Parser(Lexer& lex, Result& result) : lex_(lex), result_(result) {}

    // Statements report failure only through the lexer's error, which this loop checks. A
    // statement that gives up early must therefore have recorded an error, or parsing would go on
    // in the middle of it. The blob is made only when the whole script was accepted.
    bool run() {
        while (!lex_.failed() && lex_.peek().kind != Tok::End) statement();
        if (lex_.failed()) {
            result_.error = lex_.error();
            return false;
        }
        writeBlob();
        return true;
    }

private:
    // Keywords match in any case; w itself must be given in capitals.
    bool isWord(const Token& t, const char* w) { return t.kind == Tok::Ident && upper(t.text) == w; }
    bool isPunct(const Token& t, const char* p) { return t.kind == Tok::Punct && t.text == p; }

    // Always answers false, so a parsing function can report and give up in one return statement.
    // A default token has no file, and the last file that was finished is named instead.
    bool fail(const Token& t, const std::string& msg) {
        lex_.fail(t.file.empty() ? lex_.lastFile() : t.file, t.line, msg);
        return false;
    }

    bool expectComma() {
        Token t = lex_.next();
        if (!isPunct(t, ",")) return fail(t, "expected ,");
        return true;
    }
    void optionalComma() {
        if (isPunct(lex_.peek(), ",")) lex_.next();
    }
    bool begin() {
        Token t = lex_.next();
        if (isWord(t, "BEGIN") || isPunct(t, "{")) return true;
        return fail(t, "expected BEGIN");
    }
    // Also true at the end of the input, so a block without its END leaves the loop, and end()
    // then reports what is missing.
    bool atEnd() {
        const Token& t = lex_.peek();
        return isWord(t, "END") || isPunct(t, "}") || t.kind == Tok::End;
    }
    bool end() {
        Token t = lex_.next();
        if (isWord(t, "END") || isPunct(t, "}")) return true;
        return fail(t, "expected END");
    }
    // The base is the value the expression starts from; style fields pass their defaults here so
    // that a script can add to them or take bits away with NOT.
    bool number(long* out, long base = 0, bool* isLong = nullptr) {
        Expr e(lex_, lex_.defines());
        return e.parse(base, out, isLong);
    }
    bool string(std::string* out) {
        Token t = lex_.next();
        if (t.kind != Tok::String) return fail(t, "expected a \"string\"");
        *out = t.text;
        return true;
    }
    void skipMemoryOptions() {
        for (;;) {
            const Token& t = lex_.peek();
            bool option = false;
            for (const char* o : kMemoryOptions) option = option || isWord(t, o);
            if (!option) return;
            lex_.next();
        }
    }

    // A resource name or type: a number, a #defined number, or a word.
    bool id(const Token& t, Id* out) {
        if (t.kind == Tok::Number) {
            if (t.value <= 0 || t.value > 0xFFFF) return fail(t, "a resource number must be 1 to 65535");
            out->isOrdinal = true;
            out->ordinal = static_cast<uint16_t>(t.value);
            return true;
        }
        // A #defined word becomes a number, any other word a name: with #define IDR_MAIN 101,
        // IDR_MAIN is the ordinal 101, without it the name "IDR_MAIN". A word that is defined as
        // something else than a number is an error, not a name.
        if (t.kind == Tok::Ident && lex_.defines().count(t.text)) {
            bool ok = true, l = false;
            long v = evaluateDefineText(lex_.defines().at(t.text), lex_.defines(), t, lex_, &ok, &l, 0);
            if (!ok) return false;
            if (v <= 0 || v > 0xFFFF) return fail(t, "a resource number must be 1 to 65535");
            out->isOrdinal = true;
            out->ordinal = static_cast<uint16_t>(v);
            return true;
        }
        if (t.kind == Tok::Ident || t.kind == Tok::String) {
            if (t.text.empty()) return fail(t, "empty resource name");
            // Names are stored in capitals, so two spellings that differ only in case give the
            // same stored name.
            out->name = upper(t.text);
            return true;
        }
        return fail(t, "expected a resource name");
    }

    void add(Id type, Id name, std::vector<uint8_t> data) {
        Entry e;
        e.type = std::move(type);
        e.name = std::move(name);
        e.data = std::move(data);
        entries_.push_back(std::move(e));
    }
    static Id ordinal(uint16_t n) {
        Id i;
        i.isOrdinal = true;
        i.ordinal = n;
        return i;
    }

    // A statement is a name, a type and a body, except STRINGTABLE, which has no name and so is
    // tested first. Menus, dialogs and accelerators are encoded here, images are copied from
    // files, and any type that isn't a keyword is taken as custom data.
    void statement() {
        Token first = lex_.next();
        if (isWord(first, "STRINGTABLE")) {
            stringTable();
            return;
        }
        Id name;
        if (!id(first, &name)) return;
        Token type = lex_.next();
        std::string t = type.kind == Tok::Ident ? upper(type.text) : "";
        if (t == "MENU") return menu(name);
        if (t == "DIALOG") return dialog(name);
        if (t == "ACCELERATORS") return accelerators(name);
        // The numbers given to ordinal() in this class are the Windows RT_ values for each type,
        // as in RT_GROUP_ICON for 14; the loader finds resources by them, so they can't be chosen
        // freely.
        if (t == "ICON") return file(ordinal(14), name);
        if (t == "BITMAP") return file(ordinal(2), name);
        if (t == "CURSOR") return file(ordinal(12), name);
        if (t == "RCDATA") return data(ordinal(10), name);
        if (t == "STRINGTABLE" || t == "BEGIN" || t == "END") {
            fail(type, "unexpected " + type.text);
            return;
        }
        // A type may also be a number or a #defined name. Its body is then taken as raw data even
        // if the number equals that of a built-in type; only the keywords choose an encoder.
        Id custom;
        if (!id(type, &custom)) return;
        data(custom, name);
    }

    // Only collects the strings. Several tables in a script share one set of ids, and ids in the
    // same block of sixteen may come from different tables, so the blocks are built at the end.
    void stringTable() {
        skipMemoryOptions();
        if (!begin()) return;
        while (!lex_.failed() && !atEnd()) {
            // Copied before the id is parsed, so an error found after the text still points at the
            // line of the id.
            Token at = lex_.peek();
            long idValue;
            if (!number(&idValue)) return;
            if (idValue < 0 || idValue > 0xFFFF) {
                fail(at, "a string id must be 0 to 65535");
                return;
            }
            optionalComma();
            std::string text;
            if (!string(&text)) return;
            // The length is stored in one byte, so 255 bytes is the most a string can hold.
            if (text.size() > 255) {
                fail(at, "a string may hold at most 255 characters");
                return;
            }
            // emplace leaves an existing entry alone and says so, which catches a repeated id
            // across all the tables of the script.
            if (!strings_.emplace(static_cast<unsigned>(idValue), text).second) {
                fail(at, "string " + std::to_string(idValue) + " is defined twice");
                return;
            }
        }
        end();
    }

    // ---- menus
    void menu(const Id& name) {
        skipMemoryOptions();
        Bytes b;
        b.u16(0);
        b.u16(0);
        if (!begin()) return;
        if (!menuItems(b)) return;
        add(ordinal(4), name, b.v);
    }

    // Writes one level of a menu up to and including its END, and calls itself for each pop-up. An
    // item's flags are written before it is known whether another item follows, so their offsets
    // are kept and the last one is marked at the end.
    bool menuItems(Bytes& b) {
        std::vector<size_t> flagsAt;
        while (!lex_.failed() && !atEnd()) {
            Token t = lex_.next();
            if (isWord(t, "MENUITEM")) {
                if (isWord(lex_.peek(), "SEPARATOR")) {
                    lex_.next();
                    // Offsets, not pointers, because the buffer may move as it grows.
                    flagsAt.push_back(b.v.size());
                    b.u16(0);
                    b.u16(0);
                    b.u8(0);
                    continue;
                }
                std::string text;
                long cmd;
                if (!string(&text) || !expectComma() || !number(&cmd)) return false;
                uint16_t flags = 0;
                if (!menuOptions(&flags)) return false;
                flagsAt.push_back(b.v.size());
                b.u16(flags);
                b.u16(static_cast<unsigned>(cmd));
                b.str(text);
            } else if (isWord(t, "POPUP")) {
                std::string text;
                if (!string(&text)) return false;
                uint16_t flags = fmt::MF_POPUP;
                if (!menuOptions(&flags)) return false;
                flagsAt.push_back(b.v.size());
                b.u16(flags);
                b.str(text);
                // The pop-up's items follow straight after its text. The nested call has its own
                // list of offsets and marks the end of its own level, so the offsets of this level
                // aren't mixed with them.
                if (!begin() || !menuItems(b)) return false;
            } else {
                return fail(t, "expected MENUITEM or POPUP");
            }
        }
        if (!end()) return false;
        // A level without items has nothing to carry the end mark, and a reader would run on into
        // the bytes behind it.
        if (flagsAt.empty()) return fail(lex_.peek(), "a menu needs at least one item");
        // MF_END is 0x80 and the flags are stored low byte first, so changing the byte at the
        // offset is enough. A pop-up that comes last goes from 0x10 to 0x90.
        b.v[flagsAt.back()] |= fmt::MF_END;
        return true;
    }

    // Adds to the flags it is given, so a pop-up keeps its MF_POPUP. Commas between options may be
    // left out. A word that isn't an option is left unread; it normally starts the next item, and
    // if it is a misspelt option, menuItems reports it.
    bool menuOptions(uint16_t* flags) {
        while (isPunct(lex_.peek(), ",") || lex_.peek().kind == Tok::Ident) {
            if (isPunct(lex_.peek(), ",")) lex_.next();
            const Token& t = lex_.peek();
            if (isWord(t, "GRAYED")) *flags |= fmt::MF_GRAYED;
            else if (isWord(t, "INACTIVE")) *flags |= fmt::MF_DISABLED;
            else if (isWord(t, "CHECKED")) *flags |= fmt::MF_CHECKED;
            else if (isWord(t, "MENUBARBREAK")) *flags |= fmt::MF_MENUBARBREAK;
            else if (isWord(t, "MENUBREAK")) *flags |= fmt::MF_MENUBREAK;
            else if (isWord(t, "HELP")) *flags |= fmt::MF_HELP;
            else return true;
            lex_.next();
        }
        return true;
    }

    // ---- dialogs
    struct Control {
        std::string text;
        bool textIsOrdinal = false;
        long id = 0;
        uint8_t classByte = 0;
        std::string className;
        long style = 0;
        long x = 0, y = 0, cx = 0, cy = 0;
    };

    // Reads the header, its optional lines in any order, then all the controls, and only then
    // writes bytes, because the style and the number of controls come first in the template but
    // are known last.
    void dialog(const Id& name) {
        skipMemoryOptions();
        long x, y, cx, cy;
        if (!number(&x) || !expectComma() || !number(&y) || !expectComma() || !number(&cx) ||
            !expectComma() || !number(&cy))
            return;
        long style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        bool haveCaption = false;
        std::string caption, className, face;
        Id menuName;
        bool haveMenu = false;
        long points = 0;
        bool haveFont = false;
        for (;;) {
            const Token& t = lex_.peek();
            if (isWord(t, "STYLE")) {
                lex_.next();
                // STYLE replaces the default style entirely, since its expression starts from 0.
                if (!number(&style)) return;
            } else if (isWord(t, "CAPTION")) {
                lex_.next();
                if (!string(&caption)) return;
                haveCaption = true;
            } else if (isWord(t, "CLASS")) {
                lex_.next();
                if (!string(&className)) return;
            } else if (isWord(t, "FONT")) {
                lex_.next();
                if (!number(&points) || !expectComma() || !string(&face)) return;
                haveFont = true;
            } else if (isWord(t, "MENU")) {
                lex_.next();
                if (!id(lex_.next(), &menuName)) return;
                haveMenu = true;
            } else {
                break;
            }
        }
        // Added after all the header lines were read, so a caption and a font keep their style
        // bits whether STYLE stood before or after them.
        if (haveCaption) style |= WS_CAPTION;
        if (haveFont) style |= DS_SETFONT;
        if (!begin()) return;
        std::vector<Control> controls;
        while (!lex_.failed() && !atEnd()) {
            Control c;
            if (!control(&c)) return;
            controls.push_back(c);
        }
        if (!end()) return;
        // The count is a single byte in the template.
        if (controls.size() > 255) {
            fail(lex_.peek(), "a dialog holds at most 255 controls");
            return;
        }
        Bytes b;
        b.u32(static_cast<unsigned long>(style));
        b.u8(static_cast<unsigned>(controls.size()));
        for (long v : {x, y, cx, cy}) b.u16(static_cast<unsigned>(v));
        if (haveMenu && menuName.isOrdinal) {
            // 0xFF announces that a number follows instead of text; a menu given by name, or none,
            // is written as a plain string.
            b.u8(0xFF);
            b.u16(menuName.ordinal);
        } else {
            b.str(haveMenu ? menuName.name : "");
        }
        b.str(className);
        b.str(caption);
        if (haveFont) {
            b.u16(static_cast<unsigned>(points));
            b.str(face);
        }
        for (const Control& c : controls) {
            for (long v : {c.x, c.y, c.cx, c.cy}) b.u16(static_cast<unsigned>(v));
            b.u16(static_cast<unsigned>(c.id));
            b.u32(static_cast<unsigned long>(c.style));
            // The predefined class bytes are all 0x80 or above, so 0 can mean that the class is
            // given by name.
            if (c.classByte)
                b.u8(c.classByte);
            else
                b.str(c.className);
            if (c.textIsOrdinal) {
                b.u8(0xFF);
                // A numeric text was kept as decimal digits in the text field, so it is turned
                // back into a number here.
                b.u16(static_cast<unsigned>(strtol(c.text.c_str(), nullptr, 10)));
            } else {
                b.str(c.text);
            }
            b.u8(0);
        }
        add(ordinal(5), name, b.v);
    }

    // One row per keyword that has a class and a default style of its own. hasText tells whether
    // the statement starts with a text and a comma before the id, as LTEXT does and EDITTEXT
    // doesn't.
    struct ControlKind {
        const char* word;
        bool hasText;
        uint8_t classByte;
        long style;  // added to WS_CHILD | WS_VISIBLE
    };

    // Accepts three shapes: CONTROL, which names its class and style outright; ICON, whose size
    // may be left out; and the keywords of the table, which supply both. In each of them the style
    // builds on visible child, so a script has to write NOT WS_VISIBLE to hide a control.
    bool control(Control* c) {
        static const ControlKind kKinds[] = {
            {"LTEXT", true, fmt::kStaticClass, SS_LEFT | WS_GROUP},
            {"RTEXT", true, fmt::kStaticClass, SS_RIGHT | WS_GROUP},
            {"CTEXT", true, fmt::kStaticClass, SS_CENTER | WS_GROUP},
            {"PUSHBUTTON", true, fmt::kButtonClass, BS_PUSHBUTTON | WS_TABSTOP},
            {"DEFPUSHBUTTON", true, fmt::kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"CHECKBOX", true, fmt::kButtonClass, BS_CHECKBOX | WS_TABSTOP},
            {"AUTOCHECKBOX", true, fmt::kButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP},
            {"RADIOBUTTON", true, fmt::kButtonClass, BS_RADIOBUTTON},
            {"AUTORADIOBUTTON", true, fmt::kButtonClass, BS_AUTORADIOBUTTON},
            {"GROUPBOX", true, fmt::kButtonClass, BS_GROUPBOX},
            {"EDITTEXT", false, fmt::kEditClass, ES_LEFT | WS_BORDER | WS_TABSTOP},
            {"LISTBOX", false, fmt::kListBoxClass, LBS_NOTIFY | WS_BORDER},
            {"COMBOBOX", false, fmt::kComboBoxClass, CBS_SIMPLE | WS_TABSTOP},
            {"SCROLLBAR", false, fmt::kScrollBarClass, SBS_HORZ},
        };
        Token t = lex_.next();
        const long base = WS_CHILD | WS_VISIBLE;
        if (isWord(t, "CONTROL")) {
            Token text = lex_.next();
            if (text.kind == Tok::String) {
                c->text = text.text;
            } else if (text.kind == Tok::Number) {
                c->text = std::to_string(text.value);
                c->textIsOrdinal = true;
            } else {
                return fail(text, "expected the control's text");
            }
            if (!expectComma() || !number(&c->id) || !expectComma()) return false;
            Token cls = lex_.next();
            static const std::pair<const char*, uint8_t> kClasses[] = {
                {"BUTTON", fmt::kButtonClass},     {"EDIT", fmt::kEditClass},
                {"STATIC", fmt::kStaticClass},     {"LISTBOX", fmt::kListBoxClass},
                {"SCROLLBAR", fmt::kScrollBarClass}, {"COMBOBOX", fmt::kComboBoxClass}};
            std::string clsName = upper(cls.text);
            if (cls.kind != Tok::String && cls.kind != Tok::Ident) return fail(cls, "expected a class name");
            for (auto& k : kClasses)
                if (clsName == k.first) c->classByte = k.second;
            // A class that isn't predefined keeps the script's own spelling; capitals are used
            // only for the comparison.
            if (!c->classByte) c->className = cls.text;
            if (!expectComma() || !number(&c->style, base) || !expectComma()) return false;
            return position(c, true);
        }
        if (isWord(t, "ICON")) {
            if (!string(&c->text) || !expectComma() || !number(&c->id) || !expectComma() ||
                !number(&c->x) || !expectComma() || !number(&c->y))
                return false;
            c->classByte = fmt::kStaticClass;
            c->style = base | SS_ICON;
            // Without a size, width and height stay 0. A style can be given only after both of
            // them.
            if (isPunct(lex_.peek(), ",")) {
                lex_.next();
                if (!number(&c->cx) || !expectComma() || !number(&c->cy)) return false;
                if (isPunct(lex_.peek(), ",")) {
                    lex_.next();
                    if (!number(&c->style, c->style)) return false;
                }
            }
            return true;
        }
        for (const ControlKind& k : kKinds) {
            if (!isWord(t, k.word)) continue;
            if (k.hasText && (!string(&c->text) || !expectComma())) return false;
            if (!number(&c->id) || !expectComma()) return false;
            c->classByte = k.classByte;
            c->style = base | k.style;
            if (!position(c, false)) return false;
            if (isPunct(lex_.peek(), ",")) {
                lex_.next();
                // The optional style at the end starts from the keyword's defaults and adjusts
                // them: NOT WS_TABSTOP after a PUSHBUTTON takes out just that bit.
                if (!number(&c->style, c->style)) return false;
            }
            return true;
        }
        return fail(t, "unknown control " + t.text);
    }

    // Reads the four numbers that CONTROL and the table's keywords share. With exStyleAllowed
    // false a further comma is left unread, since there it introduces the style, which the caller
    // parses.
    bool position(Control* c, bool exStyleAllowed) {
        if (!number(&c->x) || !expectComma() || !number(&c->y) || !expectComma() ||
            !number(&c->cx) || !expectComma() || !number(&c->cy))
            return false;
        if (exStyleAllowed && isPunct(lex_.peek(), ",")) {
            lex_.next();
            // Parsed so that the statement is accepted, then dropped: the compiled item has no
            // field for an extended style.
            long ex;
            if (!number(&ex)) return false;
        }
        return true;
    }

    // ---- accelerators
    void accelerators(const Id& name) {
        skipMemoryOptions();
        if (!begin()) return;
        Bytes b;
        size_t lastFlags = 0;
        bool any = false;
        while (!lex_.failed() && !atEnd()) {
            Token ev = lex_.next();
            long key = 0;
            uint8_t flags = 0;
            bool control = false;
            if (ev.kind == Tok::String) {
                if (ev.text.size() == 2 && ev.text[0] == '^') {
                    // ^ and a letter become the control character: ^C is 'C' - 'A' + 1 = 3, and ^c
                    // gives the same.
                    key = toupper(static_cast<unsigned char>(ev.text[1])) - 'A' + 1;
                    control = true;
                } else if (ev.text.size() == 1) {
                    key = static_cast<unsigned char>(ev.text[0]);
                } else {
                    fail(ev, "an accelerator key is one character or ^ and a letter");
                    return;
                }
            } else if (ev.kind == Tok::Number) {
                key = ev.value;
            } else if (ev.kind == Tok::Ident) {
                bool ok = true, l = false;
                // As in expressions, a #define hides a built-in constant of the same name. A VK_
                // name doesn't imply VIRTKEY: VK_F5 without that option is stored as the character
                // code 0x74, the letter t.
                auto d = lex_.defines().find(ev.text);
                auto c = kConstants.find(ev.text);
                if (d != lex_.defines().end())
                    key = evaluateDefineText(d->second, lex_.defines(), ev, lex_, &ok, &l, 0);
                else if (c != kConstants.end())
                    key = c->second;
                else {
                    fail(ev, "unknown key " + ev.text);
                    return;
                }
                if (!ok) return;
            } else {
                fail(ev, "expected an accelerator key");
                return;
            }
            long cmd;
            if (!expectComma() || !number(&cmd)) return;
            // Each option needs its own comma. ASCII clears VIRTKEY, so of those two the later one
            // counts.
            while (isPunct(lex_.peek(), ",")) {
                lex_.next();
                Token o = lex_.next();
                std::string w = upper(o.text);
                if (w == "VIRTKEY") flags |= fmt::FVIRTKEY;
                else if (w == "ASCII") flags &= static_cast<uint8_t>(~fmt::FVIRTKEY);
                else if (w == "NOINVERT") flags |= fmt::FNOINVERT;
                else if (w == "ALT") flags |= fmt::FALT;
                else if (w == "SHIFT") flags |= fmt::FSHIFT;
                else if (w == "CONTROL") flags |= fmt::FCONTROL;
                else {
                    fail(o, "unknown accelerator option " + o.text);
                    return;
                }
            }
            // The ^ form is already a character code, so reading it as a virtual key would mean
            // another key.
            if (control && (flags & fmt::FVIRTKEY)) {
                fail(ev, "a ^ key cannot be VIRTKEY");
                return;
            }
            // A virtual key named by a letter is the capital letter's code.
            if ((flags & fmt::FVIRTKEY) && key >= 'a' && key <= 'z') key -= 'a' - 'A';
            // Remembered for each entry because only the last one gets the end mark; entries are 5
            // bytes long, so with two of them it ends up at 5.
            lastFlags = b.v.size();
            b.u8(flags);
            b.u16(static_cast<unsigned>(key));
            b.u16(static_cast<unsigned>(cmd));
            any = true;
        }
        if (!end()) return;
        // Offset 0 is also where a first entry begins, so an empty table needs a flag of its own;
        // without this check the line below would write into an empty buffer.
        if (!any) {
            fail(lex_.peek(), "an accelerator table needs at least one entry");
            return;
        }
        b.v[lastFlags] |= fmt::kLastAccelerator;
        add(ordinal(9), name, b.v);
    }

    // ---- files and raw data
    bool readFile(const Token& at, const std::string& name, std::vector<uint8_t>* out) {
        std::string path = name[0] == '/' ? name : lex_.currentDir() + "/" + name;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // The statement may sit in an included script; fall back to
            // the folder of the file that names it.
            std::string dir = at.file.substr(0, at.file.find_last_of('/'));
            path = name[0] == '/' ? name : dir + "/" + name;
            in.open(path, std::ios::binary);
        }
        if (!in) return fail(at, "cannot open \"" + name + "\"");
        out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Data files count as dependencies just as scripts do, so a changed image makes the build
        // compile the resources again.
        result_.dependencies.push_back(path);
        return true;
    }

    void file(Id type, const Id& name) {
        skipMemoryOptions();
        Token f = lex_.next();
        if (f.kind != Tok::String) {
            fail(f, "expected a \"file\"");
            return;
        }
        std::vector<uint8_t> bytes;
        if (!readFile(f, f.text, &bytes)) return;
        static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // Icons and cursors must begin with the eight-byte PNG signature, which catches a file in
        // another format during the build. Bitmaps are taken as they are.
        if (type.isOrdinal && (type.ordinal == 14 || type.ordinal == 12) &&
            (bytes.size() < 8 || memcmp(bytes.data(), kPng, 8) != 0)) {
            fail(f, "\"" + f.text + "\" is not a PNG file");
            return;
        }
        add(std::move(type), name, std::move(bytes));
    }

    void data(Id type, const Id& name) {
        skipMemoryOptions();
        // A string right after the type names a file whose bytes become the resource; inline data
        // has to be enclosed in BEGIN and END.
        if (lex_.peek().kind == Tok::String) {
            Token f = lex_.next();
            std::vector<uint8_t> bytes;
            if (!readFile(f, f.text, &bytes)) return;
            add(std::move(type), name, std::move(bytes));
            return;
        }
        if (!begin()) return;
        Bytes b;
        while (!lex_.failed() && !atEnd()) {
            // A copy, because the messages below still need it after the value has been read.
            Token t = lex_.peek();
            if (t.kind == Tok::String) {
                lex_.next();
                b.raw(t.text);
            } else {
                int width = 0;
                // A width word applies to the one value after it: BYTE 1, 2 writes one byte and
                // then a 2-byte word. Without a width word, 258 is stored as 02 01 and 258L as 02
                // 01 00 00.
                if (isWord(t, "BYTE")) width = 1;
                else if (isWord(t, "WORD")) width = 2;
                else if (isWord(t, "LONG") || isWord(t, "DWORD")) width = 4;
                if (width) lex_.next();
                long v;
                bool isLong = false;
                if (!number(&v, 0, &isLong)) return;
                if (!width) width = isLong ? 4 : 2;
                // The range covers both the signed and the unsigned reading, so -1 and 255 are
                // both accepted and both stored as FF. The check for words works the same way.
                if (width == 1 && (v < -128 || v > 255)) {
                    fail(t, "value " + std::to_string(v) + " does not fit a byte");
                    return;
                }
                if (width == 2 && (v < -32768 || v > 65535)) {
                    fail(t, "value " + std::to_string(v) + " does not fit a word (write it as a long: L)");
                    return;
                }
                if (width == 1) b.u8(static_cast<unsigned>(v));
                else if (width == 2) b.u16(static_cast<unsigned>(v));
                else b.u32(static_cast<unsigned long>(v));
            }
            // Commas may be left out, but then a sign joins two values: 1 -2 is one value, -1,
            // while 1, -2 is two.
            optionalComma();
        }
        if (!end()) return;
        add(std::move(type), name, b.v);
    }

    // ---- output
    void writeBlob() {
        // String tables go out as blocks of sixteen.
        std::map<unsigned, std::vector<uint8_t>> blocks;
        // Finds out which blocks are needed; one without any string isn't written. Id 35 is in
        // block 35 / 16 + 1 = 3, at slot 3, since (3 - 1) * 16 + 3 = 35.
        for (auto& [idValue, text] : strings_) {
            auto& block = blocks[idValue / 16 + 1];
            (void)block;
        }
        for (auto& [blockNo, bytes] : blocks) {
            Bytes b;
            for (unsigned i = 0; i < 16; ++i) {
                auto it = strings_.find((blockNo - 1) * 16 + i);
                if (it == strings_.end()) {
                    // An unused slot still takes its length byte, since a string is found by
                    // counting from the start of the block. It looks the same as an empty string.
                    b.u8(0);
                    continue;
                }
                b.u8(static_cast<unsigned>(it->second.size()));
                b.raw(it->second);
            }
            add(ordinal(6), ordinal(static_cast<uint16_t>(blockNo)), b.v);
        }
        Bytes out;
        out.raw(std::string(fmt::kMagic, 4));
        // The count is taken after the string blocks were added, so it includes them; they follow
        // the script's other resources.
        out.u32(entries_.size());
        for (const Entry& e : entries_) {
            for (const Id* i : {&e.type, &e.name}) {
                // A number is at least 1 here, as id() refuses 0 and block numbers start at 1, so
                // the 0 written in the other branch plainly marks a name.
                if (i->isOrdinal) {
                    out.u16(i->ordinal);
                } else {
                    out.u16(0);
                    out.str(i->name);
                }
            }
            out.u16(e.flags);
            out.u32(e.data.size());
            out.v.insert(out.v.end(), e.data.begin(), e.data.end());
        }
        result_.blob = out.v;
    }

    Lexer& lex_;
    Result& result_;
    std::vector<Entry> entries_;
    std::map<unsigned, std::string> strings_;
};

}  // namespace

// On success the result holds the blob, on failure the error. Dependencies are gathered as files
// open, with the script itself first, and a file that is included twice is listed twice.
bool compile(const std::string& path, const std::vector<std::string>& includeDirs, Result& result) {
    Lexer lex(includeDirs, result);
    if (!lex.open(path, false)) {
        result.error = path + ": cannot open the resource script";
        return false;
    }
    Parser parser(lex, result);
    return parser.run();
}

// The text depends on the blob alone, with no path or time in it, so an unchanged script gives
// identical output. The bytes become an array, and the initialiser of a constant registers them
// when the module's static initialisers run. The blob holds at least its magic and count, so the
// array isn't empty.
std::string asSource(const std::vector<uint8_t>& blob) {
    std::string s =
        "// Made by the resource compiler from the module's resource script.\n"
        "#include \"hubmodule.h\"\n\n"
        "namespace {\n"
        "alignas(4) const uint8_t kResources[] = {";
    // The longest piece, " 255,", takes 6 bytes with its terminator.
    char buf[8];
    for (size_t i = 0; i < blob.size(); ++i) {
        if (i % 16 == 0) s += "\n   ";
        snprintf(buf, sizeof buf, " %u,", blob[i]);
        s += buf;
    }
    s += "\n};\n"
         "[[maybe_unused]] const bool kRegistered =\n"
         "    ::hubwin::registerResources(kResources, kResources, sizeof kResources);\n"
         "}  // namespace\n";
    return s;
}

}  // namespace hubrc
