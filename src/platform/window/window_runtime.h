// Inside the real runtime: what the window thread and the game thread share, and the pieces the
// files of this folder offer each other. The game never sees this header.
//
// Threads: the main thread runs freeglut (window, GL, keyboard through a second X connection);
// the game thread runs run_game and makes no X or GL call. They share only the mailbox below
// (the finished frame and the window requests, under one mutex), the held-key table (atomics in
// the core) and a few atomic flags (quit, pause, text screen shown).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/runtime_core.h"

namespace win {

// ---- The mailbox: frames and window requests from the game thread to the window thread ----

// A finished frame: the screen image's indices and its palette as they stood at the hand-over.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;
  std::array<uint32_t, 256> palette{};  // 0xAARRGGBB
};

// What the game asked of the window: title, centring and icon once each since the window last
// looked; the full-screen mode as a setting that stays.
struct Requests {
  bool has_title = false;
  std::string title;
  bool centre = false;
  int centre_width = 0;   // the size the window is centred for: the screen's as the game set it
  int centre_height = 0;
  bool icon = false;
  bool fullscreen_allowed = false;
  bool smooth = false;
  bool square_pixels = true;
};

// Game thread: copies the image into the mailbox as the newest frame.
void post_frame(const rt::Image& image);
void post_title(const std::string& text);
void post_centre(int width, int height);
void post_icon();
void post_fullscreen_mode(bool square_pixels, bool smooth);

// Window thread: swaps the newest frame into `frame` (true when there was one) and takes the
// requests made since the last call.
bool take_frame(Frame& frame);
Requests take_requests();

// ---- Flags between the threads ----

// The window was closed, Alt+F4 or Ctrl+Break: the game thread ends the program at its next
// runtime call; the window thread ends it itself if the game thread does not come by soon.
void request_quit();
bool quit_requested();
// Ends the process at once from any thread: sound stopped, an open error report closed, the window
// closes with the process.
[[noreturn]] void end_now(int code);
// Game thread: ends the program (exit code 0) when a quit was requested.
void end_if_quit_requested();
// Game thread: sleeps in short steps until `ms` milliseconds passed, ending the program on a quit
// request meanwhile.
void sleep_serving(int ms);

// Pause key: the window thread sets it, the next typed key clears it; the game thread waits in
// display() while it is set.
void set_paused(bool paused);
bool paused();
void wait_while_paused();

// The window shows the text screen (set_screen(0)) rather than frames handed over.
void set_text_mode(bool on);
bool text_mode();

// The desktop size, measured by the window thread before the game starts.
void set_desktop_size(int width, int height);
int desktop_w();
int desktop_h();

// The X window's id, for dialogs that attach to it (0 before the window exists).
void set_window_id(unsigned long id);
unsigned long window_id();

// Frames the window thread actually drew, counted for measurements.
void count_presented_frame();
uint64_t presented_frames();

// ---- Window thread ----
// Opens the window (freeglut + GLEW) and the keyboard connection; returns false without a display.
bool open_window(int& argc, char** argv);
// Runs freeglut's loop for ever; `start_game` is called once the window is up.
[[noreturn]] void run_window(void (*start_game)());

// ---- Keyboard connection (window thread) ----
// A second X connection on the window: sees every key by its physical key code, Pause included.
bool open_keyboard(unsigned long window);
void poll_keyboard();
// What the keyboard asks of the window.
struct KeyActions {
  bool toggle_fullscreen = false;
};
KeyActions take_key_actions();

// ---- Sound (OpenAL), opened on the main thread before the game starts ----
void open_audio();
void close_audio();

// ---- The error report's Yes/No dialog ----
bool ask_yes_no(const std::string& title, const std::string& text);
// Closes the dialog that is asking, if any (the program is ending): from any thread.
void close_dialog();

// ---- Text screen: draws the rows of characters into 640 x 400 pixels (0xAARRGGBB) ----
constexpr int TEXT_WIDTH = 640;
constexpr int TEXT_HEIGHT = 400;
void render_text_screen(const std::vector<std::string>& rows, std::vector<uint32_t>& pixels);

}  // namespace win
