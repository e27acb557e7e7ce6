// Fuzz target: any bytes as a MIB file through the scanner, the grammar and
// pass 1. Pass 2 is declined at its question, so nothing is stored.
#include "mibc.h"
#include "msgs.h"
#include "panel.h"
#include "pool.h"

#include <vista.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/mib_fuzz_" + std::to_string(getpid()) + ".mib";
    static const bool cleanup = std::atexit([] { ::unlink(path.c_str()); }) == 0;
    (void)cleanup;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    mibforge::pool::create(true);
    mibforge::pool::lockAll();
    mibforge::HeadlessPanel::Options options;
    options.questionAnswer = mibforge::kAnswerCancel;
    options.warningAnswer = mibforge::kAnswerPrompt;
    mibforge::HeadlessPanel panel(options);
    mibforge::Messages messages(&panel);
    VistaTask task; // never opened: nothing reaches the record layer
    mibforge::Compiler compiler(&messages, &task);
    compiler.compileFile(path);
    mibforge::pool::destroy();
    return 0;
}
