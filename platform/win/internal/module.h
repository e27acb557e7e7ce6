// The modules known to the process, for the resource loader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "wintypes.h"

namespace hubwin::internal {

struct ModuleResources {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The resources of a live instance (0 = the program), or none.
ModuleResources resourcesOf(HINSTANCE instance);
// The instance of the program itself, made at the first call.
HINSTANCE programInstance();

}  // namespace hubwin::internal
