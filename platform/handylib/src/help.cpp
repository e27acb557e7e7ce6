// Help: one viewer per help base name, shared by every window that asked
// for it. The texts are plain files, "<base>.txt" in the help folder, in
// which a line ".topic N Title" starts topic N.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "handylib.h"
#include "internal.h"
#include "textview.h"

namespace {

struct Topic {
    LONG number = 0;
    std::string title;
    std::string body;
};

// Outlives its viewer: when the viewer window has been closed the entry stays, with a dead handle,
// until its last user ends it. Test the handle with IsWindow before use.
struct Session {
    std::string base;  // as first given, for the caption
    HWND viewer = 0;
    std::set<HWND> users;
};

// By lower-case base name: names compare without case.
std::map<std::string, Session>& sessions() {
    static auto* s = new std::map<std::string, Session>;
    return *s;
}

// Null becomes an empty string, which the callers treat as no name or fail to find.
std::string lower(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// A base name is a file name in the help folder, never a path.
bool safeBase(const std::string& base) {
    if (base.empty() || base.size() > 64) return false;
    return std::all_of(base.begin(), base.end(), [](char c) {
        // With neither dots nor slashes allowed, the name cannot lead out of the help folder.
        return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// False means that the name was refused or the file could not be opened; a file without topics is
// still a success.
bool readTopics(const std::string& base, std::vector<Topic>& topics) {
    if (!safeBase(base)) return false;
    std::string path = handylib::internal::settings().helpDirectory + "/" + base + ".txt";
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.rfind(".topic ", 0) == 0) {
            char* end = nullptr;
            // ".topic 12 Port status" gives number 12 and title "Port status", as end points just
            // past the digits.
            long number = strtol(text.c_str() + 7, &end, 10);
            std::string title = end ? end : "";
            size_t start = title.find_first_not_of(' ');
            topics.push_back(Topic{static_cast<LONG>(number),
                                   start == std::string::npos ? "" : title.substr(start), ""});
            continue;
        }
        // Lines ahead of the first topic belong to none and are dropped.
        if (!topics.empty()) topics.back().body += text + "\n";
    }
    fclose(f);
    return true;
}

std::string contents(const std::vector<Topic>& topics) {
    std::string page = "Contents\n\n";
    for (const Topic& t : topics)
        if (t.number > 0) page += std::to_string(t.number) + "  " + t.title + "\n";
    return page;
}

std::string pageFor(const std::string& base, LONG topic) {
    std::vector<Topic> topics;
    if (!readTopics(base, topics))
        return "No help text is installed for \"" + base + "\" (topic " + std::to_string(topic) +
               ").";
    if (topic <= 0) return contents(topics);
    // If a number occurs twice, the first topic in the file is the one shown.
    for (const Topic& t : topics)
        if (t.number == topic) return t.title + "\n\n" + t.body;
    return "No help text is installed for topic " + std::to_string(topic) + " of \"" + base +
           "\".\n\n" + contents(topics);
}

// The handle is copied out first because erasing destroys the session. Erasing before
// DestroyWindow means that code run by the destruction no longer finds this session.
void closeSession(std::map<std::string, Session>::iterator it) {
    HWND viewer = it->second.viewer;
    sessions().erase(it);
    if (IsWindow(viewer)) DestroyWindow(viewer);
}

}  // namespace

void HANDYSHOWHELP(HWND window, LONG topic, LPCSTR baseName) {
    std::string key = lower(baseName);
    if (key.empty()) return;
    // Creates the session on first use. The reference stays valid while the viewer is opened,
    // since a map does not move its entries when others are added.
    Session& s = sessions()[key];
    if (s.base.empty()) s.base = baseName;
    if (IsWindow(window)) s.users.insert(window);
    std::string caption = s.base + " Help";
    // Read from the file at each call, so an edited help text shows the next time help is asked
    // for. The lower-case key also serves as the file name.
    std::string page = pageFor(key, topic);
    if (IsWindow(s.viewer)) {
        handylib::internal::setTextView(s.viewer, caption, page);
        ShowWindow(s.viewer, SW_SHOW);
        BringWindowToTop(s.viewer);
        return;
    }
    // Reached on first use and also after the viewer was closed on its own; the users recorded so
    // far are kept.
    s.viewer = handylib::internal::openTextView(0, caption, page);
}

void HANDYCLOSEHELP(HWND window, LPCSTR baseName) {
    auto it = sessions().find(lower(baseName));
    if (it == sessions().end()) return;
    Session& s = it->second;
    s.users.erase(window);
    // Windows destroyed without ending their use are dropped here, otherwise they would keep the
    // viewer open for good.
    for (auto u = s.users.begin(); u != s.users.end();)
        u = IsWindow(*u) ? std::next(u) : s.users.erase(u);
    if (s.users.empty()) closeSession(it);
}

namespace handylib {

HWND helpViewer(LPCSTR baseName) {
    // Uses find rather than the index operator, so that a query does not create an empty session.
    auto it = sessions().find(lower(baseName));
    return it != sessions().end() && IsWindow(it->second.viewer) ? it->second.viewer : 0;
}

std::string helpViewerText(LPCSTR baseName) {
    return internal::textViewBody(helpViewer(baseName));
}

}  // namespace handylib

namespace handylib::internal {

// The loop ends because closeSession removes the entry whether or not its viewer still exists.
void closeAllHelp() {
    while (!sessions().empty()) closeSession(sessions().begin());
}

}  // namespace handylib::internal
