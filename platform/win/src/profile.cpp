// Profile files: read with the window system's rules (sections and keys
// without case, the first of duplicates wins, defaults exactly as given),
// written whole through a temporary file and a rename.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "winprofile.h"

namespace {

// Picks the folder by the first variable that is set and not empty: HUBDESK_WINDIR as it stands,
// then XDG_CONFIG_HOME with /hubdesk added, then HOME with /.config/hubdesk. Without HOME the path
// starts at ".", so it then depends on the current folder. The environment is read again at each
// call, so a changed variable moves the files at once.
std::string windowsDirectory() {
    if (const char* dir = getenv("HUBDESK_WINDIR"); dir && *dir) return dir;
    if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/hubdesk";
    const char* home = getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/hubdesk";
}

// A name without a folder lives in the windows directory, as WIN.INI does.
std::string profilePath(LPCSTR fileName) {
    std::string name = fileName ? fileName : "";
    if (name.find('/') != std::string::npos) return name;
    return windowsDirectory() + "/" + name;
}

std::string winIni() { return windowsDirectory() + "/WIN.INI"; }

// A file that cannot be opened reads as no lines, the same as an empty one. Lines end at LF and
// one CR before it is dropped, so "a\r\nb" gives "a" and "b"; the last line counts even without a
// line end.
std::vector<std::string> readFile(const std::string& path) {
    std::vector<std::string> lines;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return lines;
    std::string line;
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!line.empty()) {
        if (line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    fclose(f);
    return lines;
}

// The lines of each profile read, kept while the file stays as it was
// (same file, size and modification time): a window that asks WIN.INI at
// every request does not read the file each time.
struct Cached {
    // Device and inode are compared besides size and time because writeWhole puts a new file in
    // place by rename: the new file can have the old size, but it is a different inode.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::vector<std::string> lines;
};

// Allocated once and not freed, so the map can still be used while other static objects are being
// destroyed at exit.
std::map<std::string, Cached>& cache() {
    static auto* c = new std::map<std::string, Cached>;
    return *c;
}

// Counts the reads that got past the cache; profileFileReads hands it out. A file that stat cannot
// find is not counted, since readLines returns before this.
long g_fileReads = 0;

// Hands back a copy of the lines, so a caller may change them without touching the cache. The stat
// comes before the read: if the file changes in between, the entry holds the older stamp, the next
// call sees a mismatch and reads again.
std::vector<std::string> readLines(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        // A file that is gone must not leave its old lines behind for a later file at the same
        // path.
        cache().erase(path);
        return {};
    }
    auto it = cache().find(path);
    if (it != cache().end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
        it->second.size == st.st_size && it->second.modified.tv_sec == st.st_mtim.tv_sec &&
        it->second.modified.tv_nsec == st.st_mtim.tv_nsec)
        return it->second.lines;
    ++g_fileReads;
    std::vector<std::string> lines = readFile(path);
    // File times are coarse (a few milliseconds): a file changed within the
    // last two seconds could change again without its time moving, so it
    // is kept only once it has settled.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // With a modification time of 100, a read at second 101 is not kept and one at 102 is. Until
    // then each request reads the file again.
    if (now.tv_sec - st.st_mtim.tv_sec >= 2)
        cache()[path] = Cached{st.st_dev, st.st_ino, st.st_size, st.st_mtim, lines};
    else
        cache().erase(path);
    return lines;
}

// Strips spaces and tabs only, at both ends; a line of nothing else becomes the empty string.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Text after the first ] is ignored and blanks inside the brackets are trimmed, so "[ Fonts ] x"
// names Fonts. The name is written only when the answer is true, which lets readProfile keep its
// current section across ordinary lines.
bool sectionHeader(const std::string& line, std::string* name) {
    std::string t = trim(line);
    if (t.size() < 2 || t[0] != '[') return false;
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    *name = trim(t.substr(1, close - 1));
    return true;
}

// Splits at the first =, so "a = b=c" gives key "a" and value "b=c". Comment lines, lines that
// open with [ and lines without = are refused. For "=x" the answer is false too, yet key and value
// have been overwritten by then, so use them only after true.
bool keyLine(const std::string& line, std::string* key, std::string* value) {
    std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = trim(t.substr(0, eq));
    *value = trim(t.substr(eq + 1));
    // A value in matching quotes is given without them.
    if (value->size() >= 2 && (*value)[0] == '"' && value->back() == '"')
        *value = value->substr(1, value->size() - 2);
    return !key->empty();
}

// The right side must not be null: strcasecmp would read through it. Callers test section and key
// before they get here.
bool same(const std::string& a, LPCSTR b) { return strcasecmp(a.c_str(), b) == 0; }

// Copies a list of NUL-terminated names ending with an extra NUL, cut to
// the buffer as the window system cuts it; answers the count without the
// final NUL.
int copyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
    if (size <= 0) return 0;
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    int at = 0;
    for (const std::string& n : names) {
        for (char c : n) {
            if (at >= size - 2) goto full;
            buffer[at++] = c;
        }
        if (at >= size - 2) goto full;
        buffer[at++] = 0;
    }
    buffer[at] = 0;
    return at;
full:
    buffer[at] = 0;
    buffer[at + 1] = 0;
    return size - 2;
}

// Cuts the text to size - 1 characters so the NUL fits, and answers the length without it. A
// caller sees a cut only as an answer of size - 1.
int copyString(const std::string& s, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    int n = std::min<int>(static_cast<int>(s.size()), size - 1);
    memcpy(buffer, s.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

// One pass serves three requests: no section lists the section names, a section without a key
// lists its keys, and both give one value. The default is used only in the last case; a list
// request for a section that is not there gives an empty list.
int readProfile(const std::string& path, LPCSTR section, LPCSTR key, LPCSTR defaultValue,
                LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::vector<std::string> lines = readLines(path);
    std::vector<std::string> names;
    std::string current, k, v;
    bool inSection = false;
    for (const std::string& line : lines) {
        if (sectionHeader(line, &current)) {
            if (!section) names.push_back(current);
            // Set again at each header, so a second section of the same name is searched as well
            // when the first lacks the key.
            inSection = section && same(current, section);
            continue;
        }
        if (!inSection || !keyLine(line, &k, &v)) continue;
        if (!key) {
            names.push_back(k);
            continue;
        }
        // Returning at the first hit is what makes the first of duplicate keys win.
        if (same(k, key)) return copyString(v, buffer, size);
    }
    if (!section || !key) return copyList(names, buffer, size);
    return copyString(defaultValue ? defaultValue : "", buffer, size);
}

UINT readInt(const std::string& path, LPCSTR section, LPCSTR key, int defaultValue) {
    // A marker passed as the default tells a missing key from one with an empty value: the first
    // gives defaultValue, the second reads as 0.
    const char kMissing[] = "\x01missing";
    char buf[64];
    readProfile(path, section, key, kMissing, buf, sizeof buf);
    if (strcmp(buf, kMissing) == 0) return static_cast<UINT>(defaultValue);
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long value = 0;
    // Hexadecimal is taken only with the prefix, so "0x1F" gives 31. Otherwise reading stops at
    // the first character that is no digit: "12abc" gives 12 and "abc" gives 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        value = strtol(p + 2, nullptr, 16);
    else
        for (; *p >= '0' && *p <= '9' && value < 0x7FFFFFFF / 10; ++p) value = value * 10 + (*p - '0');
    // A negative value reads as 0, as the window system gives it.
    return negative ? 0u : static_cast<UINT>(value);
}

// Works from the far end back: a missing folder first has its parent made by the same method. An
// existing path that is not a folder answers false.
bool makeDirectories(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st{};
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = dir.find_last_of('/');
    // A slash at position 0 is the root, which needs no making, so the recursion ends there.
    if (slash != std::string::npos && slash > 0 && !makeDirectories(dir.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may make the folder between the stat and
    // the mkdir.
    return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

// Replaces the file in one step: the new text goes to a temporary file, is flushed to disk, and
// only then takes the real name. Until the rename the old file stays whole, and after a failure
// the temporary file is removed.
bool writeWhole(const std::string& path, const std::vector<std::string>& lines) {
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!makeDirectories(dir)) return false;
    // The temporary file lies beside the target because rename works only within one file system.
    // mkstemp replaces the six X characters in place, hence the writable copy of the name.
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    struct stat st{};
    mode_t mode = 0666;
    if (stat(path.c_str(), &st) == 0) {
        // mkstemp creates the file for its owner alone, so the rights of the file being replaced
        // are carried over; a new file gets 0666 less the process mask.
        mode = st.st_mode & 07777;
    } else {
        // The mask can be read with umask only by setting it, so it is put back right away.
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    fchmod(fd, mode);
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    bool ok = true;
    // write may take just part of the text, so the loop goes on from what was done and repeats
    // after an interrupting signal.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    // close stands first in the expression so that it runs even when an earlier step failed;
    // otherwise the descriptor would stay open.
    ok = close(fd) == 0 && ok;
    cache().erase(path);
    if (ok && rename(name.data(), path.c_str()) == 0) return true;
    unlink(name.data());
    return false;
}

// Copies the lines to out with one change made on the way. A null key removes a section, a null
// value removes a key, and otherwise the value is replaced where it stands or added. Lines that
// are not concerned, comments included, go through unchanged.
bool writeProfile(const std::string& path, LPCSTR section, LPCSTR key, LPCSTR value) {
    if (!section) return true;  // nothing to write: the cache flush of old
    std::vector<std::string> lines = readLines(path);
    std::vector<std::string> out;
    std::string current, k, v;
    bool inSection = false, sawSection = false, done = false;
    size_t insertAt = 0;  // after the last key line of the section
    for (const std::string& line : lines) {
        std::string name;
        if (sectionHeader(line, &name)) {
            // Once the change is made no further header matches, so later sections of the same
            // name are copied as they are.
            bool matches = !done && same(name, section);
            if (inSection && !key) inSection = false;
            inSection = matches;
            if (matches) {
                sawSection = true;
                if (!key) {
                    done = true;
                    continue;  // the whole section goes
                }
                out.push_back(line);
                insertAt = out.size();
                continue;
            }
            out.push_back(line);
            continue;
        }
        if (inSection && !key) continue;
        // The key keeps the spelling it has in the file; only the value is new.
        if (inSection && !done && keyLine(line, &k, &v) && same(k, key)) {
            done = true;
            if (value) out.push_back(k + "=" + value);
            continue;
        }
        out.push_back(line);
        // Blank lines do not move the insertion point. With "[A]", "x=1", "", "[B]" it stops at 2,
        // so a key added to A lands right after x=1 and the blank line still separates the
        // sections.
        if (inSection && !trim(line).empty()) insertAt = out.size();
    }
    // When the section was not there the file is left untouched, and that counts as success.
    if (!key) return sawSection ? writeWhole(path, out) : true;
    if (!done) {
        if (!value) return true;  // deleting what is not there
        std::string entry = std::string(key) + "=" + value;
        if (sawSection) {
            out.insert(out.begin() + static_cast<long>(insertAt), entry);
        } else {
            // A new section is set off by a blank line unless the file is empty or already ends
            // with one.
            if (!out.empty() && !trim(out.back()).empty()) out.push_back("");
            out.push_back(std::string("[") + section + "]");
            out.push_back(entry);
        }
    }
    return writeWhole(path, out);
}

}  // namespace

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    return readProfile(winIni(), section, key, defaultValue, buffer, size);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
    return readInt(winIni(), section, key, defaultValue);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return writeProfile(winIni(), section, key, value) ? TRUE : FALSE;
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                            int size, LPCSTR fileName) {
    return readProfile(profilePath(fileName), section, key, defaultValue, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
    return readInt(profilePath(fileName), section, key, defaultValue);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    // Without a name the path would be the windows directory itself, so the write is refused
    // before anything is touched.
    if (!fileName || !*fileName) return FALSE;
    return writeProfile(profilePath(fileName), section, key, value) ? TRUE : FALSE;
}

// On success the answer is the length without the NUL; when the buffer is missing or too small it
// is the size needed with the NUL. For "/a/b" a buffer of 5 gives 4, and a buffer of 4 is set to
// the empty string and gives 5. An answer larger than or equal to size therefore means nothing was
// copied.
UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    std::string dir = windowsDirectory();
    if (!buffer || size == 0) return static_cast<UINT>(dir.size() + 1);
    if (dir.size() + 1 > size) {
        buffer[0] = 0;
        return static_cast<UINT>(dir.size() + 1);
    }
    memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<UINT>(dir.size());
}

namespace hubwin {
long profileFileReads() { return g_fileReads; }
}  // namespace hubwin
