// Key codes of the held-key table (see runtime.h), from the X key symbol that a key press gives.
//
// Characters are held under their character code, so a letter typed with Shift or Caps Lock is
// held under its capital (65-90). Cursor and other extended keys are held under 256 x their PC
// scan code; the keypad's cursor keys (Num Lock off) give the same codes as the cursor block.
// Kept free of X calls so that it can be tested on its own.
#pragma once

#include <X11/keysym.h>

#include "platform/runtime.h"

namespace win {

// Shift, Ctrl, Alt and the lock keys: alone they type nothing and are held under no code.
constexpr bool is_modifier_key(unsigned long sym) {
  return (sym >= XK_Shift_L && sym <= XK_Hyper_R) || (sym >= XK_ISO_Lock && sym <= XK_ISO_Level5_Lock) ||
         sym == XK_Mode_switch || sym == XK_Num_Lock || sym == XK_Scroll_Lock;
}

// The code of a key symbol; 0 for a key this table does not know (the caller then uses the key's
// position, see code_for_key).
constexpr int code_for_symbol(unsigned long sym) {
  if (sym >= 0x20 && sym <= 0x7E) return static_cast<int>(sym);  // Latin-1 printable = ASCII
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return '0' + static_cast<int>(sym - XK_KP_0);
  if (sym >= XK_F1 && sym <= XK_F10) return (59 + static_cast<int>(sym - XK_F1)) * 256;
  switch (sym) {
    case XK_Escape: return KEY_ESC;
    case XK_BackSpace: return 8;
    case XK_Tab: case XK_ISO_Left_Tab: return 9;
    case XK_Return: case XK_KP_Enter: return 13;
    case XK_KP_Space: return ' ';
    case XK_KP_Multiply: return '*';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Decimal: return '.';
    case XK_KP_Divide: return '/';
    case XK_Home: case XK_KP_Home: return 71 * 256;
    case XK_Up: case XK_KP_Up: return KEY_UP;
    case XK_Prior: case XK_KP_Prior: return 73 * 256;
    case XK_Left: case XK_KP_Left: return KEY_LEFT;
    case XK_Begin: case XK_KP_Begin: return 76 * 256;
    case XK_Right: case XK_KP_Right: return KEY_RIGHT;
    case XK_End: case XK_KP_End: return 79 * 256;
    case XK_Down: case XK_KP_Down: return KEY_DOWN;
    case XK_Next: case XK_KP_Next: return 81 * 256;
    case XK_Insert: case XK_KP_Insert: return 82 * 256;
    case XK_Delete: case XK_KP_Delete: return 83 * 256;
    case XK_F11: return 133 * 256;
    case XK_F12: return 134 * 256;
    default: return 0;
  }
}

// The code a key press is held under: by its symbol, else by its place on the keyboard (the X key
// code less 8 is the kernel's key number) as an extended key, so that every key typed has a code.
constexpr int code_for_key(unsigned long sym, unsigned keycode) {
  const int code = code_for_symbol(sym);
  if (code != 0) return code;
  return keycode > 8 && keycode < 256 ? static_cast<int>(keycode - 8) * 256 : 0;
}

}  // namespace win
