// PICKLIB, the file dialogs of the special filter database windows: a
// library loaded by name ("picklib.dll") for each Open or Save As and
// freed at the end of the command; its three functions are bound by name
// with GetProcAddress, in these forms.
//
// "utlPickFile" (owner, current file name, path buffer of
// PICKLIB_PATH_SIZE bytes): the Open dialog on the filter files ("*.flt")
// with the current name (name.ext, may be empty) offered; nonzero when a
// file that exists was picked, its full path then in the buffer.
// "utlSaveAs" (owner, current file name, path buffer): the Save As dialog
// with the current name offered ("Untitled.flt" when empty); replacing a
// file that exists asks first ("... Replace existing file?", No: another
// name); nonzero when a name was chosen, its full path in the buffer.
// Both refuse a path of more than PICKLIB_PATH_SIZE - 1 characters with a
// box ("The path ... is too long ...") and stay open for another.
// "split" (path, directory buffer of PICKLIB_PATH_SIZE bytes, name buffer
// of PICKLIB_NAME_SIZE, extension buffer of PICKLIB_EXT_SIZE): the path's
// folder (with its last '/'), its name cut to 8 characters and its
// extension without the dot cut to 3, so that name + "." + extension is
// at most 12 characters; answers 0 (not used by the callers).
#pragma once

#include "windows.h"

#define PICKLIB_PATH_SIZE 80
#define PICKLIB_NAME_SIZE 10
#define PICKLIB_EXT_SIZE 5

extern "C" {
typedef int(FAR PASCAL* PICKLIBPICKPROC)(HWND owner, LPCSTR currentName, LPSTR path);
typedef int(FAR PASCAL* PICKLIBSPLITPROC)(LPCSTR path, LPSTR directory, LPSTR name, LPSTR extension);
}
