// Profile (ini) files. WIN.INI lives in the windows directory: the folder
// named by $HUBDESK_WINDIR, else "hubdesk" under the user's configuration
// folder ($XDG_CONFIG_HOME, else ~/.config). A private profile named without
// a folder lives there too. Sections and keys compare without case; every
// write replaces the file whole (a temporary file, then a rename), so a
// reader never sees half a file.
#pragma once

#include "wintypes.h"

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                            int size, LPCSTR fileName);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

UINT GetWindowsDirectory(LPSTR buffer, UINT size);

namespace hubwin {
// How many times a profile file was read from the disk; reads of a file
// unchanged since it was last read come from memory.
long profileFileReads();
}  // namespace hubwin
