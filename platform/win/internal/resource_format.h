// The compiled form of a module's resources, as the resource compiler
// writes it and the resource loader reads it. All numbers little-endian.
//
//   "HRS1"  u32 count  then count entries, each:
//     type    an id
//     name    an id
//     u16     memory flags (as written in the script; not used)
//     u32     size
//     bytes   the resource
//   id: u16 ordinal (nonzero), or u16 0 and a NUL-terminated name in capitals
//
// The bytes of each type:
//   RT_STRING       string blocks: block n (named n) holds ids (n-1)*16 ..
//                   (n-1)*16+15, each a byte of length and that many bytes.
//   RT_MENU         a menu template: u16 0, u16 0, then items. An item is u16
//                   flags (MF_GRAYED 0x1, MF_DISABLED 0x2, MF_CHECKED 0x8,
//                   MF_POPUP 0x10, MF_MENUBARBREAK 0x20, MF_MENUBREAK 0x40,
//                   MF_END 0x80 on the last item of its level, MF_HELP
//                   0x4000), u16 id unless MF_POPUP, then NUL-terminated
//                   text (a separator: flags 0, id 0, empty text). A pop-up's
//                   items follow it.
//   RT_DIALOG       a dialog template: u32 style, u8 item count, i16 x, y,
//                   cx, cy (dialog units), menu, class, caption (each a
//                   string: NUL-terminated; menu and class: 0xFF and a u16
//                   ordinal, or a string, "" for none), then with DS_SETFONT
//                   u16 point size and the face name. Then per item: i16 x, y,
//                   cx, cy, u16 id, u32 style, class (a byte 0x80 button, 0x81
//                   edit, 0x82 static, 0x83 listbox, 0x84 scrollbar, 0x85
//                   combobox, or a NUL-terminated name), text (0xFF and a u16
//                   ordinal, or a string), u8 count of extra bytes (0).
//   RT_ACCELERATOR  5-byte entries: u8 flags (FVIRTKEY 0x01, FNOINVERT 0x02,
//                   FSHIFT 0x04, FCONTROL 0x08, FALT 0x10, 0x80 on the last),
//                   u16 key (a virtual key or a character), u16 command id.
//   RT_GROUP_ICON   the bytes of the icon's PNG file.
//   RT_BITMAP       the bytes of the bitmap's file, as given.
//   RT_RCDATA and custom types: the bytes the script gives.
#pragma once

#include <cstdint>

namespace hubwin::resfmt {

constexpr char kMagic[4] = {'H', 'R', 'S', '1'};

constexpr uint16_t MF_GRAYED = 0x0001;
constexpr uint16_t MF_DISABLED = 0x0002;
constexpr uint16_t MF_CHECKED = 0x0008;
constexpr uint16_t MF_POPUP = 0x0010;
constexpr uint16_t MF_MENUBARBREAK = 0x0020;
constexpr uint16_t MF_MENUBREAK = 0x0040;
constexpr uint16_t MF_END = 0x0080;
constexpr uint16_t MF_HELP = 0x4000;

constexpr uint8_t FVIRTKEY = 0x01;
constexpr uint8_t FNOINVERT = 0x02;
constexpr uint8_t FSHIFT = 0x04;
constexpr uint8_t FCONTROL = 0x08;
constexpr uint8_t FALT = 0x10;
constexpr uint8_t kLastAccelerator = 0x80;

constexpr uint8_t kButtonClass = 0x80;
constexpr uint8_t kEditClass = 0x81;
constexpr uint8_t kStaticClass = 0x82;
constexpr uint8_t kListBoxClass = 0x83;
constexpr uint8_t kScrollBarClass = 0x84;
constexpr uint8_t kComboBoxClass = 0x85;

}  // namespace hubwin::resfmt
