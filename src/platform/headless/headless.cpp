// The headless runtime: runtime.h without a window or a sound device, driven by tests and tools.
// It supplies the runtime's primitives (platform/core/primitives.h) and the window and sound
// operations; the rest of the runtime is the shared code the real window uses too.
#include "platform/headless/headless.h"

#include <map>

#include "platform/core/decoders.h"
#include "platform/core/primitives.h"
#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace headless {
namespace {

// The desktop size that desktop_width and desktop_height report until set_desktop changes it.
constexpr int DEFAULT_DESKTOP_WIDTH = 1024;
constexpr int DEFAULT_DESKTOP_HEIGHT = 683;

// Everything the headless run keeps of its own. reset replaces it with a fresh State, so every
// field goes back to the default written here.
struct State {
  int desktop_width = DEFAULT_DESKTOP_WIDTH;
  int desktop_height = DEFAULT_DESKTOP_HEIGHT;
  double time_of_day = 0;
  bool audio = true;
  std::vector<int> held_keys;  // what the script holds, so that only those need releasing
  // By default every error report answers Yes, so raise_error returns and the game goes on with
  // the neutral result.
  std::function<bool(int)> answer = [](int) { return true; };
  std::vector<int> errors;
  Report last_report;
  int64_t frames = 0;
  Frame last;
  std::function<void(const Frame&)> on_frame;
  std::vector<SoundOp> sounds;
  // Handle to path, for sound_path. Handles are given from 1 in the order the sounds were opened.
  std::map<int32_t, std::string> sound_files;
  bool text_shown = false;
  std::string title;
  bool centred = false;
  bool fullscreen = false;
  int64_t clock_us = 0;  // the runtime's clock: waiting only moves it on
  int64_t waits = 0;
};

State state;

void record_sound(const char* op, int32_t handle) { state.sounds.push_back(SoundOp{op, handle}); }

}  // namespace

// The images, files, keys, random state, frame limiter, text screen and error trap live in the
// shared code, outside State, so each is reset by its own call. Resetting State also puts the
// clock and the wait count back to 0.
void reset() {
  clear_shared_state();
  state = State{};
  rt::close_all_files();
  rt::reset_images();
  rt::key_release_all();
  key_clear();
  rt::reset_random();
  rt::reset_frame_limiter();
  rt::text_screen_clear();
  clear_error_trap();
}

void set_desktop(int width, int height) {
  state.desktop_width = width;
  state.desktop_height = height;
}
void set_time_of_day(double seconds) { state.time_of_day = seconds; }
void set_audio_available(bool available) { state.audio = available; }

int64_t clock_us() { return state.clock_us; }
void set_clock_us(int64_t us) { state.clock_us = us; }
int64_t waits() { return state.waits; }

// Releases only the codes the last call held, then holds the new ones, so a code in both lists
// ends up held. key_set sets no latch, so a code left out of the next call reads as released at
// once.
void hold_keys(const std::vector<int>& codes) {
  for (int code : state.held_keys) rt::key_set(code, false);
  for (int code : codes) rt::key_set(code, true);
  state.held_keys = codes;
}

void answer_errors(bool yes) {
  state.answer = [yes](int) { return yes; };
}
void answer_errors_with(std::function<bool(int number)> answer) { state.answer = std::move(answer); }

// Empty for a frame handed over while the text screen showed. Alpha is always written as 255.
std::vector<uint8_t> Frame::rgba() const {
  std::vector<uint8_t> out(indices.size() * 4);
  if (!indices.empty()) rt::indices_to_rgba(indices.data(), indices.size(), palette.data(), out.data());
  return out;
}

int64_t frames_displayed() { return state.frames; }
const Frame& last_frame() { return state.last; }
void on_display(std::function<void(const Frame&)> callback) { state.on_frame = std::move(callback); }

const std::vector<SoundOp>& sound_log() { return state.sounds; }
void clear_sound_log() { state.sounds.clear(); }
// "" for 0 and for any handle that sound_open never gave.
std::string sound_path(int32_t handle) {
  const auto found = state.sound_files.find(handle);
  return found != state.sound_files.end() ? found->second : "";
}

const std::vector<int>& error_log() { return state.errors; }
void clear_error_log() { state.errors.clear(); }
const Report& last_report() { return state.last_report; }

bool text_screen_shown() { return state.text_shown; }
std::vector<std::string> text_screen_rows() { return rt::text_screen_rows(); }

std::string window_title() { return state.title; }
bool window_centred() { return state.centred; }
bool fullscreen_allowed() { return state.fullscreen; }

}  // namespace headless

using headless::state;

// ---- The primitives ----

int64_t rt::now_us() { return state.clock_us; }

// Only a wait that moves the clock is counted. With the clock at 1000 and a deadline of 500 or
// 1000, it returns at once and waits() stays the same.
void rt::wait_until(int64_t deadline_us) {
  if (deadline_us <= state.clock_us) return;
  ++state.waits;
  state.clock_us = deadline_us;
}

void rt::show_screen(const Image* screen) { state.text_shown = screen == nullptr; }

// Copies the pixels and palette, so drawing after display() leaves last_frame unchanged. A frame
// handed over while the text screen shows also counts in frames_displayed and reaches on_display.
void rt::show_frame(const Image* screen) {
  headless::Frame& f = state.last;
  if (screen != nullptr) {
    f.width = screen->width;
    f.height = screen->height;
    f.indices = screen->pixels;
    f.palette.assign(screen->palette, screen->palette + 256);
  } else {
    f = headless::Frame{};  // the text screen shows: no image to hand over
  }
  ++state.frames;
  if (state.on_frame) state.on_frame(f);
}

void rt::show_text_rows() {}
void rt::wait_for_key() {}

// Logs the error and keeps its report before asking the script's answer, so error_log includes
// errors answered Yes.
bool rt::ask_to_continue(int number, const std::string& title, const std::string& text) {
  state.errors.push_back(number);
  state.last_report = {number, title, text};
  return state.answer(number);
}

// The names follow Ending's order: Quit, AfterKey, Error. Throwing keeps the function from
// returning while letting the test catch the end instead of the process exiting.
void rt::end_process(int code, Ending how) {
  const char* const names[] = {"quit", "end_program", "error"};
  throw headless::ProgramEnded{code, names[static_cast<int>(how)]};
}

// ---- Window and sound ----

int32_t desktop_width() { return state.desktop_width; }
int32_t desktop_height() { return state.desktop_height; }

void screen_move_centre() { state.centred = true; }
void allow_fullscreen(bool /*square_pixels*/, bool /*smooth*/) { state.fullscreen = true; }
void title(const std::string& text) { state.title = text; }
void icon() {}

// Reads the time of day set by the script, not the runtime clock, so timer() stays fixed while
// waits move the clock on.
float timer() { return rt::timer_from_seconds(state.time_of_day); }

// Handles are the map's size plus 1, and entries are only removed by reset, so they run 1, 2, 3 in
// order of opening. Opening the same path twice gives two handles.
int32_t sound_open(const std::string& path) {
  if (!state.audio) return 0;
  rt::Sound sound;  // decoded and judged as the window's runtime does, then only its name is kept
  if (!rt::load_ogg_vorbis(path, sound)) return 0;
  const auto handle = static_cast<int32_t>(state.sound_files.size()) + 1;
  state.sound_files[handle] = path;
  return handle;
}

// Logged as called, with no check of the handle, so 0 and unknown handles appear in sound_log too.
void sound_play(int32_t handle) { headless::record_sound("play", handle); }
void sound_loop(int32_t handle) { headless::record_sound("loop", handle); }
void sound_stop(int32_t handle) { headless::record_sound("stop", handle); }
