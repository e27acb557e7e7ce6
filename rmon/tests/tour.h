// A tour of the console's windows: from the interfaces window, press every
// button of every window that opens (after selecting a row where a list
// has one), answer each dialog with OK and then, if it is still up, with
// Cancel, and close each window by its Cancel button. Every action is
// recorded with the boxes it showed, so that a test can hold the console
// to one box per failure and to windows that stay usable.
#pragma once

#include <gtest/gtest.h>
#include <snapshot_expect.h>
#include <wintest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "clipped_texts.h"
#include "rmon.h"

namespace tour {

// Boxes that answer what the tour typed into a dialog (it presses OK on
// whatever the dialog holds), not a failure of the agent.
inline bool answersInput(const std::string& box) {
    static const char* const kInputChecks[] = {"Alarm Variable Lookup Failed!",
                                               "Interval Not Set, Using Default of 60 seconds"};
    for (const char* text : kInputChecks)
        if (box == text)
            return true;
    return box.rfind("Value must be between", 0) == 0;
}

inline bool isOutageBox(const std::string& box) { return box == "Reception Failure." || box == "Set Failed."; }

struct Action {
    std::string where; // the window's class
    std::string button;
    std::vector<std::string> boxes;
};

inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(0, 1);
    return s;
}

inline bool isClass(HWND h, const char* name) {
    std::string c = wintest::className(h);
    std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return c == name;
}

inline bool isPushButton(HWND h) {
    DWORD kind = wintest::style(h) & 0x0F;
    return isClass(h, "button") && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
}

inline bool isRadioButton(HWND h) {
    DWORD kind = wintest::style(h) & 0x0F;
    return isClass(h, "button") && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

// The push button of `w` captioned `caption` (spaces aside), or 0.
inline HWND buttonNamed(HWND w, const std::string& caption) {
    for (HWND c : wintest::children(w))
        if (isPushButton(c) && trimmed(wintest::text(c)) == caption)
            return c;
    return 0;
}

// The console's classes, registered once per process by whichever test
// comes first.
inline void registerClasses() {
    rmon::g_instance = GetModuleHandle(nullptr);
    WNDCLASS known = {};
    if (!GetClassInfo(rmon::g_instance, "RMONInterfaces", &known))
        ASSERT_TRUE(rmon::RegisterClasses(rmon::g_instance));
}

// The interfaces window on 127.0.0.1 with `community`, shown and filled.
inline HWND openInterfaces(const std::string& community) {
    HWND w = rmon::CreateInterfacesWindow(0, rmon::g_instance, 0, 0, ("127.0.0.1 " + community + " OV").c_str());
    if (w)
        ShowWindow(w, SW_SHOW);
    wintest::pumpUntilIdle();
    return w;
}

// Presses the Cancel of `w`, which must close it.
inline void closeByCancel(HWND w) {
    HWND cancel = buttonNamed(w, "Cancel");
    ASSERT_NE(cancel, 0) << wintest::className(w);
    wintest::command(w, GetDlgCtrlID(cancel));
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(w)) << wintest::className(w) << ": Cancel closes it";
}

// Every window a test left open, closed; the pump's patience as it was.
inline void closeAll() {
    for (HWND w : wintest::topLevelWindows())
        if (wintest::exists(w))
            DestroyWindow(w);
    wintest::pumpUntilIdle();
    wintest::restoreSocketPatience();
}

class Tour {
public:
    // Windows deeper than `maxDepth` below the interfaces window are
    // closed without a tour of their own.
    // Each action is given `settleMs` of the clock for its answers or its
    // time-outs.
    explicit Tour(wintest::Session& session, int maxDepth = 4, uint32_t settleMs = 6000)
        : session_(session), maxDepth_(maxDepth), settleMs_(settleMs) {
        wintest::onStarved([this] { return answerDialog(); });
    }
    ~Tour() { wintest::onStarved(nullptr); }
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    // Presses `buttons` of the interfaces window for each of its lines, and
    // tours every window that opens.
    void interfaces(HWND w, int list, const std::vector<int>& buttons) {
        noteClipped(w);
        int lines = int(SendDlgItemMessage(w, list, LB_GETCOUNT, 0, 0));
        for (int line = 0; line < lines; ++line)
            for (int id : buttons) {
                SendDlgItemMessage(w, list, LB_SETCURSEL, WPARAM(line), 0);
                wintest::command(w, list, LBN_SELCHANGE);
                wintest::pumpUntilIdle();
                HWND b = wintest::child(w, id);
                if (!b || !wintest::enabled(b))
                    continue;
                press(w, b, 1);
                EXPECT_TRUE(wintest::exists(w)) << "the interfaces window lives on";
            }
    }

    // From now on every action lets `answers` messages through, then has
    // the agent fall silent (`silent(true)`) until the action's boxes are
    // counted, and answering again (`silent(false)`) before its windows
    // are toured.
    void outageInEachAction(int answers, std::function<void(bool)> silent) {
        answers_ = answers;
        silent_ = std::move(silent);
        agentSilent_ = true;
    }
    // The same, with a change of the agent's answers (`change(true)`, and
    // back with `change(false)`) in place of the silence.
    void changeInEachAction(int answers, std::function<void(bool)> change) {
        outageInEachAction(answers, std::move(change));
        agentSilent_ = false;
    }

    const std::vector<Action>& actions() const { return actions_; }
    // Windows whose Cancel did not close them.
    const std::vector<std::string>& stuck() const { return stuck_; }
    std::set<std::string> visited() const { return visited_; }
    int dialogsAnswered() const { return dialogs_; }
    // One line per action: "window / button: [box] ...".
    std::string log() const {
        std::string s;
        for (const Action& a : actions_)
            s += a.where + " / " + a.button + ": " + joined(a.boxes) + "\n";
        return s;
    }
    // The text of a control or list line of a toured window with the
    // longest run of one character (an agent's over-long value shows as
    // such a run).
    const std::string& longestRun() const { return longest_; }
    // The texts of toured windows and dialogs that their controls could
    // not show whole, save those a wintest::ClippedTextAllowed allows, one
    // line each: "caption: control \"text\" needs WxH, has WxH".
    const std::set<std::string>& clipped() const { return clipped_; }
    std::string clippedLog() const {
        std::string out;
        for (const std::string& line : clipped_)
            out += line + "\n";
        return out;
    }
    size_t longestRunLength() const { return longestRun_; }

    // Lets time pass in steps, so that polls, retries and time-outs run.
    void letTimePass() {
        for (uint32_t t = 0; t < settleMs_; t += 1500)
            wintest::advance(1500);
    }

private:
    void press(HWND owner, HWND button, int depth) {
        Action a{wintest::className(owner), trimmed(wintest::text(button)), {}};
        std::vector<HWND> before = wintest::topLevelWindows();
        wintest::clearBoxes();
        wintest::command(owner, GetDlgCtrlID(button));
        if (silent_) {
            for (int i = 0; i < answers_; ++i)
                wintest::pumpUntilIdle(1);
            silent_(true);
            // No answer is coming: a pump need not wait for one.
            if (agentSilent_)
                wintest::setSocketPatience(20);
        }
        wintest::pumpUntilIdle();
        letTimePass();
        if (silent_) {
            // The requests sent into the silence time out before the
            // answers of the agent are waited for again.
            silent_(false);
            if (agentSilent_) {
                wintest::advance(2500);
                wintest::restoreSocketPatience();
                wintest::pumpUntilIdle();
            }
        }
        for (const auto& b : wintest::boxes())
            a.boxes.push_back(b.text);
        actions_.push_back(a);
        // One box for an outage (a reception or a set that got no answer),
        // and one for what the agent answered (an index taken, a refusal).
        const auto outages = std::count_if(a.boxes.begin(), a.boxes.end(), isOutageBox);
        const auto answers = std::count_if(a.boxes.begin(), a.boxes.end(), [](const std::string& b) {
            return !isOutageBox(b) && !answersInput(b);
        });
        EXPECT_LE(outages, 1) << a.where << " / " << a.button << ": " << joined(a.boxes);
        EXPECT_LE(answers, 1) << a.where << " / " << a.button << ": " << joined(a.boxes);
        for (HWND w : wintest::topLevelWindows()) {
            if (std::find(before.begin(), before.end(), w) != before.end() || !wintest::exists(w))
                continue;
            if (isClass(w, "#32770") || !wintest::visible(w))
                continue;
            if (depth <= maxDepth_)
                visit(w, depth);
            close(w);
        }
    }

    // Presses each button of `w` once (its radio buttons too: an order or
    // a display that walks again), a row of its lists selected.
    void visit(HWND w, int depth) {
        visited_.insert(wintest::className(w));
        noteTexts(w);
        noteClipped(w);
        std::vector<HWND> buttons;
        for (HWND c : wintest::children(w))
            if (isPushButton(c) || isRadioButton(c))
                buttons.push_back(c);
        for (HWND b : buttons) {
            if (!wintest::exists(w))
                return;
            std::string caption = trimmed(wintest::text(b));
            if (caption == "Cancel" || caption == "Help")
                continue;
            selectFirstRows(w);
            if (!wintest::exists(b) || !wintest::enabled(b) || !wintest::visible(b))
                continue;
            press(w, b, depth + 1);
            if (wintest::exists(w))
                noteTexts(w);
        }
    }

    void noteTexts(HWND w) {
        auto note = [this](const std::string& s) {
            size_t run = 0;
            for (size_t i = 0; i < s.size(); ++i) {
                size_t j = i;
                while (j < s.size() && s[j] == s[i])
                    ++j;
                run = std::max(run, j - i);
                i = j - 1;
            }
            if (run > longestRun_) {
                longestRun_ = run;
                longest_ = s;
            }
        };
        for (HWND c : wintest::children(w)) {
            note(wintest::text(c));
            if (isClass(c, "listbox"))
                for (const std::string& line : wintest::listLines(c))
                    note(line);
        }
    }

    void noteClipped(HWND w) {
        for (const hubwin::OverflowingText& t : hubwin::overflowingTexts(w))
            if (!wintest::ClippedTextAllowed::isAllowed(t.text))
                clipped_.insert(wintest::text(w) + ": " + t.className + " \"" + t.text + "\" needs " +
                                std::to_string(t.width) + "x" + std::to_string(t.height) + ", has " +
                                std::to_string(t.roomWidth) + "x" + std::to_string(t.roomHeight));
    }

    void selectFirstRows(HWND w) {
        for (HWND c : wintest::children(w)) {
            if (!isClass(c, "listbox") || SendMessage(c, LB_GETCOUNT, 0, 0) <= 0)
                continue;
            if (SendMessage(c, LB_GETCURSEL, 0, 0) < 0) {
                SendMessage(c, LB_SETCURSEL, 0, 0);
                wintest::command(w, GetDlgCtrlID(c), LBN_SELCHANGE);
                wintest::pumpUntilIdle();
            }
        }
    }

    void close(HWND w) {
        std::string name = wintest::className(w);
        if (HWND cancel = buttonNamed(w, "Cancel")) {
            wintest::command(w, GetDlgCtrlID(cancel));
            wintest::pumpUntilIdle();
        }
        if (wintest::exists(w)) {
            stuck_.push_back(name);
            DestroyWindow(w);
            wintest::pumpUntilIdle();
        }
    }

    // A modal loop with nothing to do: a dialog is up (OK, then Cancel) or
    // time must pass for an answer that is not coming.
    bool answerDialog() {
        HWND dlg = 0;
        for (HWND w : wintest::topLevelWindows())
            if (isClass(w, "#32770") && wintest::visible(w))
                dlg = w;
        if (dlg) {
            int& presses = presses_[dlg];
            ++presses;
            const char* caption = presses == 1 ? "OK" : "Cancel";
            HWND b = buttonNamed(dlg, caption);
            if (presses == 1) {
                ++dialogs_;
                noteClipped(dlg);
            }
            if (b && presses < 4) {
                wintest::command(dlg, GetDlgCtrlID(b));
                return true;
            }
            ADD_FAILURE() << "a dialog that neither OK nor Cancel ends: " << wintest::text(dlg);
            EndDialog(dlg, IDCANCEL);
            return true;
        }
        if (++idle_ > 400) {
            ADD_FAILURE() << "a modal loop waits on nothing";
            return false;
        }
        session_.clock().advance(500);
        return true;
    }

    static std::string joined(const std::vector<std::string>& boxes) {
        std::string s;
        for (const auto& b : boxes)
            s += "[" + b + "] ";
        return s;
    }

    wintest::Session& session_;
    int maxDepth_;
    uint32_t settleMs_;
    int answers_ = 0;
    std::function<void(bool)> silent_;
    bool agentSilent_ = true;
    std::vector<Action> actions_;
    std::vector<std::string> stuck_;
    std::set<std::string> visited_;
    std::map<HWND, int> presses_;
    int dialogs_ = 0;
    int idle_ = 0;
    std::string longest_;
    std::set<std::string> clipped_;
    rmon_tests::ClippedTexts allowed_;
    size_t longestRun_ = 0;
};

} // namespace tour
