// What the simulated hub received and MIB names as dotted identifiers
// (pdurecord.h), as KVAR4's tests name them; and the module's scenario with
// its repeater family edited.
#pragma once

#include <pdurecord.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace k4test {

using testkit::oidOf;
using testkit::Received;
using testkit::receivedPdus;

// orln.scenario as one text, with the shared repeater family it includes
// put in its place after `edit` has changed it (a column left out, a
// column's source replaced).
inline std::string moduleScenarioWith(const std::function<void(std::string& family)>& edit) {
    const char* source = std::getenv("HUBDESK_SOURCE_DIR");
    const std::string dir = std::string(source ? source : ".") + "/tools/hubsim/scenarios/";
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::string family = read(dir + "shared/repeater4.scenario");
    edit(family);
    std::string whole = read(dir + "orln.scenario");
    const std::string include = "include file=shared/repeater4.scenario";
    const size_t at = whole.find(include);
    if (at != std::string::npos)
        whole.replace(at, include.size(), family);
    return whole;
}

} // namespace k4test
