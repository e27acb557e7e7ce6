// Resources of a module: string tables, menus, dialogs, accelerators,
// icons, RCDATA and custom types, compiled from the module's resource
// script at build time. Names and types compare without case; the first of
// two resources with the same name wins; instance 0 means the program.
#pragma once

#include <cstdint>

#include "wintypes.h"

#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)
#define MAKEINTATOM(i) MAKEINTRESOURCE(i)

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// System icons and cursors (LoadIcon / LoadCursor with instance 0).
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
// A global block holding the resource's bytes, shared by every load of the
// same resource until the last FreeResource.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
void* LockResource(HGLOBAL resource);
BOOL UnlockResource(HGLOBAL resource);
// Answers FALSE when the resource was released, TRUE when it was not.
BOOL FreeResource(HGLOBAL resource);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

// Copies at most size - 1 characters and a NUL; answers the count copied,
// 0 (and an empty buffer) when the string does not exist.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
