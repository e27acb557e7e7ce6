// Compile time of the standard modules into a fresh MIB database, and the
// store rate against the size of the database.
#include <mibc.h>
#include <pool.h>
#include <session.h>

#include <oidbook.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// mkdtemp replaces the X's in place and creates the directory, so the template is a writable array
// and two calls never share a path.
std::string tempDir() {
    char tmpl[] = "/tmp/mibforge_bench_XXXXXX";
    return mkdtemp(tmpl);
}

// One fixed time for all compiles, so that the clock does not vary what is stored between runs.
const hubclock::DateTime kTime{2000, 1, 1, 6, 0, 0, 0, 0};

// A failure is reported through the benchmark's state, with the compiler's error text, and not to
// the caller.
void compileInto(const std::string& dict, const std::vector<std::string>& files, benchmark::State& state) {
    mibforge::HeadlessPanel panel;
    std::vector<mibforge::CompileOutcome> outcomes;
    std::string error;
    if (!mibforge::compileFiles(dict, files, &panel, kTime, &outcomes, &error))
        state.SkipWithError(("compile failed: " + error).c_str());
}

void BM_CompileStandard(benchmark::State& state, std::vector<std::string> modules) {
    std::vector<std::string> files;
    for (const auto& m : modules)
        files.push_back(std::string(MIBFORGE_SHARED_DIR) + "/mibs/" + m + ".txt");
    std::string dir = tempDir();
    int64_t records = 0;
    for (auto _ : state) {
        // Deleting and creating the database stays outside the measured time. Each iteration needs
        // an empty one, or the second would compile modules that the first had already stored.
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string dict = dir + "/DBMIB.DBD";
        std::string error;
        mibforge::createDatabase(dict, &error);
        state.ResumeTiming();
        compileInto(dict, files, state);
        state.PauseTiming();
        std::string dump;
        mibforge::dumpDatabase(dict, &dump, &error);
        // Set to zero in each iteration, so that the counter shows one database's dump lines and
        // not the sum over the iterations.
        records = 0;
        for (char c : dump)
            records += c == '\n';
        // The clock must run again before the iteration ends, because the library stops it itself
        // after the last one.
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(records);
    fs::remove_all(dir);
}
// Real time is used so that waiting for the disk counts too, not just processor time.
BENCHMARK_CAPTURE(BM_CompileStandard, RFC1213, std::vector<std::string>{"RFC1213-MIB"})
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_CompileStandard, RFC1213_RFC1271, std::vector<std::string>{"RFC1213-MIB", "RFC1271-MIB"})
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A module of count objects in tables of 20 columns under base.
std::string syntheticModule(const std::string& name, int base, int count) {
    std::string t = name + " DEFINITIONS ::= BEGIN IMPORTS enterprises, Counter FROM RFC1155-SMI;\n";
    t += "grp" + std::to_string(base) + " OBJECT IDENTIFIER ::= { enterprises " + std::to_string(base) + " }\n";
    for (int i = 0; i < count; ++i) {
        // Object 45, for example, gets branch 2 and leaf 6: it is the sixth child of the third
        // branch. Leaves run from 1 to 20.
        int branch = i / 20, leaf = i % 20 + 1;
        // The branch is written just before its first object, so 45 objects give three branches,
        // numbered 1 to 3 under the group. The base is part of each label, which keeps the filling
        // module and the added one apart in one database.
        if (leaf == 1)
            t += "br" + std::to_string(base) + "x" + std::to_string(branch) + " OBJECT IDENTIFIER ::= { grp" +
                 std::to_string(base) + " " + std::to_string(branch + 1) + " }\n";
        t += "obj" + std::to_string(base) + "x" + std::to_string(i) +
             "s OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory DESCRIPTION \"A counter of the "
             "benchmark, long enough to take two segments of the description records.\" ::= { br" +
             std::to_string(base) + "x" + std::to_string(branch) + " " + std::to_string(leaf) + " }\n";
    }
    return t + "END\n";
}

// Databases already holding size records, built once per size.
std::string filledDatabase(int size) {
    // Kept for the life of the process, since filling is slow; callers copy the database and leave
    // the original as it is.
    static std::map<int, std::string> built;
    auto it = built.find(size);
    if (it != built.end())
        return it->second;
    std::string dir = tempDir();
    std::string dict = dir + "/DBMIB.DBD";
    std::string error;
    mibforge::createDatabase(dict, &error);
    if (size > 0) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the compiler opens it.
        std::ofstream(dir + "/fill.txt") << syntheticModule("FILL-MIB", 1000, size);
        mibforge::HeadlessPanel panel;
        mibforge::compileFiles(dict, {dir + "/fill.txt"}, &panel, kTime, nullptr, &error);
    }
    built[size] = dict;
    return dict;
}

void BM_StoreRate(benchmark::State& state) {
    int size = static_cast<int>(state.range(0));
    const int kAdded = 200;
    std::string source = filledDatabase(size);
    std::string dir = tempDir();
    std::ofstream(dir + "/add.txt") << syntheticModule("ADD-MIB", 2000, kAdded);
    for (auto _ : state) {
        state.PauseTiming();
        // Both files of the database are put back before each compile, so that the module is added
        // to a database of the given size and not to the last iteration's result.
        fs::copy_file(source, dir + "/DBMIB.DBD", fs::copy_options::overwrite_existing);
        fs::copy_file(oidbook::databaseFileOf(source), dir + "/DBMIB.d01", fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        compileInto(dir + "/DBMIB.DBD", {dir + "/add.txt"}, state);
    }
    // Items are the added definitions: 200 objects, 10 branches and the group, 211 per iteration.
    state.SetItemsProcessed(state.iterations() * (kAdded + kAdded / 20 + 1));
    // Counts the filling objects only; 1000 of them also bring 50 branches and a group.
    state.counters["db_records"] = size;
    fs::remove_all(dir);
}
BENCHMARK(BM_StoreRate)->Arg(0)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
