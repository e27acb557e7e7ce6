// Dialog templates built in memory for tests that run dialogs without a
// resource script.
#pragma once

#include "internal/dialog_bytes.h"

namespace wintest {
using DialogTemplateBuilder = hubwin::internal::DialogTemplateBuilder;
}  // namespace wintest
