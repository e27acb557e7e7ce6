#include "session.h"

#include "dictionary.h"
#include "mibc.h"
#include "mibrec.h"
#include "pool.h"
#include "sprintb.h"

#include <oidbook.h>
#include <profile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace mibforge {

bool createDatabase(const std::string& dictionaryPath, std::string* error) {
    int code = 0;
    if (!writeDictionary(dictionaryPath, &code)) {
        if (error)
            *error = sprintb(stringText(29), code, dictionaryPath.c_str());
        return false;
    }
    VistaTask task;
    int s = oidbook::open(dictionaryPath, vista::OpenMode::Shared, true, &task);
    if (s != 0) {
        if (error)
            *error = stringText(11);
        return false;
    }
    oidbook::close(&task);
    return true;
}

IntlSettings readIntlSettings() {
    IntlSettings intl;
    intl.iDate = std::atoi(oidbook::winIniString("intl", "iDate", "0").c_str());
    intl.sDate = oidbook::winIniString("intl", "sDate", "/");
    intl.iTime = std::atoi(oidbook::winIniString("intl", "iTime", "0").c_str());
    intl.sTime = oidbook::winIniString("intl", "sTime", ":");
    return intl;
}

bool compileFiles(const std::string& dictionaryPath, const std::vector<std::string>& files, Panel* panel,
                  const hubclock::DateTime& now, std::vector<CompileOutcome>* outcomes, std::string* error) {
    Messages messages(panel);
    messages.setDatabase(dictionaryPath);
    messages.deleteErrorFile();
    messages.historyBanner(dictionaryPath, readIntlSettings(), now);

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
                outcomes->push_back({file, false, 0, 0});
            all = false;
            continue;
        }
        VistaTask task;
        if (oidbook::open(dictionaryPath, vista::OpenMode::Exclusive, false, &task) != 0) {
            messages.panelMessage(dictionaryPath, stringText(11), kLabelRef, 11, kStyleOk);
            if (error)
                *error = stringText(11);
            all = false;
            break;
        }
        Compiler compiler(&messages, &task);
        CompileOutcome outcome;
        outcome.file = file;
        outcome.accepted = compiler.compileFile(file);
        outcome.added = messages.progress().added;
        outcome.stored = messages.progress().current;
        oidbook::close(&task);
        all = all && outcome.accepted;
        if (outcomes)
            outcomes->push_back(outcome);
    }
    if (ownPool)
        pool::destroy();
    return all;
}

bool dumpDatabase(const std::string& dictionaryPath, std::string* out, std::string* error) {
    VistaTask task;
    if (oidbook::open(dictionaryPath, vista::OpenMode::Shared, false, &task) != 0) {
        if (error)
            *error = stringText(11);
        return false;
    }
    struct Row {
        std::vector<uint32_t> oid;
        std::string line;
    };
    std::map<DB_ADDR, std::string> oidOf;
    std::vector<std::pair<DB_ADDR, MibInfo>> records;
    unsigned char buf[vista::kMibInfoSize];
    for (int s = d_recfrst(vista::MIB_INFO, &task, 0); s == 0; s = d_recnext(vista::MIB_INFO, &task, 0)) {
        DB_ADDR a = 0;
        d_crget(&a, &task, 0);
        if (d_recread(buf, &task, 0) != 0)
            break;
        MibInfo info;
        info.unpack(buf);
        oidOf[a] = info.oidText();
        records.emplace_back(a, info);
    }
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
        if (d_crset(&addr, &task, 0) == 0 && d_setor(vista::DESCRIPTIONS, &task, 0) == 0) {
            char seg[vista::kDescriptionSize];
            for (int s = d_findfm(vista::DESCRIPTIONS, &task, 0); s == 0;
                 s = d_findnm(vista::DESCRIPTIONS, &task, 0)) {
                if (d_recread(seg, &task, 0) != 0)
                    break;
                seg[vista::kDescriptionSize - 1] = 0;
                desc += seg;
            }
        }
        std::string parent = info.parent ? oidOf.count(info.parent) ? oidOf[info.parent] : "?" : "-";
        Row r;
        r.oid = info.arcs();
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
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.oid < b.oid; });
    out->clear();
    for (const auto& r : rows)
        *out += r.line;
    return true;
}

} // namespace mibforge
