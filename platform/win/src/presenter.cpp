#include "internal/menu_internal.h"
namespace hubwin::internal {
bool interactiveMenus() { return false; }
}
