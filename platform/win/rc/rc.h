// The resource compiler: reads a resource script (a small dialect of the
// classic .rc language) and produces the compiled form the resource loader
// reads (internal/resource_format.h).
//
// The script, in short:
//   #define NAME value, #include "file" (of a .h file only its #defines count),
//   #ifdef / #ifndef / #if / #else / #endif;
//   STRINGTABLE BEGIN id, "text" ... END
//   name MENU BEGIN POPUP "&File" BEGIN MENUITEM "&Open", 301 [, GRAYED ...]
//                   MENUITEM SEPARATOR END END
//   name DIALOG x, y, cx, cy  [STYLE s] [CAPTION "t"] [FONT 8, "Arial"]
//        [MENU m] [CLASS "c"] BEGIN controls END
//        controls: CONTROL "text", id, class, style, x, y, cx, cy;
//        LTEXT, CTEXT, RTEXT, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX,
//        AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, GROUPBOX "text", id,
//        x, y, cx, cy [, style]; EDITTEXT, LISTBOX, COMBOBOX, SCROLLBAR id,
//        x, y, cx, cy [, style]; ICON "name", id, x, y [, cx, cy, style]
//   name ACCELERATORS BEGIN "x", id [, VIRTKEY|ASCII] [, ALT, SHIFT,
//        CONTROL, NOINVERT] ... END     ("^C" is Ctrl+C)
//   name ICON "file.png"        name BITMAP "file"
//   name RCDATA BEGIN items END | name RCDATA "file"
//   name type BEGIN items END   | name type "file"   (type a number or a name)
//   RCDATA items, commas between: a number is a word, a number with L (or an
//   expression holding one) a long, "text" its bytes (no NUL unless "\0");
//   BYTE n, WORD n and LONG n give the width explicitly.
// Names are numbers (or #defined numbers) or words, kept in capitals; style
// expressions take |, +, -, ~, NOT, parentheses and the system's constants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hubrc {

struct Result {
    std::vector<uint8_t> blob;
    std::vector<std::string> dependencies;  // every file read
    std::string error;                      // "file:line: message" on failure
};

// Compiles the script at `path`; include folders are searched after the
// script's own folder. Answers false (with result.error) on any error.
bool compile(const std::string& path, const std::vector<std::string>& includeDirs, Result& result);

// The compiled form as a C++ source that registers it with its module.
std::string asSource(const std::vector<uint8_t>& blob);

}  // namespace hubrc
