// The library's internal functions that the status window calls (its
// create functions of the windows it opens): not exported, so reached by
// their symbols in the loaded library, as a test opens those windows
// without the status window.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "windows.h"

namespace xewtest {

// `symbol` (a mangled name) of the library `library` was loaded as.
template <typename Function>
Function internalFunction(HINSTANCE library, const char* symbol) {
    Dl_info info = {};
    EXPECT_TRUE(dladdr(reinterpret_cast<void*>(GetProcAddress(library, "XEBRSTATUSCREATE")), &info));
    void* so = info.dli_fname ? dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD) : nullptr;
    EXPECT_TRUE(so);
    auto f = so ? reinterpret_cast<Function>(dlsym(so, symbol)) : nullptr;
    EXPECT_TRUE(f) << symbol;
    if (so)
        dlclose(so);
    return f;
}

} // namespace xewtest
