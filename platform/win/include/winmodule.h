// Modules: programs and the shared libraries loaded by name. LoadLibrary
// ("NAME.DLL") opens NAME, lower-cased, with ".so" in place of its
// extension, from the build's library folder ($HUBDESK_LIBDIR, else the
// folder of this window layer's own library). Failures answer a value
// below 32, as the window system did.
#pragma once

#include "wintypes.h"

// The codes below 32 that LoadLibrary answers.
#define HINSTANCE_ERROR_NO_MEMORY 0
#define HINSTANCE_ERROR_FILE_NOT_FOUND 2
#define HINSTANCE_ERROR_INVALID_FILE 11
#define HINSTANCE_ERROR_INIT_FAILED 20

// WEP's parameter.
#define WEP_SYSTEM_EXIT 1
#define WEP_FREE_DLL 0

HINSTANCE LoadLibrary(LPCSTR libFileName);
void FreeLibrary(HINSTANCE instance);
// By name (compared without case) or by ordinal, MAKEINTRESOURCE(n).
FARPROC GetProcAddress(HINSTANCE instance, LPCSTR procName);
// NULL names the program itself.
HMODULE GetModuleHandle(LPCSTR moduleName);
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size);
int GetModuleUsage(HINSTANCE instance);

// Procedure instances are the procedures themselves on this platform.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
