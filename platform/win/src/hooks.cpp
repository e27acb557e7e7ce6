#include "internal/hooks.h"

namespace hubwin::internal {

// Constant-initialised, so pieces may set hooks from their own static
// initialisers whatever the order of initialisation.
Hooks& hooks() {
    static Hooks h{};
    return h;
}

}  // namespace hubwin::internal
