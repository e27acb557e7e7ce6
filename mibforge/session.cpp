/*
 * Carries out whole operations on a dictionary's database: creating it, compiling a list of files
 * into it, and dumping its records as sorted text. Each opens the database with a VistaTask of its
 * own, closes it once done, and reports failure as false with an optional text. In a compile,
 * database failures arrive by two ways, the static status set by the callback and the status kept
 * by Messages, and either ends the run. A file that is unreadable or not accepted only makes the
 * result false, and the next one is still tried. Because the callback's status is static, compiles
 * must not overlap.
 */
#include "session.h"

#include "dictionary.h"
#include "mibc.h"
#include "mibrec.h"
#include "pool.h"
#include "sprintb.h"

#include <oidbook.h>
#include <profile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace mibforge {
namespace {

bool present(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// The first failure of the database seen by the task's callback.
int& failedStatus() {
    static int status = 0;
    return status;
}
std::string& failedText() {
    static std::string text;
    return text;
}
// The callback receives three numbers and no context pointer, hence the static status and text.
// Only the first failure is kept, and its text is copied at once, so that errors following from it
// cannot replace the cause.
void noteFailure(int16_t status, int16_t, int16_t) {
    if ((status == vista::S_IOERR || status == vista::S_READONLY || status == vista::S_LOCKED) && !failedStatus()) {
        failedStatus() = status;
        failedText() = vista::lastErrorText();
    }
}

} // namespace

std::string databaseError(const std::string& dictionaryPath, int status) {
    std::string text = std::string(stringText(11)) + " " + dictionaryPath + ": " + vista::statusText(status);
    const char* why = vista::lastErrorText();
    if (why && *why)
        text += std::string(" (") + why + ")";
    return text;
}

// Without replace, an existing dictionary or data file refuses the call before anything is
// written. The dictionary is written before the open, which is given its path.
bool createDatabase(const std::string& dictionaryPath, std::string* error, bool replace) {
    std::string data = oidbook::databaseFileOf(dictionaryPath);
    if (!replace && (present(dictionaryPath) || present(data))) {
        if (error)
            *error = "database " + dictionaryPath + " exists (--replace makes it anew)";
        return false;
    }
    int code = 0;
    if (!writeDictionary(dictionaryPath, &code)) {
        if (error)
            *error = sprintb(stringText(29), code, dictionaryPath.c_str());
        return false;
    }
    VistaTask task;
    int s = oidbook::open(dictionaryPath, vista::OpenMode::Exclusive, true, &task);
    // Only these two statuses lead to deletion; a database that is locked keeps its data file. The
    // -wal and -shm files go too, since a log left behind would belong to the deleted data.
    if (replace && (s == vista::S_IOERR || s == vista::S_NOTDB)) {
        // What cannot be emptied is made anew.
        for (const char* tail : {"", "-wal", "-shm"})
            ::unlink((data + tail).c_str());
        s = oidbook::open(dictionaryPath, vista::OpenMode::Exclusive, true, &task);
    }
    if (s != 0) {
        if (error)
            *error = databaseError(dictionaryPath, s);
        return false;
    }
    s = vista::sync(&task);
    // Closed before the sync status is looked at, so that both outcomes leave the database closed.
    oidbook::close(&task);
    if (s != 0) {
        if (error)
            *error = databaseError(dictionaryPath, s);
        return false;
    }
    return true;
}

// Missing entries give month/day/year and a 12-hour clock. A value that is not a number becomes 0
// through atoi, the same as the default.
IntlSettings readIntlSettings() {
    IntlSettings intl;
    intl.iDate = std::atoi(oidbook::winIniString("intl", "iDate", "0").c_str());
    intl.sDate = oidbook::winIniString("intl", "sDate", "/");
    intl.iTime = std::atoi(oidbook::winIniString("intl", "iTime", "0").c_str());
    intl.sTime = oidbook::winIniString("intl", "sTime", ":");
    return intl;
}

// True means that every file was accepted with all its stored records added, and that the final
// sync succeeded. The error text is set for database failures only; for a missing or refused file
// the reason is in outcomes. Both pointers may be null.
bool compileFiles(const std::string& dictionaryPath, const std::vector<std::string>& files, Panel* panel,
                  const hubclock::DateTime& now, std::vector<CompileOutcome>* outcomes, std::string* error) {
    // Nothing of the database's files changes before its open succeeds:
    // a refused compile leaves the error file of the one that holds it.
    VistaTask task;
    if (int s = oidbook::open(dictionaryPath, vista::OpenMode::Exclusive, false, &task)) {
        if (error)
            *error = databaseError(dictionaryPath, s);
        return false;
    }
    // Cleared before the callback is installed, so that a failure of an earlier run is not charged
    // to this one.
    failedStatus() = 0;
    failedText().clear();
    vista::setCallback(&task, &noteFailure);

    Messages messages(panel);
    messages.setDatabase(dictionaryPath);
    messages.deleteErrorFile();
    messages.historyBanner(dictionaryPath, readIntlSettings(), now);

    // A pool the caller already has is used as it is. A new one must be locked after create(),
    // which resets the lock, because allocate() refuses every request of an unlocked pool.
    bool ownPool = !pool::exists();
    if (ownPool) {
        pool::create(true);
        pool::lockAll();
    }
    bool all = true;
    for (const auto& file : files) {
        if (FILE* f = std::fopen(file.c_str(), "rb")) {
            std::fclose(f);
        } else {
            // Read as an empty file it would pass for a syntax error.
            messages.panelMessage(file, stringText(24), kLabelRef, 24, kStyleOk);
            if (outcomes)
                outcomes->push_back({file, false, 0, 0, {}, {}});
            all = false;
            continue;
        }
        // Refusals pile up in messages over the whole run, so the count beforehand marks where
        // this file's begin: with 3 before and 5 after, entries 3 and 4 are its own.
        size_t refusedBefore = messages.refusals().size();
        Compiler compiler(&messages, &task);
        CompileOutcome outcome;
        outcome.file = file;
        outcome.accepted = compiler.compileFile(file);
        outcome.added = messages.progress().added;
        outcome.stored = messages.progress().current;
        outcome.refused.assign(messages.refusals().begin() + static_cast<long>(refusedBefore),
                               messages.refusals().end());
        // The callback's failure goes first; the status kept by messages counts only when the
        // callback saw none.
        int failed = failedStatus() ? failedStatus() : messages.databaseStatus();
        if (failed) {
            std::string text = failedStatus() ? failedText() : messages.databaseText();
            outcome.accepted = false;
            outcome.failure = std::string("database ") + vista::statusText(failed) + ": " + text;
        }
        // An accepted file still fails the run when records were stored but not all added, say 38
        // of 40.
        all = all && outcome.accepted && outcome.added == outcome.stored;
        if (outcomes)
            outcomes->push_back(outcome);
        // Ends the run, since the remaining files need the same database; they get no outcome.
        if (failed) {
            if (error)
                *error = dictionaryPath + ": " + outcome.failure;
            all = false;
            break;
        }
    }
    // Commits are not synced one by one: the run's end is.
    if (int s = vista::sync(&task)) {
        // Written only into an empty text, so the failure that ended the loop is not replaced by a
        // later one of the sync.
        if (error && error->empty())
            *error = databaseError(dictionaryPath, s);
        all = false;
    }
    oidbook::close(&task);
    if (ownPool)
        pool::destroy();
    return all;
}

// Works in two passes, because a link may point to a record that is read later: the first collects
// the records and maps each address to its OID text, the second writes the lines.
bool dumpDatabase(const std::string& dictionaryPath, std::string* out, std::string* error) {
    VistaTask task;
    if (int s = oidbook::open(dictionaryPath, vista::OpenMode::ReadOnly, false, &task)) {
        if (error)
            *error = databaseError(dictionaryPath, s);
        return false;
    }
    auto fail = [&](int s) {
        if (error)
            *error = dictionaryPath + ": cannot read the database: " + vista::statusText(s) + " (" +
                     vista::lastErrorText() + ")";
        oidbook::close(&task);
        return false;
    };
    struct Row {
        std::vector<uint32_t> oid;
        std::string line;
    };
    std::map<DB_ADDR, std::string> oidOf;
    std::vector<std::pair<DB_ADDR, MibInfo>> records;
    unsigned char buf[vista::kMibInfoSize];
    int s = d_recfrst(vista::MIB_INFO, &task, 0);
    for (; s == 0; s = d_recnext(vista::MIB_INFO, &task, 0)) {
        DB_ADDR a = 0;
        if ((s = d_crget(&a, &task, 0)) != 0 || (s = d_recread(buf, &task, 0)) != 0)
            return fail(s);
        MibInfo info;
        info.unpack(buf);
        oidOf[a] = info.oidText();
        records.emplace_back(a, info);
    }
    // S_NOTFOUND is the normal end of the walk, also for a database without records, which dumps
    // as an empty text.
    if (s != vista::S_NOTFOUND)
        return fail(s);
    // Shows where a link and its flag disagree: "-" for neither, "!" before an address whose flag
    // is not set, and "?" with the address when no record has it. A flagged link to 0x2a without a
    // record reads ?0000002a.
    auto link = [&](DB_ADDR a, uint16_t flags, uint16_t bit) -> std::string {
        if (!(flags & bit) && a == 0)
            return "-";
        auto it = oidOf.find(a);
        std::string target = it == oidOf.end() ? sprintb("?%08x", a) : it->second;
        return (flags & bit) ? target : "!" + target;
    };
    std::vector<Row> rows;
    for (auto& [addr, info] : records) {
        std::string desc;
        // The record must be made current before it can become the owner of the description set
        // walked below.
        if ((s = d_crset(&addr, &task, 0)) != 0 || (s = d_setor(vista::DESCRIPTIONS, &task, 0)) != 0)
            return fail(s);
        char seg[vista::kDescriptionSize];
        int readStatus = 0;
        // A failed read stops the walk, and its status gets out through readStatus, which counts
        // when the walk itself reports 0.
        s = oidbook::forEachMember(&task, vista::DESCRIPTIONS, [&] {
            if ((readStatus = d_recread(seg, &task, 0)) != 0)
                return false;
            // Ends the text within the buffer even when a segment fills it completely.
            seg[vista::kDescriptionSize - 1] = 0;
            desc += seg;
            return true;
        });
        if (s == 0)
            s = readStatus;
        if (s != 0)
            return fail(s);
        std::string parent = info.parent ? oidOf.count(info.parent) ? oidOf[info.parent] : "?" : "-";
        Row r;
        r.oid = info.arcs();
        // The strings from link() are temporaries that live until this whole statement ends, so
        // their c_str() pointers hold during the call but must not be kept.
        r.line = sprintb("%s %s type=%u flags=0x%04x parent=%s child=%s left=%s right=%s desc=%u", info.oidText().c_str(),
                         info.name, info.types, info.flags, parent.c_str(), link(info.child, info.flags, kFlagChild).c_str(),
                         link(info.left, info.flags, kFlagLeft).c_str(), link(info.right, info.flags, kFlagRight).c_str(),
                         info.descriptionSize);
        if (!desc.empty())
            r.line += " " + desc;
        r.line += "\n";
        rows.push_back(std::move(r));
    }
    oidbook::close(&task);
    // Compares arcs as numbers, so 1.3.6.1.2 comes before 1.3.6.1.10, which a comparison of text
    // would reverse, and a node comes before those below it.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.oid < b.oid; });
    // Touched only now, so a dump that failed leaves the caller's text as it was.
    out->clear();
    for (const auto& r : rows)
        *out += r.line;
    return true;
}

} // namespace mibforge
