// The progress panel as the compiler and the record layer see it: the
// in-window message box with its buttons Prompt, Log, OK and Cancel, the
// counts of a run, the status line, the detail fields and the message
// pump. The program's window form implements it; HeadlessPanel answers
// from options, for tools and tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mibforge {

// Answers of ask().
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerPrompt = 6;
constexpr int kAnswerLog = 7;

// Styles of ask(): the low four bits select the buttons.
constexpr int kStyleOk = 0;          // OK only
constexpr int kStyleOkCancel = 1;    // OK and Cancel
constexpr int kStyleYesNoCancel = 3; // Prompt, Log and Cancel
constexpr int kStyleYesNo = 4;       // Prompt and Log
constexpr int kStyleError = 16;      // OK only, with the stop icon
constexpr int kStyleQuestion = 33;   // OK and Cancel, question icon
constexpr int kStyleWarning = 51;    // Prompt, Log and Cancel, exclamation icon

// Counts of a run. 32-bit, so that long inputs never wrap.
struct Progress {
    uint32_t line = 0;    // input lines read
    uint32_t total = 0;   // objects and identifiers defined in pass 1
    uint32_t current = 0; // records stored in pass 2
    uint32_t added = 0;   // records added
    bool storing = false;
    // current × 100 / total, 0 while there is no total.
    int percent() const;
};

enum class Field { Name, Identifier, Syntax };

// Refresh modes.
constexpr int kRefreshLine = 0;
constexpr int kRefreshCount = 1;
constexpr int kRefreshAll = -1;

class Panel {
public:
    virtual ~Panel() = default;
    // Shows title and text with the buttons the style selects and waits
    // for one; answers kAnswerOk, kAnswerCancel, kAnswerPrompt or
    // kAnswerLog.
    virtual int ask(const std::string& title, const std::string& text, int style) = 0;
    virtual void refresh(int mode, const Progress& progress) = 0;
    virtual void setStatus(const std::string& text) = 0;
    virtual void setField(Field field, const std::string& text) = 0;
    // The flags of the node being stored (1 readable, 2 writable,
    // 4 mandatory, 8 obsolete), as the main window's message 1128.
    virtual void nodeFlags(uint16_t bits) = 0;
    // Lets waiting window messages through.
    virtual void pump() = 0;

    // What the Cancel button does while a compile runs (it sets the
    // compile's cancel flag); the compile's messages install it.
    void setCancelHook(const void* owner, std::function<void()> hook) {
        cancelOwner_ = owner;
        cancelHook_ = std::move(hook);
    }
    // Drops the hook when owner still holds it.
    void clearCancelHook(const void* owner) {
        if (cancelOwner_ != owner)
            return;
        cancelOwner_ = nullptr;
        cancelHook_ = nullptr;
    }

protected:
    void cancelRun() {
        if (cancelHook_)
            cancelHook_();
    }

private:
    const void* cancelOwner_ = nullptr;
    std::function<void()> cancelHook_;
};

// A panel without a window: questions are answered from its options and
// everything shown is kept for inspection.
class HeadlessPanel : public Panel {
public:
    struct Options {
        int warningAnswer = kAnswerLog;  // for warnings (Prompt, Log or Cancel)
        int questionAnswer = kAnswerOk;  // for questions (OK or Cancel)
        bool echo = false;               // write every message to stderr
        long cancelAtPump = 0;           // press Cancel at that pump (0: never)
    };
    HeadlessPanel() = default;
    explicit HeadlessPanel(const Options& options) : options_(options) {}

    struct Asked {
        std::string title, text;
        int style;
    };

    int ask(const std::string& title, const std::string& text, int style) override;
    void refresh(int mode, const Progress& progress) override;
    void setStatus(const std::string& text) override { status_ = text; }
    void setField(Field field, const std::string& text) override;
    void nodeFlags(uint16_t bits) override { flags_.push_back(bits); }
    void pump() override;

    Options& options() { return options_; }
    const std::vector<Asked>& asked() const { return asked_; }
    const std::string& status() const { return status_; }
    const std::string& field(Field f) const { return fields_[static_cast<int>(f)]; }
    const Progress& lastProgress() const { return last_; }
    const std::vector<uint16_t>& flags() const { return flags_; }
    long pumps() const { return pumps_; }

private:
    Options options_;
    std::vector<Asked> asked_;
    std::string status_;
    std::string fields_[3];
    Progress last_;
    std::vector<uint16_t> flags_;
    long pumps_ = 0;
};

} // namespace mibforge
