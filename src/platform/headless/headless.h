// Control of the headless runtime, for tests and the replay tool.
//
// The headless runtime implements runtime.h without a window or a sound device: the caller sets
// the desktop size and the time of day, holds keys, answers the error report, and reads back the
// frames handed over, the sound operations and the text screen. The end of the program (No in the
// error report, end_program, quit_program) is thrown as ProgramEnded instead of exiting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

// Thrown out of the game when the program ends.
struct ProgramEnded {
  int exit_code;
  std::string how;  // "quit", "end_program" or "error"
};

// A frame handed over by display(): the screen image's indices and its palette.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> palette;  // 256 entries, 0xAARRGGBB
  // The picture shown, width x height x 4 bytes (R, G, B, A), made when asked for: most frames of
  // a test run are never looked at as colours.
  std::vector<uint8_t> rgba() const;
};

struct SoundOp {
  std::string op;  // "play", "loop" or "stop"
  int32_t handle;
};

// Starts a new run afresh: the game's shared records zeroed, no images, no files open, keys
// released, random generator at its start value, desktop 1024 x 683, time of day 0, every error
// answered Yes, logs empty.
void reset();

void set_desktop(int width, int height);
void set_time_of_day(double seconds);
void set_audio_available(bool available);  // without audio every sound_open gives 0
// The runtime's clock (microseconds from 0 at reset): limit_fps and delay wait on it, and waiting
// only moves it on to the deadline. waits() counts the waits that had to move it, since the reset.
int64_t clock_us();
void set_clock_us(int64_t us);
int64_t waits();
void hold_keys(const std::vector<int>& codes);  // exactly these codes are held from now on
void answer_errors(bool yes);
void answer_errors_with(std::function<bool(int number)> answer);

// Frames handed over so far, and the last one.
int64_t frames_displayed();
const Frame& last_frame();
void on_display(std::function<void(const Frame&)> callback);  // called for every frame handed over

// Sound operations (play, loop, stop) in the order made, handle 0 included; sound_open results
// are not logged.
const std::vector<SoundOp>& sound_log();
void clear_sound_log();
// The name of the file behind a sound handle ("" for none), e.g. "assets/laser.ogg".
std::string sound_path(int32_t handle);

// Runtime errors raised and reported (not those caught by an error trap), in order, and the last
// report as its dialog would show it.
const std::vector<int>& error_log();
void clear_error_log();
struct Report {
  int number = 0;
  std::string title;
  std::string text;
};
const Report& last_report();

// The text screen: 25 rows of 80 characters (trailing spaces kept), and whether it is shown.
bool text_screen_shown();
std::vector<std::string> text_screen_rows();

// The window title, whether it was centred, and whether full screen was allowed.
std::string window_title();
bool window_centred();
bool fullscreen_allowed();

}  // namespace headless
