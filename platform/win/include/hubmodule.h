// How a library (or program) declares what it exports and carries its
// resources. Each library keeps one table of its exports:
//
//     HUBWIN_EXPORTS(
//         {1, "WEP", HUBWIN_PROC(WEP)},
//         {2, "LibMain", HUBWIN_PROC(LibMain)},
//         {3, "KVAR4_ALARMCREATE", HUBWIN_PROC(KVAR4_ALARMCREATE)})
//
// LoadLibrary calls the export named "LibMain" (hInstance, data segment,
// heap size, command line) at the first load and refuses the library when
// it answers 0; FreeLibrary calls "WEP" (or ordinal 1) at the last unload.
// Resources come from the library's resource script, compiled by the build
// (hubdesk_add_resources) into code that registers them the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wintypes.h"

extern "C" {
struct HubwinExport {
    WORD ordinal;
    const char* name;
    FARPROC proc;
};
}

typedef int (FAR PASCAL* LIBMAINPROC)(HINSTANCE instance, WORD dataSegment, WORD heapSize,
                                      LPSTR commandLine);
typedef int (FAR PASCAL* WEPPROC)(int parameter);

#define HUBWIN_PROC(f) reinterpret_cast<FARPROC>(&(f))

namespace hubwin {
// Both key their table by the shared object that holds `anchor`; call each
// once per library, from a static initialiser (the macros below do).
bool registerExports(const void* anchor, const HubwinExport* table, size_t count);
bool registerResources(const void* anchor, const uint8_t* data, size_t size);

// The heap size that LibMain is given (a test switch; 0 makes a library
// refuse to load, as one without a local heap did).
void setLibMainHeapSize(WORD heapSize);

// Calls a program's WinMain with its instance and its arguments joined by
// single blanks, and answers its exit code.
int runWinMain(int (*winMain)(HINSTANCE, HINSTANCE, LPSTR, int), int argc, char** argv);
}  // namespace hubwin

#define HUBWIN_EXPORTS(...)                                                                 \
    extern "C" {                                                                            \
    static const HubwinExport hubwin_export_table[] = {__VA_ARGS__};                       \
    }                                                                                       \
    [[maybe_unused]] static const bool hubwin_exports_registered = ::hubwin::registerExports(                \
        hubwin_export_table, hubwin_export_table,                                          \
        sizeof(hubwin_export_table) / sizeof(hubwin_export_table[0]))
