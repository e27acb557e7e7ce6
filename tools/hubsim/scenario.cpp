/*
 * Reads scenario text into a list of items and gives typed access to each item's values.
 * parseScenario turns each line that is not blank or a comment into one item; loadScenario does so
 * for a file and puts the items of included files in the place of the include line. The code that
 * uses an item goes through an ItemReader, whose reads note the keys they ask for, and calls
 * finish last, which reports a key that no read asked for. Failures return false with the message
 * in error.
 */
#include "scenario.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace hubsim {

namespace {

std::string lineError(int line, const std::string& message) {
    return std::string("line ") + std::to_string(line) + ": " + message;
}

// Keys may be dotted: `port.admin=`, `rate.frames=`.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// Splits one line into its kind and its key=value pairs.
bool parseLine(const std::string& text, int line, ScenarioItem& item, std::string& error) {
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
    };
    auto word = [&] {
        size_t start = i;
        while (i < text.size() && isNameChar(text[i]))
            ++i;
        return text.substr(start, i - start);
    };
    item.line = line;
    skipBlanks();
    item.kind = word();
    if (item.kind.empty()) {
        error = lineError(line, "an item starts with its kind");
        return false;
    }
    for (;;) {
        skipBlanks();
        // A '#' starts a comment only where a key could start; inside a value, quoted or not, it
        // is an ordinary character.
        if (i >= text.size() || text[i] == '#')
            return true;
        std::string key = word();
        if (key.empty() || i >= text.size() || text[i] != '=') {
            error = lineError(line, "expected key=value after \"" + item.kind + "\"");
            return false;
        }
        ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            ++i;
            // There is no escape for a quote inside a quoted value: the next quote ends it.
            size_t end = text.find('"', i);
            if (end == std::string::npos) {
                error = lineError(line, "unterminated quoted value of " + key);
                return false;
            }
            value = text.substr(i, end - i);
            i = end + 1;
        } else {
            size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
                ++i;
            value = text.substr(start, i - start);
        }
        if (item.values.count(key)) {
            error = lineError(line, "key " + key + " given twice");
            return false;
        }
        item.values[key] = value;
    }
}

}  // namespace

bool parseScenario(const std::string& text, Scenario& out, std::string& error) {
    // The output is emptied first; when a line fails it keeps the items of the lines before it.
    out.items.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        ScenarioItem item;
        if (!parseLine(line, number, item, error))
            return false;
        out.items.push_back(std::move(item));
    }
    return true;
}

namespace {

// The first file is depth 0, so a chain of eight includes is read and a ninth fails. The limit
// also ends a file that includes itself.
constexpr int kMostIncludeDepth = 8;

bool loadScenarioAt(const std::string& path, Scenario& out, std::string& error, int depth) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot read ") + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Parsed into a list of its own, since parseScenario clears its output and out may already
    // hold the items of the including files.
    Scenario own;
    if (!parseScenario(text.str(), own, error)) {
        error = path + ": " + error;
        return false;
    }
    // `include file=NAME` reads another scenario (a family's declarations
    // shared by several device kinds) in its place; NAME is relative to
    // the including file's folder.
    for (ScenarioItem& item : own.items) {
        if (item.kind != "include") {
            out.items.push_back(std::move(item));
            continue;
        }
        auto file = item.values.find("file");
        if (file == item.values.end() || item.values.size() != 1) {
            error = path + ": " + lineError(item.line, "include takes file= alone");
            return false;
        }
        if (depth >= kMostIncludeDepth) {
            error = path + ": " + lineError(item.line, "includes nest too deep");
            return false;
        }
        std::string name = file->second;
        size_t slash = path.rfind('/');
        // From scenarios/a.txt, file=common.txt opens scenarios/common.txt; an absolute name, or
        // one from a path without a folder, is used as it stands.
        if (!name.empty() && name[0] != '/' && slash != std::string::npos)
            name = path.substr(0, slash + 1) + name;
        if (!loadScenarioAt(name, out, error, depth + 1))
            return false;
    }
    return true;
}

}  // namespace

bool loadScenario(const std::string& path, Scenario& out, std::string& error) {
    out.items.clear();
    return loadScenarioAt(path, out, error, 0);
}

bool ItemReader::fail(const std::string& message) {
    error_ = lineError(item_.line, item_.kind + ": " + message);
    return false;
}

bool ItemReader::text(const char* key, std::string& out) {
    // Noted even when the key is absent, as finish only asks whether some read knew the key.
    seen_.push_back(key);
    auto it = item_.values.find(key);
    if (it != item_.values.end())
        out = it->second;
    return true;
}

bool ItemReader::number(const char* key, int64_t lo, int64_t hi, int64_t& out) {
    seen_.push_back(key);
    auto it = item_.values.find(key);
    if (it == item_.values.end())
        return true;
    const std::string& v = it->second;
    // A lone minus is left to the digit test, which refuses it. The limit of 12 characters keeps
    // std::stoll far from overflow, which would throw.
    size_t i = (v.size() > 1 && v[0] == '-') ? 1 : 0;
    if (i == v.size() || v.size() > 12 || v.find_first_not_of("0123456789", i) != std::string::npos)
        return fail(std::string(key) + " must be a whole number, not \"" + v + "\"");
    int64_t n = std::stoll(v);
    if (n < lo || n > hi)
        return fail(std::string(key) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = n;
    return true;
}

bool ItemReader::u32(const char* key, uint32_t& out) {
    // Starts from the present value, so that an absent key writes back what was there.
    int64_t n = out;
    if (!number(key, 0, 4294967295LL, n))
        return false;
    out = static_cast<uint32_t>(n);
    return true;
}

bool ItemReader::i32(const char* key, int32_t lo, int32_t hi, int32_t& out) {
    int64_t n = out;
    if (!number(key, lo, hi, n))
        return false;
    out = static_cast<int32_t>(n);
    return true;
}

bool ItemReader::mac(const char* key, std::string& out) {
    seen_.push_back(key);
    auto it = item_.values.find(key);
    if (it == item_.values.end())
        return true;
    const std::string& v = it->second;
    std::string bytes;
    size_t i = 0;
    while (i < v.size()) {
        unsigned byte = 0;
        int digits = 0;
        // Takes one or two digits a byte, so 0-0-81 reads as 00-00-81, while 000081 fails for want
        // of a separator after the first two digits.
        while (i < v.size() && std::isxdigit(static_cast<unsigned char>(v[i])) && digits < 2) {
            byte = byte * 16 + static_cast<unsigned>(std::stoi(v.substr(i, 1), nullptr, 16));
            ++i;
            ++digits;
        }
        if (digits == 0)
            return fail(std::string(key) + " must be hexadecimal bytes such as 00-00-81-01-02-03");
        bytes.push_back(static_cast<char>(byte));
        if (i < v.size() && (v[i] == '-' || v[i] == ':'))
            ++i;
        else if (i < v.size())
            return fail(std::string(key) + " must be hexadecimal bytes such as 00-00-81-01-02-03");
    }
    out = bytes;
    return true;
}

bool ItemReader::finish() {
    // Call this after the last read: a key that is read later would be reported as unknown.
    for (const auto& [key, value] : item_.values)
        if (std::find(seen_.begin(), seen_.end(), key) == seen_.end())
            return fail("unknown key " + key);
    return true;
}

}  // namespace hubsim
