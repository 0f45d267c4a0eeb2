// The headless runtime: runtime.h without a window or a sound device, driven by tests and tools.
#include "platform/headless/headless.h"

#include <cstdlib>
#include <map>

#include "platform/core/decoders.h"
#include "platform/core/kept_decodes.h"
#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace headless {
namespace {

constexpr int DEFAULT_DESKTOP_WIDTH = 1024;
constexpr int DEFAULT_DESKTOP_HEIGHT = 683;

struct State {
  int desktop_width = DEFAULT_DESKTOP_WIDTH;
  int desktop_height = DEFAULT_DESKTOP_HEIGHT;
  double time_of_day = 0;
  bool audio = true;
  std::vector<int> held_keys;  // what the script holds, so that only those need releasing
  std::function<bool(int)> answer = [](int) { return true; };
  std::vector<int> errors;
  int64_t frames = 0;
  Frame last;
  std::function<void(const Frame&)> on_frame;
  std::vector<SoundOp> sounds;
  std::map<int32_t, std::string> sound_files;
  bool text_shown = false;
  std::string title;
  bool centred = false;
  bool fullscreen = false;
  int64_t clock_ms = 0;  // frame pacing runs on this clock: sleeping only moves it on
};

State state;

// The report's number, read back from its title ("Unhandled Error #9 - terravex").
int number_in_title(const std::string& title) {
  const std::string prefix = "Unhandled Error #";
  return std::atoi(title.c_str() + prefix.size());
}

bool answer_report(const std::string& title, const std::string& /*text*/) {
  const int number = number_in_title(title);
  state.errors.push_back(number);
  return state.answer(number);
}

int64_t virtual_now_ms() { return state.clock_ms; }
void virtual_sleep_ms(int ms) { state.clock_ms += ms; }

void record_sound(const char* op, int32_t handle) { state.sounds.push_back(SoundOp{op, handle}); }

[[noreturn]] void end(int code, const char* how) {
  rt::close_all_files();
  throw ProgramEnded{code, how};
}

}  // namespace

void reset() {
  state = State{};
  rt::close_all_files();
  rt::reset_images();
  rt::key_release_all();
  key_clear();
  rt::reset_random();
  rt::text_screen_clear();
  clear_error_trap();
  rt::set_error_dialog(answer_report);
  rt::set_frame_clock(rt::FrameClock{virtual_now_ms, virtual_sleep_ms});
}

void set_desktop(int width, int height) {
  state.desktop_width = width;
  state.desktop_height = height;
}
void set_time_of_day(double seconds) { state.time_of_day = seconds; }
void set_audio_available(bool available) { state.audio = available; }
void reuse_decoded_assets(bool on) { rt::keep_decoded_assets(on); }

void hold_keys(const std::vector<int>& codes) {
  for (int code : state.held_keys) rt::key_set(code, false);
  for (int code : codes) rt::key_set(code, true);
  state.held_keys = codes;
}

void answer_errors(bool yes) {
  state.answer = [yes](int) { return yes; };
}
void answer_errors_with(std::function<bool(int number)> answer) { state.answer = std::move(answer); }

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
std::string sound_path(int32_t handle) {
  const auto found = state.sound_files.find(handle);
  return found != state.sound_files.end() ? found->second : "";
}

const std::vector<int>& error_log() { return state.errors; }
void clear_error_log() { state.errors.clear(); }

bool text_screen_shown() { return state.text_shown; }
std::vector<std::string> text_screen_rows() { return rt::text_screen_rows(); }

std::string window_title() { return state.title; }
bool window_centred() { return state.centred; }
bool fullscreen_allowed() { return state.fullscreen; }

}  // namespace headless

using headless::state;

[[noreturn]] void rt::end_process(int code) { headless::end(code, "error"); }

int32_t desktop_width() { return state.desktop_width; }
int32_t desktop_height() { return state.desktop_height; }

void set_screen(int32_t handle, Where where) {
  if (handle == 0) {
    rt::set_screen_image(0);
    rt::text_screen_clear();
    state.text_shown = true;
    return;
  }
  if (rt::image_of(handle) == nullptr) {
    raise_error(5, where);
    return;
  }
  rt::set_screen_image(handle);
  state.text_shown = false;
}

void display() {
  headless::Frame& f = state.last;
  if (const rt::Image* screen = rt::image_of(0)) {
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

void delay(double /*seconds*/) {}
void screen_move_centre() { state.centred = true; }
void allow_fullscreen(bool /*square_pixels*/, bool /*smooth*/) { state.fullscreen = true; }
void title(const std::string& text) { state.title = text; }
void icon() {}

void print_string(const std::string& text, bool end_line) { rt::text_screen_print(text, end_line); }
void print_make_fit(const std::string& text) { rt::text_screen_print(text, false); }

[[noreturn]] void end_program() {
  rt::text_screen_put(rt::TEXT_ROWS, 1, "Press any key to continue");
  key_clear();
  headless::end(0, "end_program");
}

[[noreturn]] void quit_program() { headless::end(0, "quit"); }

float timer() { return rt::timer_from_seconds(state.time_of_day); }

int32_t sound_open(const std::string& path) {
  static rt::KeptDecodes<bool> decoded;  // files found good, when kept between runs
  if (!state.audio) return 0;
  if (decoded.find(path) == nullptr) {
    rt::Sound sound;  // decoded and judged as the window's runtime does, then only its name is kept
    if (!rt::load_ogg_vorbis(path, sound)) return 0;
    decoded.keep(path, true);
  }
  const auto handle = static_cast<int32_t>(state.sound_files.size()) + 1;
  state.sound_files[handle] = path;
  return handle;
}

void sound_play(int32_t handle) { headless::record_sound("play", handle); }
void sound_loop(int32_t handle) { headless::record_sound("loop", handle); }
void sound_stop(int32_t handle) { headless::record_sound("stop", handle); }
