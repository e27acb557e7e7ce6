// hubrc: compiles a module's resource script into a C++ source that
// carries the resources and registers them with the module.
//   hubrc SCRIPT.rc OUTPUT.cpp [-I folder]... [-d DEPFILE]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "rc.h"

namespace {

// Exit status 2 marks a bad command line, apart from the 1 that main returns when compiling or
// writing fails.
int usage() {
    fprintf(stderr, "usage: hubrc SCRIPT.rc OUTPUT.cpp [-I folder]... [-d DEPFILE]\n");
    return 2;
}

// Make's form: the output, a colon, every file read (blanks escaped).
std::string depfileText(const std::string& output, const std::vector<std::string>& deps) {
    auto escape = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == ' ') out += '\\';
            out += c;
        }
        return out;
    };
    std::string text = escape(output) + ":";
    // Each dependency goes on its own backslash-continued line, so the rule stays one logical line
    // for make.
    for (const std::string& d : deps) text += " \\\n  " + escape(d);
    return text + "\n";
}

// An output that already holds the same text is left untouched, so its timestamp stays and nothing
// that depends on it is rebuilt. A file that is missing or can't be read is simply written.
bool writeIfChanged(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == text) return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

// The script is compiled fully in memory before anything is written, so a script with an error
// leaves the existing output as it was. The dependency file comes last, after the source was
// written.
int main(int argc, char** argv) {
    std::vector<std::string> positional, includes;
    std::string depfile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given as the last argument has no value; it fails this test and ends in the
        // usage message through the dash check.
        if (a == "-I" && i + 1 < argc) {
            includes.push_back(argv[++i]);
        } else if (a == "-d" && i + 1 < argc) {
            depfile = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return usage();
    hubrc::Result result;
    if (!hubrc::compile(positional[0], includes, result)) {
        fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    if (!writeIfChanged(positional[1], hubrc::asSource(result.blob))) {
        fprintf(stderr, "%s: cannot write\n", positional[1].c_str());
        return 1;
    }
    if (!depfile.empty() && !writeIfChanged(depfile, depfileText(positional[1], result.dependencies))) {
        fprintf(stderr, "%s: cannot write\n", depfile.c_str());
        return 1;
    }
    return 0;
}
