// Inside the real runtime: what the window thread and the game thread share, and the pieces the
// files of this folder offer each other. The game never sees this header.
//
// Threads: the main thread runs freeglut (window, GL, keyboard through a second X connection);
// the game thread runs run_game and makes no X or GL call. They share only the mailbox below
// (the finished frame and the window requests, under one mutex), the held-key table (atomics in
// the core) and a few atomic flags (quit, pause, text screen shown). Neither thread polls: each
// sleeps until the other wakes it (wake_window, wake_game) or its own time is up.
#pragma once

#include <array>
#include <chrono>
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

// Each post wakes the window thread.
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

// ---- Waking the threads ----

// Makes the eventfd that wakes the window thread; false when the system refuses it.
bool make_window_wake();
// Makes the window thread look at the mailbox, the flags and the text screen now (from any thread).
void wake_window();
// Window thread: the file descriptor to poll for wake-ups, and emptying it once woken.
int window_wake_fd();
void clear_window_wake();
// Wakes the game thread from wait_game to look at its flags again.
void wake_game();
// Game thread: sleeps until done() holds (nullptr: never) or `until` passes (time_point::max():
// never), looking again each time the game thread is woken; ends the program on a quit request.
void wait_game(bool (*done)(), std::chrono::steady_clock::time_point until);

// ---- Quitting ----

// The one way out of closing the window, Alt+F4, Ctrl+Break and the ending signals (`signal`, 0
// for none), from any thread but the game's: an open error report is taken away (answered No),
// both threads are woken, and the game thread ends the program at its next runtime call, closing
// its files. Should it not within a grace period, a watchdog ends the program itself. Only the
// first request counts.
void request_quit(int signal);
bool quit_requested();
// Ends the process at once from any thread: sound stopped, an open error report closed, the window
// closing with the process. After a quit request the exit code is 0, or the signal's death.
[[noreturn]] void end_now(int code);
// Game thread: ends the program (exit code 0) when a quit was requested.
void end_if_quit_requested();

// Pause key: the window thread sets it, the next typed key clears it; the game thread waits in
// display() while it is set. Setting it wakes the game thread.
void set_paused(bool paused);
bool paused();
void wait_while_paused();

// The window shows the text screen (set_screen(0)) rather than frames handed over. Setting it wakes
// the window thread, as must every change of the text screen's rows.
void set_text_mode(bool on);
bool text_mode();

// The desktop size, measured by the window thread before the game starts.
void set_desktop_size(int width, int height);
int desktop_w();
int desktop_h();

// The X window's id, for dialogs that attach to it (0 before the window exists).
void set_window_id(unsigned long id);
unsigned long window_id();

// ---- Window thread ----
// Opens the window (freeglut + GLEW) and the keyboard connection; false, after saying why on
// standard error, when it cannot.
bool open_window(int& argc, char** argv);
// Runs the window's loop for ever; `start_game` is called once the window is up.
[[noreturn]] void run_window(void (*start_game)());

// ---- The picture in the window (window thread, GL context current) ----
// How frames reach the screen: through the palette shader where the driver has one (GL 3.0), else
// as RGBA uploads; by copying the changed band where the driver can, else by swapping the whole
// window. Tests turn these off before the window opens, to run every way.
struct PictureSettings {
  bool palette_shader = true;
  bool copy_band = true;
};
extern PictureSettings picture_settings;
void init_picture();
// Takes a frame or the text screen's pixels (TEXT_WIDTH x TEXT_HEIGHT, 0xAARRGGBB) as the picture
// to show, uploading the rows that differ from the picture shown; false when none do.
bool picture_take_frame(const Frame& frame);
void picture_take_text(const std::vector<uint32_t>& pixels);
int picture_width();   // 0 before any picture
int picture_height();
// The window is drawn anew at the next present (reshape, expose, full-screen change).
void picture_redraw();
bool picture_changed();  // whether the next present has anything to draw
// Draws what changed since the last present into the client area and shows it: the picture at the
// largest size that keeps its aspect (or filling the area), black bars around, smoothed or not.
void present_picture(int client_width, int client_height, bool keep_aspect, bool smooth);

// ---- Keyboard connection (window thread) ----
// A second X connection on the window: sees every key by its physical key code, Pause included.
bool open_keyboard(unsigned long window);
int keyboard_fd();         // the connection's socket, to poll
bool keyboard_pending();   // events already read from the socket, waiting in the connection
// Handles the waiting key events; a key pressed wakes the game thread.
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
// Closes the dialog that is asking, if any, and asks no more (the program is ending): from any thread.
void close_dialog();

// ---- Text screen: draws the rows of characters into 640 x 400 pixels (0xAARRGGBB) ----
constexpr int TEXT_WIDTH = 640;
constexpr int TEXT_HEIGHT = 400;
void render_text_screen(const std::vector<std::string>& rows, std::vector<uint32_t>& pixels);

}  // namespace win
