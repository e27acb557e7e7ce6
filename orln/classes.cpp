// The registrations of the module windows' classes that LibMain makes with
// the others (the chassis, UPS, trap selection and front panel redundancy
// windows share their opening steps in windowkit.cpp).
#include "orln.h"

namespace orln {

bool RegisterTrapsClass(HINSTANCE i) { return RegisterLibraryClass(i, kTrapsClass, OLTRAPWNDPROC, 12); }
bool RegisterChassisClass(HINSTANCE i) { return RegisterLibraryClass(i, kChassisClass, OLCHASSISWNDPROC, 8); }
bool RegisterFpRedundancyClass(HINSTANCE i) {
    return RegisterLibraryClass(i, kFpRedundancyClass, OLFPREDUNDANCYWNDPROC, 8);
}
bool RegisterUpsClass(HINSTANCE i) { return RegisterLibraryClass(i, kUpsClass, OLUPSWNDPROC, 6); }

} // namespace orln
