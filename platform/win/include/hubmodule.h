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
// Ordinal 0 is no ordinal: the export is found by name only (a LibMain
// that must leave the ordinals of a library's table to its functions).
// Resources come from the library's resource script, compiled by the build
// (hubdesk_add_resources) into code that registers them the same way.
//
// A library that calls another library's functions imports them by
// ordinal into procedure pointers of its own (slots), once in one source:
//
//     static KVAR4CREATEPROC kvar4AlarmCreate;  // typed, starts null
//     HUBWIN_IMPORTS(
//         HUBWIN_IMPORT("KVAR4", 2, "KVAR4_ALARMCREATE", kvar4AlarmCreate),
//         HUBWIN_IMPORT("KVAR4", 10, "KVAR4_STATCREATE", kvar4StatCreate))
//
// When LoadLibrary loads the importer it first loads each library named
// (LoadLibrary("KVAR4.DLL"), once per library however many imports name
// it: that library's own imports and LibMain run, its classes and
// resources exist), then writes each slot with the export of that ordinal,
// and only then runs the importer's LibMain. The export must carry the
// name given (compared without case): an ordinal that names another
// function would be called with the wrong arguments. A library that is
// missing or refuses to load refuses the importer with that library's
// code; a missing ordinal or another name with HINSTANCE_ERROR_INVALID_FILE.
// Either way the libraries loaded for it are freed again and the
// importer's LibMain never runs. The last FreeLibrary of the importer
// runs its WEP, clears its slots and frees each imported library once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "wintypes.h"

extern "C" {
struct HubwinExport {
    WORD ordinal;
    const char* name;
    FARPROC proc;
};

// One import: the library's module name ("KVAR4"; a ".DLL" after it is
// allowed), the export's ordinal and name there, and the importer's slot
// with the function that writes a procedure (or null) into it.
struct HubwinImport {
    const char* library;
    WORD ordinal;
    const char* name;
    void* slot;
    void (*bind)(void* slot, FARPROC proc);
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
bool registerImports(const void* anchor, const HubwinImport* table, size_t count);

// Writes a procedure into a typed slot (HUBWIN_IMPORT names it).
template <typename Proc>
void bindImport(void* slot, FARPROC proc) {
    static_assert(std::is_pointer_v<Proc> && std::is_function_v<std::remove_pointer_t<Proc>>,
                  "an import slot is a pointer to a function");
    *static_cast<Proc*>(slot) = reinterpret_cast<Proc>(proc);
}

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

#define HUBWIN_IMPORT(library, ordinal, name, slot)                                        \
    HubwinImport {                                                                         \
        library, ordinal, name, static_cast<void*>(&(slot)),                              \
            &::hubwin::bindImport<std::remove_reference_t<decltype(slot)>>                  \
    }

#define HUBWIN_IMPORTS(...)                                                                 \
    static const HubwinImport hubwin_import_table[] = {__VA_ARGS__};                       \
    [[maybe_unused]] static const bool hubwin_imports_registered = ::hubwin::registerImports(                \
        hubwin_import_table, hubwin_import_table,                                          \
        sizeof(hubwin_import_table) / sizeof(hubwin_import_table[0]))
