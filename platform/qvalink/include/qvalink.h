// QVALINK, the device references: a status window refers to the platform's
// device, the windows it opens chain to it, and any window holding a
// reference fetches the device's communities by community index.
#pragma once

#include <windows.h>

#include <cstdint>

// What QVALINK posts to a status window: wParam 1, the reference is ready.
#define QVLM_REFERENCE 1624

// Results: 1 ok, or an error code for QVLTRANSLATEERROR.
constexpr uint16_t QVL_OK = 1;
constexpr uint16_t QVL_NO_REFERENCE = 2;
constexpr uint16_t QVL_OPENER_NO_REFERENCE = 3;
constexpr uint16_t QVL_NO_COMMUNITY = 4;
constexpr uint16_t QVL_UNKNOWN_DEVICE = 5;
constexpr uint16_t QVL_NO_MEMORY = 6;

extern "C" {

uint16_t QVLNEWREFERENCE(HWND statusWindow, uint32_t deviceId, const char* community, uint16_t msgReady,
                         uint16_t msgChanged);
uint16_t QVLNEWWNDREFERENCE(HWND newWindow, HWND opener);
// buffer: 32 bytes; always left holding a NUL-terminated text (empty on
// failure).
uint16_t QVLGETCMTYNAME(HWND hwnd, uint16_t communityIndex, char* buffer);
void QVLTRANSLATEERROR(uint16_t code, char* buffer, uint16_t size);
uint16_t QVLDELETEREFERENCE(HWND hwnd);
void QVLUPDATEREFERENCE(HWND hwnd);

} // extern "C"
