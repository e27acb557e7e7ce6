// The texts of the chassis window ("b3chasis") and the UPS windows
// ("b3ups", "b3upssetup"), which they build from the values they read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brk3 {

// "OTHER", "TORV8", "TORV5", "TORV3", "MINITORV", "PXQV" for types 1 to 6,
// "-HLM" appended when `hlm` ("chassisHLM") is 2, the chassis's backplane
// bus; "Unknown (n)" for another type.
void FormatB3ChassisType(uint32_t type, uint32_t hlm, char* out, size_t size);

// The UPS models, "upsID" 257 ("Model 370") to 262 ("Model 2000").
constexpr uint32_t kFirstUpsModel = 257, kUpsModels = 6;
// The model's text; "Model Unknown" outside them.
const char* B3UpsModelText(uint32_t id);
// An uptime in hours: "23 hours", "1 day 1 hours", "2 days 1 hours".
void FormatB3UpsUptime(uint32_t hours, char* out, size_t size);

} // namespace brk3
