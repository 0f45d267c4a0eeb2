// The keyboard, read on the window thread through a second X connection on the game window.
//
// freeglut reports keys as characters, which cannot tell which physical key a release belongs to
// and never shows the Pause key. The X events carry the physical key code: a release clears
// exactly the code its press set, whatever Shift or Caps Lock did in between.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>

#include "platform/window/key_codes.h"
#include "platform/window/window_runtime.h"

namespace win {
namespace {

Display* connection = nullptr;
constexpr int KEYCODES = 256;
std::array<bool, KEYCODES> key_is_down{};  // physical keys down, as this connection saw them
std::array<int, KEYCODES> held_code{};     // the code each key's press set, 0 for none
KeyActions actions;

bool code_held_by_another_key(int code, unsigned except) {
  for (unsigned k = 0; k < KEYCODES; ++k) {
    if (k != except && held_code[k] == code) return true;
  }
  return false;
}

void release(unsigned keycode) {
  key_is_down[keycode] = false;
  const int code = held_code[keycode];
  held_code[keycode] = 0;
  if (code != 0 && !code_held_by_another_key(code, keycode)) rt::key_release(code);
}

void release_all() {
  for (unsigned k = 0; k < KEYCODES; ++k) {
    if (key_is_down[k]) release(k);
  }
}

// Keys the runtime handles itself; true when the press was one of them.
bool handle_runtime_key(unsigned long sym, unsigned state) {
  const bool ctrl = state & ControlMask;
  const bool alt = state & Mod1Mask;
  if (sym == XK_Break || (sym == XK_Pause && ctrl) || (sym == XK_F4 && alt)) {
    request_quit(0);
    return true;
  }
  if (sym == XK_Pause) {
    set_paused(true);
    return true;
  }
  if (alt && (sym == XK_Return || sym == XK_KP_Enter)) {
    actions.toggle_fullscreen = true;
    return true;
  }
  return false;
}

void on_press(XKeyEvent& event) {
  const unsigned keycode = event.keycode;
  if (keycode >= KEYCODES || key_is_down[keycode]) return;  // a repeat of a held key
  key_is_down[keycode] = true;
  KeySym sym = NoSymbol;
  char text[8];
  XLookupString(&event, text, sizeof text, &sym, nullptr);  // applies Shift, Caps Lock and Num Lock
  if (is_modifier_key(sym) || handle_runtime_key(sym, event.state)) return;
  if (paused()) {
    set_paused(false);  // the key that ends the pause is swallowed
    return;
  }
  const int code = code_for_key(sym, keycode);
  held_code[keycode] = code;
  if (code != 0) rt::key_press(code);
  wake_game();  // a wait for a typed key ends
}

void on_release(const XKeyEvent& event) {
  if (event.keycode < KEYCODES && key_is_down[event.keycode]) release(event.keycode);
}

}  // namespace

bool open_keyboard(unsigned long window) {
  connection = XOpenDisplay(nullptr);
  if (connection == nullptr) return false;
  // Held keys then repeat as presses only, without the releases between them.
  XkbSetDetectableAutoRepeat(connection, True, nullptr);
  XSelectInput(connection, window, KeyPressMask | KeyReleaseMask | FocusChangeMask);
  XFlush(connection);
  return true;
}

int keyboard_fd() { return ConnectionNumber(connection); }

bool keyboard_pending() { return XPending(connection) > 0; }

void poll_keyboard() {
  while (XPending(connection) > 0) {
    XEvent event;
    XNextEvent(connection, &event);
    switch (event.type) {
      case KeyPress: on_press(event.xkey); break;
      case KeyRelease: on_release(event.xkey); break;
      case FocusOut:
        // Releases no longer reach the window: forget what is held rather than keep it held.
        if (event.xfocus.detail != NotifyInferior) release_all();
        break;
      default: break;
    }
  }
}

KeyActions take_key_actions() {
  const KeyActions taken = actions;
  actions = {};
  return taken;
}

}  // namespace win
