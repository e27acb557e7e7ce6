/*
 * Reports compile messages as lines in a .ERR file and prompts on the panel, and appends history
 * text to a .HIS file. error and warning build the text, panelMessage logs it before it asks, and
 * appendFile does the writing; with no path set by setDatabase, file output is dropped. State
 * carries over between messages: the answer to one warning can switch later warnings to the file
 * alone or cancel the compile, until startCompile resets it.
 */
#include "msgs.h"

#include "sprintb.h"

#include <windows.h>

#include <cctype>
#include <map>
#include <cstdio>
#include <unistd.h>

namespace mibforge {
namespace {

HINSTANCE& messageInstance() {
    static HINSTANCE instance = 0;
    return instance;
}

const char* const kLabels[] = {"REF", "LineNumber", "ObjectNumber"};
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string printable(const std::string& text) {
    // Newlines count as unprintable, so a message of several lines reaches the panel as one, with
    // spaces in their place.
    std::string out = text;
    for (char& c : out)
        if (!std::isprint(static_cast<unsigned char>(c)))
            c = ' ';
    return out;
}

// The files are text files as the program always wrote them: CR LF ends.
std::string crlf(const std::string& text) {
    // Expects bare newlines; a CR LF already in the text would come out as CR CR LF. The files are
    // opened in binary mode so that nothing else converts the line ends.
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string replaceExtension(const std::string& path, const char* ext) {
    // A dot before the last slash belongs to a directory: a.b/mib becomes a.b/mib.ERR, while
    // db/mib.x becomes db/mib.ERR.
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ext;
    return path.substr(0, dot) + ext;
}

} // namespace

void setMessageInstance(uint16_t instance) { messageInstance() = static_cast<HINSTANCE>(instance); }

const char* stringText(int number) {
    // Strings are loaded once from the string table and kept.
    static std::map<std::pair<HINSTANCE, int>, std::string> loaded;
    // The instance is part of the key, so after a change of module the old module's text is not
    // returned. Entries are never removed and map nodes do not move, so returned pointers stay
    // valid.
    auto key = std::make_pair(messageInstance(), number);
    auto it = loaded.find(key);
    if (it == loaded.end()) {
        char buf[256];
        LoadString(messageInstance(), static_cast<UINT>(number), buf, sizeof buf);
        it = loaded.emplace(key, buf).first;
    }
    return it->second.c_str();
}

void Messages::setDatabase(const std::string& dictionaryPath) {
    // The held file belongs to the old path and must be closed before the path changes, or later
    // lines would go on into it.
    holdHistory(false);
    if (dictionaryPath.empty()) {
        errPath_.clear();
        hisPath_.clear();
        return;
    }
    errPath_ = replaceExtension(dictionaryPath, ".ERR");
    hisPath_ = replaceExtension(dictionaryPath, ".HIS");
}

void Messages::deleteErrorFile() {
    // With no database known there is no error file: never remove a
    // stray ".ERR" from the working directory.
    if (errPath_.empty())
        return;
    ::unlink(errPath_.c_str());
}

void Messages::holdHistory(bool hold) {
    holdHistory_ = hold;
    if (!hold && history_) {
        std::fclose(history_);
        history_ = nullptr;
    }
}

void Messages::appendFile(const std::string& path, const std::string& text) {
    if (path.empty())
        return;
    // The held file opens at its first line; if that fails the line is dropped and the next one
    // tries again.
    if (holdHistory_ && path == hisPath_) {
        if (!history_)
            history_ = std::fopen(path.c_str(), "ab");
        if (history_) {
            std::string bytes = crlf(text);
            std::fwrite(bytes.data(), 1, bytes.size(), history_);
            std::fflush(history_);
        }
        return;
    }
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return;
    std::string bytes = crlf(text);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string Messages::errLine(int label, long number, const std::string& text) {
    std::string line = sprintb("%s = %-8ld ", kLabels[label], number) + text;
    if (line.size() > kErrLineMax)
        line.resize(kErrLineMax);
    return line;
}

int Messages::panelMessage(const std::string& text, const std::string& title, int label, long number, int style) {
    // A message with number zero or less is shown but not logged. The file gets the text with its
    // newlines, not the blanked form.
    if (number > 0)
        appendFile(errPath_, errLine(label, number, text) + "\n");
    if (!panel_)
        return kAnswerOk;
    return panel_->ask(printable(title), printable(text), style);
}

void Messages::startCompile() {
    cancel_ = false;
    logMode_ = false;
    statusLineOpen_ = false;
    progress_ = Progress{};
    clearContext();
    errors_ = 0;
}

void Messages::error(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string message = vsprintb(fmt, args);
    va_end(args);

    std::string text;
    if (statusLineOpen_)
        text += "\n";
    // With a context set, the text names that object in place of the line number and last token.
    bool inContext = !contextKind_.empty() || !contextName_.empty();
    uint32_t line = line_ ? line_() : 0;
    if (inContext)
        text += sprintb("%s %s: ", contextKind_.c_str(), contextName_.c_str());
    else
        text += sprintb("line %u: ", line);
    text += message + "\n";
    if (!inContext)
        text += sprintb("last token read was <%s> \n", cutText(lastToken_ ? lastToken_() : "", kLastTokenMax).c_str());

    ++errors_;
    bool storing = progress_.storing;
    panelMessage(text, stringText(storing ? 13 : 14), storing ? kLabelObjectNumber : kLabelLineNumber,
                 storing ? static_cast<long>(progress_.current) : static_cast<long>(line), kStyleError);
    // Set after the prompt whatever the answer was, so an error always cancels.
    cancel_ = true;
}

void Messages::warning(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vsprintb(fmt, args);
    va_end(args);

    bool storing = progress_.storing;
    int label = storing ? kLabelObjectNumber : kLabelLineNumber;
    long number = storing ? static_cast<long>(progress_.current) : static_cast<long>(line_ ? line_() : 0);
    if (logMode_) {
        if (number > 0)
            appendFile(errPath_, errLine(label, number, text) + "\n");
        return;
    }
    int answer = panelMessage(text, stringText(storing ? 15 : 16), label, number, kStyleWarning);
    if (answer == kAnswerLog)
        logMode_ = true;
    else if (answer == kAnswerCancel)
        cancel_ = true;
}

void Messages::stringMessage(int number) {
    panelMessage("", stringText(number), kLabelRef, number, kStyleOk);
}

int Messages::question(int number, int style) {
    if (!panel_)
        return kAnswerOk;
    return panel_->ask("", printable(stringText(number)), style);
}

void Messages::history(const std::string& text) { appendFile(hisPath_, text); }

std::string Messages::bannerDate(const IntlSettings& intl, const hubclock::DateTime& now) {
    int parts[3];
    int year = now.year % 100;
    switch (intl.iDate) {
    case 1:
        parts[0] = now.day, parts[1] = now.month, parts[2] = year;
        break;
    case 2:
        parts[0] = year, parts[1] = now.month, parts[2] = now.day;
        break;
    default:
        parts[0] = now.month, parts[1] = now.day, parts[2] = year;
        break;
    }
    // A day outside 0 to 6 falls back to Sun, so the table is not read out of range.
    int wd = now.dayOfWeek >= 0 && now.dayOfWeek < 7 ? now.dayOfWeek : 0;
    // With iDate 1 and "/" as separator, 5 March 2001 comes out as Mon 5/03/01: the first part is
    // not padded, the others take two digits.
    std::string text = sprintb(" %s %d%s%02d%s%02d ", kWeekdays[wd], parts[0], intl.sDate.c_str(), parts[1],
                               intl.sDate.c_str(), parts[2]);
    if (intl.iTime == 1) {
        text += sprintb(" %02d%s%02d%s%02d \n", now.hour, intl.sTime.c_str(), now.minute, intl.sTime.c_str(),
                        now.second);
    } else {
        // Hours 0 and 12 both print as 12, and 15 as 3.
        int h = now.hour % 12;
        if (h == 0)
            h = 12;
        text += sprintb(" %d%s%02d%s%02d \n", h, intl.sTime.c_str(), now.minute, intl.sTime.c_str(), now.second);
    }
    return text;
}

void Messages::historyBanner(const std::string& dictionaryPath, const IntlSettings& intl,
                             const hubclock::DateTime& now) {
    history(sprintb(stringText(30), dictionaryPath.c_str()) + bannerDate(intl, now));
}

} // namespace mibforge
