// The scenario file: what chassis the simulator plays. One item a line,
// "kind key=value key="quoted value" ...", '#' starts a comment.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hubsim {

using Arcs = std::vector<uint32_t>;

struct ScenarioItem {
    int line = 0;
    std::string kind;
    std::map<std::string, std::string> values;
};

// A parsed scenario: its items in file order.
struct Scenario {
    std::vector<ScenarioItem> items;
};

// Parses the text; on failure `error` names the line and the fault.
bool parseScenario(const std::string& text, Scenario& out, std::string& error);
bool loadScenario(const std::string& path, Scenario& out, std::string& error);

// Typed reads of one item's values, each reporting "line N: ..." on a bad
// value. An absent key leaves the output unchanged and succeeds.
class ItemReader {
public:
    ItemReader(const ScenarioItem& item, std::string& error) : item_(item), error_(error) {}
    bool text(const char* key, std::string& out);
    bool number(const char* key, int64_t lo, int64_t hi, int64_t& out);
    bool u32(const char* key, uint32_t& out);
    bool i32(const char* key, int32_t lo, int32_t hi, int32_t& out);
    // "00-00-81-01-02-03" (or with ':'), any number of bytes.
    bool mac(const char* key, std::string& out);
    // Fails for keys that no read asked for, so that a typing mistake in a
    // scenario is not silently ignored.
    bool finish();
    bool fail(const std::string& message);

private:
    const ScenarioItem& item_;
    std::string& error_;
    std::vector<std::string> seen_;
};

}  // namespace hubsim
