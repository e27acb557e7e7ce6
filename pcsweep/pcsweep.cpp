// pcsweep: collects this PC's inventory into the collection directory.
#include "pcsweep.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "drivemap.h"
#include "fixed_facts.h"
#include "linux_facts.h"

namespace pcsweep {

namespace {

const char* const kUsage[] = {
    "\nUSAGE: pcsweep [-d] [-w] [-n] [-m] [-?]\n\n  ",
    "\n       [-?] = Displays Help for SWEEPPC.EXE ",
    "\n       [-d] = Collect DOS Configuration Files ",
    "\n       [-w] = Collect WIN Configuration Files ",
    "\n       [-n] = Collect NET Configuration Files ",
    "\n       [-m] = Manually Set NET Configuration  ",
    "\n              ------------------------------- ",
    "\n              KS_NOS_TYPE  = Network Type     ",
    "\n              KS_NET_USER  = Network User     ",
    "\n              KS_NET_ADDR  = Network Address  ",
    "\n              KS_DRV_TYPE  = Network Xport Ver",
    "\n\n\n",
};

// Pairs an option with the Options member it sets, so that one loop serves the plain switches and
// a new one needs just a row in kFlags.
struct Flag {
    const char* option;
    int16_t Options::*flag;
};

const Flag kFlags[] = {
    {"-d", &Options::DosConfig},
    {"-w", &Options::WinConfig},
    {"-n", &Options::NetConfig},
    {"-m", &Options::ManConfig},
};

}  // namespace

// Works from left to right and stops at the first argument it does not know; options before it are
// already set by then. The help switch prints and goes on, so "-? -d" shows the usage and still
// collects the DOS files.
bool ProcessCommandLine(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-?") == 0) {
            for (const char* s : kUsage)
                std::fputs(s, stdout);
            continue;
        }
        if (std::strcmp(arg, "-debug") == 0) {
            options.Debug = 1;
            std::fputs("\nDebugging ON\n------------\n\n", stdout);
            continue;
        }
        bool known = false;
        for (const Flag& f : kFlags) {
            if (std::strcmp(arg, f.option) == 0) {
                options.*f.flag = 1;
                known = true;
            }
        }
        if (!known) {
            std::printf("\nERROR: Invalid Argument: %s\n\n", arg);
            return false;
        }
    }
    return true;
}

// Leaves out in one of three states: not set, where files go under their bare names; set and
// usable, with the mapped directory in dir; or set and not usable with an empty dir, when mapPath
// gives no path. That last state returns true here and ends later in ProcessResults as a failed
// open.
bool ReadCollectionDir(CollectionDir& out) {
    const char* value = std::getenv("KS_COLLECTION_PATH");
    out = CollectionDir{};
    if (!value)
        return true;
    // A value of exactly 1024 characters is still taken.
    if (std::strlen(value) > kMaxCollectionPath) {
        std::printf("\nERROR: KS_COLLECTION_PATH is longer than %zu characters\n\n", kMaxCollectionPath);
        return false;
    }
    out.set = true;
    std::optional<std::string> dir = pcdos::mapPath(value);
    out.usable = dir.has_value();
    out.dir = dir.value_or(std::string());
    return true;
}

// Settles the arguments, the directory and the source of facts before it gathers anything, so that
// a wrong setting stops the run early. The same facts object serves twice: for the inventory and,
// in ProcessResults, for the local time of the audit.
int Run(int argc, char** argv) {
    Options options;
    if (!ProcessCommandLine(argc, argv, options))
        return kStatusBadArgument;
    CollectionDir out;
    if (!ReadCollectionDir(out))
        return kStatusBadArgument;

    std::unique_ptr<pcdos::Facts> facts;
    // A facts file stands in for the PC's services: it replays another PC's
    // inventory, and it makes runs repeatable for testing.
    if (const char* file = std::getenv("PCSWEEP_FACTS"); file && *file) {
        auto fixed = std::make_unique<pcdos::FixedFacts>();
        std::string error;
        if (!pcdos::loadFixedFacts(file, *fixed, error)) {
            std::printf("\nERROR: %s\n\n", error.c_str());
            return kStatusBadArgument;
        }
        facts = std::move(fixed);
    } else {
        facts = std::make_unique<pcdos::LinuxFacts>();
    }

    Inventory inv;
    CollectInventory(*facts, inv);
    int status = ProcessResults(options, inv, *facts, out);
    std::fflush(stdout);
    return status;
}

}  // namespace pcsweep
