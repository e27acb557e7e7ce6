// Compiler messages: the error and warning reporters, the string
// messages, questions, the error file (.ERR) and the history file (.HIS).
#pragma once

#include "panel.h"

#include <clock.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace mibforge {

// Texts of the program's string table (mibforge.rc) that the engine uses,
// loaded from the module set by setMessageInstance (0: the program).
const char* stringText(int number);
void setMessageInstance(uint16_t instance);

// Labels of error-file lines.
constexpr int kLabelRef = 0;
constexpr int kLabelLineNumber = 1;
constexpr int kLabelObjectNumber = 2;

// The longest error-file line, its newline not counted.
constexpr size_t kErrLineMax = 125;
// The longest last-token text quoted in an error.
constexpr size_t kLastTokenMax = 64;

// Date and time settings of the [intl] section.
struct IntlSettings {
    int iDate = 0;           // 0 month-day-year, 1 day-month-year, 2 year-month-day
    std::string sDate = "/"; // date separator
    int iTime = 0;           // 1: 24-hour clock
    std::string sTime = ":"; // time separator
};

class Messages {
public:
    explicit Messages(Panel* panel) : panel_(panel) {
        if (panel_)
            panel_->setCancelHook(this, [this] { cancel(); });
    }
    ~Messages() {
        holdHistory(false);
        if (panel_)
            panel_->clearCancelHook(this);
    }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    // Files beside the dictionary, named after it.
    void setDatabase(const std::string& dictionaryPath);
    const std::string& errPath() const { return errPath_; }
    const std::string& hisPath() const { return hisPath_; }
    // Removes the error file; nothing happens while no database is known.
    void deleteErrorFile();

    // Where the scanner's line number and last token come from.
    void setSource(std::function<uint32_t()> line, std::function<std::string()> lastToken) {
        line_ = std::move(line);
        lastToken_ = std::move(lastToken);
    }

    // Writes the error-file line, then asks the panel.
    int panelMessage(const std::string& text, const std::string& title, int label, long number, int style);
    void error(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void warning(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void stringMessage(int number);
    int question(int number, int style);
    void history(const std::string& text);
    // While held, the history file stays open between lines (each line is
    // still written through at once): a module's records are stored with
    // one open of it instead of one per line.
    void holdHistory(bool hold);
    // The banner written when a database is opened.
    void historyBanner(const std::string& dictionaryPath, const IntlSettings& intl, const hubclock::DateTime& now);

    // Compile state.
    void startCompile();
    bool cancelled() const { return cancel_; }
    void cancel() { cancel_ = true; }
    bool logMode() const { return logMode_; }
    Progress& progress() { return progress_; }
    void setContext(const std::string& kind, const std::string& name) {
        contextKind_ = kind;
        contextName_ = name;
    }
    void clearContext() { contextKind_.clear(), contextName_.clear(); }
    void setStatusLineOpen(bool open) { statusLineOpen_ = open; }
    Panel* panel() const { return panel_; }
    int errorCount() const { return errors_; }
    // The records pass 2 could not store, each "name: why", in order.
    void refused(const std::string& text) { refusals_.push_back(text); }
    const std::vector<std::string>& refusals() const { return refusals_; }
    // The first failure of the database itself (a VISTA status and its
    // text); 0 while there was none.
    void databaseFailed(int status, const std::string& text) {
        if (!dbStatus_)
            dbStatus_ = status, dbText_ = text;
    }
    int databaseStatus() const { return dbStatus_; }
    const std::string& databaseText() const { return dbText_; }

    // The error-file line for a message, without its newline.
    static std::string errLine(int label, long number, const std::string& text);
    // The banner text (without the leading string 30).
    static std::string bannerDate(const IntlSettings& intl, const hubclock::DateTime& now);

private:
    void appendFile(const std::string& path, const std::string& text);

    Panel* panel_;
    std::string errPath_, hisPath_;
    std::function<uint32_t()> line_;
    std::function<std::string()> lastToken_;
    bool cancel_ = false;
    bool logMode_ = false;
    bool statusLineOpen_ = false;
    Progress progress_;
    std::string contextKind_, contextName_;
    int errors_ = 0;
    std::vector<std::string> refusals_;
    bool holdHistory_ = false;
    FILE* history_ = nullptr;
    int dbStatus_ = 0;
    std::string dbText_;
};

} // namespace mibforge
