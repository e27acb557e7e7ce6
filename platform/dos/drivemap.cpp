/*
 * Turns DOS paths into Linux paths by replacing the drive letter with a directory taken from the
 * environment. mapPath asks driveRoot for that directory, then appends the rest of the path to it
 * through the same normalizing step. The environment is read on every call, and nothing here
 * checks that a directory exists.
 */
#include "drivemap.h"

#include <cctype>
#include <cstdlib>

namespace pcdos {

namespace {

bool isDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Appends text to out with '\' turned into '/' and runs of separators merged.
void appendNormalized(std::string& out, std::string_view text) {
    for (char c : text) {
        if (isSeparator(c)) {
            // The check looks at out rather than text, so separators also merge where two appended
            // pieces meet: root "/" followed by "\DOS" gives "/DOS".
            if (!out.empty() && out.back() == '/')
                continue;
            out += '/';
            continue;
        }
        out += c;
    }
}

}  // namespace

std::optional<std::string> driveRoot(char letter) {
    if (!isDriveLetter(letter))
        return std::nullopt;
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::string name = "PCSWEEP_DRIVE_";
    name += upper;
    const char* value = std::getenv(name.c_str());
    // A variable that is set but empty counts as unset, so C: still falls back to "/".
    if (value && *value)
        return std::string(value);
    if (upper == 'C')
        return std::string("/");
    return std::nullopt;
}

std::optional<std::string> mapPath(std::string_view path) {
    std::string out;
    if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) {
        std::optional<std::string> root = driveRoot(path[0]);
        if (!root)
            return std::nullopt;
        appendNormalized(out, *root);
        path.remove_prefix(2);
        // "C:name" is relative to the drive's current directory, which for
        // us is always its root.
        if (!path.empty() && !isSeparator(path.front()) && (out.empty() || out.back() != '/'))
            out += '/';
    }
    appendNormalized(out, path);
    return out;
}

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && !isSeparator(out.back()))
        out += '/';
    out += name;
    return out;
}

}  // namespace pcdos
