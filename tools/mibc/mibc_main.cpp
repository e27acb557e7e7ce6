// mibc: a command-line driver of the MIB compiler for builds and tests.
//
//   mibc create [--replace] DICTIONARY.DBD
//   mibc compile [options] DICTIONARY.DBD FILE...
//   mibc dump DICTIONARY.DBD
//
// compile options: --warnings=prompt|log|cancel (default log),
// --question=ok|cancel (default ok), --time=YYYY-MM-DDTHH:MM:SS (the time
// in the history banner), --echo (every message to stderr).
// Exit status: 0 done; 1 a file rejected, a record not added (each named
// with its reason on standard error), a database that cannot be opened,
// read or written (with its path and the reason), or create meeting an
// existing database without --replace; 2 usage.
#include <session.h>

#include <clock.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fputs("usage: mibc create [--replace] DICTIONARY.DBD\n"
               "       mibc compile [--warnings=prompt|log|cancel] [--question=ok|cancel]\n"
               "                    [--time=YYYY-MM-DDTHH:MM:SS] [--echo] DICTIONARY.DBD FILE...\n"
               "       mibc dump DICTIONARY.DBD\n",
               stderr);
    return 2;
}

bool parseTime(const char* text, hubclock::DateTime& t) {
    int y, mo, d, h, mi, s;
    if (std::sscanf(text, "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
        return false;
    t = hubclock::DateTime{y, mo, d, 0, h, mi, s, 0};
    int64_t days = hubclock::daysFromCivil(y, mo, d);
    t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    std::string command = argv[1];
    std::string error;
    if (command == "create") {
        bool replace = std::strcmp(argv[2], "--replace") == 0;
        if (replace && argc < 4)
            return usage();
        if (!mibforge::createDatabase(argv[replace ? 3 : 2], &error, replace)) {
            std::fprintf(stderr, "mibc: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "dump") {
        std::string out;
        if (!mibforge::dumpDatabase(argv[2], &out, &error)) {
            std::fprintf(stderr, "mibc: %s\n", error.c_str());
            return 1;
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }
    if (command != "compile")
        return usage();

    mibforge::HeadlessPanel::Options options;
    hubclock::DateTime now = hubclock::localNow();
    int i = 2;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        std::string opt = argv[i];
        if (opt == "--warnings=prompt")
            options.warningAnswer = mibforge::kAnswerPrompt;
        else if (opt == "--warnings=log")
            options.warningAnswer = mibforge::kAnswerLog;
        else if (opt == "--warnings=cancel")
            options.warningAnswer = mibforge::kAnswerCancel;
        else if (opt == "--question=ok")
            options.questionAnswer = mibforge::kAnswerOk;
        else if (opt == "--question=cancel")
            options.questionAnswer = mibforge::kAnswerCancel;
        else if (opt == "--echo")
            options.echo = true;
        else if (opt.rfind("--time=", 0) == 0 && parseTime(argv[i] + 7, now))
            continue;
        else
            return usage();
    }
    if (argc - i < 2)
        return usage();
    std::string dictionary = argv[i++];
    std::vector<std::string> files(argv + i, argv + argc);
    mibforge::HeadlessPanel panel(options);
    std::vector<mibforge::CompileOutcome> outcomes;
    bool ok = mibforge::compileFiles(dictionary, files, &panel, now, &outcomes, &error);
    for (const auto& o : outcomes) {
        std::fprintf(stderr, "mibc: %s: %s, %u of %u records added\n", o.file.c_str(),
                     o.accepted ? "accepted" : "rejected", o.added, o.stored);
        for (const auto& r : o.refused)
            std::fprintf(stderr, "mibc: %s: not added: %s\n", o.file.c_str(), r.c_str());
    }
    if (!error.empty())
        std::fprintf(stderr, "mibc: %s\n", error.c_str());
    return ok ? 0 : 1;
}
