// The command line and the run of the collector.
#pragma once

#include "results.h"

namespace pcsweep {

// The longest KS_COLLECTION_PATH taken; a longer one is refused.
inline constexpr size_t kMaxCollectionPath = 1024;

// Sets the option flags, printing the usage or the debug notice; false
// after printing the error for an invalid argument.
bool ProcessCommandLine(int argc, char** argv, Options& options);

// Reads KS_COLLECTION_PATH; false after printing the error for one too long.
bool ReadCollectionDir(CollectionDir& out);

// The whole run; gives the exit status.
int Run(int argc, char** argv);

}  // namespace pcsweep
