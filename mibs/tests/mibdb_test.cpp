// The default MIB database agrees with the public standard modules on
// every name both define.
#include <session.h>

#include <gtest/gtest.h>
#include <tempdir.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

// An unset variable yields an empty string, since building std::string from the null pointer of
// getenv is undefined. A path made from it then starts at "/mibdb", and the failed dump assertion
// prints it.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// name -> identifiers (a name may occur under several parents).
std::multimap<std::string, std::string> namesOf(const std::string& dump) {
    std::multimap<std::string, std::string> names;
    std::istringstream in(dump);
    std::string oid, name, rest;
    // The two extractions skip white space and take the identifier and the name; getline then
    // swallows what is left of the line, so the next turn starts at the next line's identifier.
    while (in >> oid >> name && std::getline(in, rest))
        names.emplace(name, oid);
    return names;
}

// Our names are looked up in the standard set and not the other way round, so a standard name that
// our database lacks is not reported. Our database was built beforehand; the standard one is
// compiled here from the module texts.
TEST(DefaultMibDatabase, NamesHaveTheStandardIdentifiers) {
    std::string ours = env("HUBDESK_BINARY_DIR") + "/mibdb/DBMIB.DBD";
    std::string dump, error;
    ASSERT_TRUE(mibforge::dumpDatabase(ours, &dump, &error)) << ours << ": " << error;
    auto own = namesOf(dump);
    // An empty or badly cut dump would let the loops below pass with nothing to compare; this
    // floor rules that out.
    EXPECT_GT(own.size(), 550u);
    // One name, one object: a name lookup never has to guess.
    for (auto it = own.begin(); it != own.end(); it = own.upper_bound(it->first))
        EXPECT_EQ(own.count(it->first), 1u) << it->first << " is defined more than once";
    // The order of the two tests matters: file_size throws for a missing file, so existence is
    // asked first.
    std::string err = env("HUBDESK_BINARY_DIR") + "/mibdb/DBMIB.ERR";
    EXPECT_TRUE(!std::filesystem::exists(err) || std::filesystem::file_size(err) == 0)
        << "our modules compile without a message";

    const testkit::TempDir folder("mibdb_test");
    const std::string dir = folder.str();
    std::string dict = dir + "/STD.DBD";
    ASSERT_TRUE(mibforge::createDatabase(dict, &error)) << error;
    std::vector<std::string> files;
    for (const char* m : {"RFC1213-MIB", "RFC1271-MIB", "TOKEN-RING-RMON-MIB", "RFC1231-MIB", "RFC1286-MIB",
                          "RFC1516-MIB"})
        files.push_back(env("HUBDESK_SHARED_DIR") + "/mibs/" + m + ".txt");
    mibforge::HeadlessPanel panel;
    ASSERT_TRUE(mibforge::compileFiles(dict, files, &panel, {2000, 1, 1, 6, 0, 0, 0, 0}, nullptr, &error)) << error;
    std::string standardDump;
    ASSERT_TRUE(mibforge::dumpDatabase(dict, &standardDump, &error)) << error;
    auto standard = namesOf(standardDump);

    int shared = 0;
    for (const auto& [name, oid] : own) {
        auto range = standard.equal_range(name);
        if (range.first == range.second)
            continue;
        ++shared;
        // A standard name can have several identifiers, one for each parent it occurs under;
        // agreement with one of them is enough. The failure message quotes just the first.
        bool same = false;
        for (auto it = range.first; it != range.second; ++it)
            same |= it->second == oid;
        EXPECT_TRUE(same) << name << " is " << oid << " here but " << range.first->second << " in the standard";
    }
    EXPECT_GT(shared, 500) << "most of our names are standard ones";
    // The 802.5 objects of the experimental branch carry names of our own.
    EXPECT_EQ(own.count("ieee8025RingSpeed"), 1u);
    EXPECT_EQ(own.find("ieee8025RingSpeed")->second, "1.3.6.1.3.4.1.1.6");
    EXPECT_EQ(own.find("ieee8025StatsLineErrors")->second, "1.3.6.1.3.4.2.1.2");
}

// The chassis, clock and UPS objects are one set for every chassis window:
// the ones a request template reads stand at the template's tail.
TEST(DefaultMibDatabase, ChassisClockAndUpsObjectsStandWhereTheChassisWindowsReadThem) {
    std::string ours = env("HUBDESK_BINARY_DIR") + "/mibdb/DBMIB.DBD";
    std::string dump, error;
    ASSERT_TRUE(mibforge::dumpDatabase(ours, &dump, &error)) << ours << ": " << error;
    auto own = namesOf(dump);
    // The prefix ends with its dot, so "2.4.3" completes to "1.3.6.1.4.1.64999.2.4.3".
    const std::string v = "1.3.6.1.4.1.64999.";
    const std::pair<const char*, std::string> table[] = {
        {"deviceTime", v + "1.1.1.4"},       {"deviceDate", v + "1.1.1.5"},
        {"chassisHLM", v + "1.6.1.3.4"},     {"chassisType", v + "2.4.3"},
        {"chassisHWRev", v + "2.4.4"},       {"chassisAlarmEna", v + "2.4.5"},
        {"chassisAlarmState", v + "2.4.6"},  {"upsID", v + "2.7.1"},
        {"upsUpTime", v + "2.7.2"},          {"upsTest", v + "2.7.3"},
        {"upsBatteryCapacity", v + "2.7.4"}, {"upsACLineVoltsIn", v + "2.7.5"},
        {"upsBatteryVoltsOut", v + "2.7.6"}, {"upsDisconnect", v + "2.7.7"},
    };
    for (const auto& [name, oid] : table) {
        auto it = own.find(name);
        // A missing name ends the test here because the next line dereferences the iterator; a
        // wrong identifier is noted and the loop goes on.
        ASSERT_NE(it, own.end()) << name;
        EXPECT_EQ(it->second, oid) << name;
    }
}

} // namespace
