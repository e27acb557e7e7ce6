// Basic types of the window layer, at the widths of the 16-bit window
// system our code was written for: handles are 16-bit numbers (never
// pointers), WPARAM is 16 bits, LONG and DWORD are 32 bits, and LPARAM is
// pointer-sized so that far pointers travel in it. A 32-bit value travels
// in lParam sign-extended, (LPARAM)(LONG)v, and is read back as (LONG)lParam.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling-convention and pointer-size words of the old headers; they mean
// nothing on this platform but keep declarations readable as written.
#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define EXPORT
#define _far
#define _near
#define _pascal
#define _export
#define __far
#define __pascal
#define __export

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef char CHAR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint32_t ULONG;

typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* PSTR;
typedef char* NPSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef int* LPINT;
typedef BOOL* LPBOOL;

typedef uint16_t HANDLE;
typedef HANDLE HWND;
typedef HANDLE HMENU;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HTASK;
typedef HANDLE HFONT;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HDC;
typedef HANDLE HBRUSH;
typedef HANDLE HPEN;
typedef HANDLE HBITMAP;
typedef HANDLE HRGN;
typedef HANDLE HGDIOBJ;
typedef HANDLE HPALETTE;
typedef HANDLE HACCEL;
typedef HANDLE HRSRC;
typedef HANDLE ATOM;
typedef HANDLE GLOBALHANDLE;
typedef HANDLE LOCALHANDLE;

typedef DWORD COLORREF;

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

// LOWORD, HIWORD and MAKELONG work on the low 32 bits of their argument,
// so they read lParam exactly as the 16-bit system packed it.
#define LOWORD(l) ((WORD)((DWORD)(uintptr_t)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(uintptr_t)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((WORD)(w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define MAKELONG(lo, hi) ((LONG)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | ((WORD)((BYTE)(hi))) << 8))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)MAKELONG(lo, hi))

#define max_of(a, b) (((a) > (b)) ? (a) : (b))

typedef struct tagPOINT {
    int x;
    int y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    int cx;
    int cy;
} SIZE, *LPSIZE;

typedef struct tagRECT {
    int left;
    int top;
    int right;
    int bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef LRESULT (CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Any procedure handed around untyped (GetProcAddress, MakeProcInstance);
// callers cast it to the procedure's real type before calling it. Being
// void (*)(), it converts to and from every function pointer type without
// the compilers' function-cast warnings.
typedef void (FAR PASCAL* FARPROC)();
typedef void (CALLBACK* TIMERPROC)(HWND, UINT, UINT, DWORD);
