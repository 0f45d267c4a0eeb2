// A small program on the real runtime, driven by the end-to-end tests: its run_game does what
// the scenario in TVX_PROBE asks, reports on standard output, and takes commands on standard
// input, one a line.
//
//   frame   draws four coloured quarters; "start" begins handing frames over, "recolour" changes a
//           palette entry without handing a frame over, "show" hands frames over again
//   resize  sets a second, smaller screen image and centres the window for it
//   keys    reports the current folder, then "down CODE" / "up CODE" whenever a watched key code changes
//   text    writes rows on the text screen, then end_program
//   sound   opens TVX_TONE and runs a fixed play/loop/stop schedule
//   level   opens TVX_TONE and plays it once
//   dialog  raises a runtime error, then reports "continued"
//   save    writes ten lines to TVX_SAVE (under a file-size limit of TVX_FILE_LIMIT bytes, if
//           given), reports "written" and the errors raised, and runs on with the file open; with
//           TVX_REPORT set, errors after the first go to the error report
//   changes draws stripes and hands them over; then each command hands one frame over: "step"
//           after changing two small boxes, "same" with nothing changed, "palette" with the stripes'
//           first colour changed
//
// TVX_NO_SHADERS set makes the window show frames as RGBA uploads, as drivers without shaders get
// them; TVX_NO_COPY_BAND set makes it draw the whole window and swap, as drivers that cannot copy a
// band of the back buffer do.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/runtime.h"
#include "platform/window/window_runtime.h"

namespace {

// Read before main, so that the window opens with it.
const bool settings_read = [] {
  win::picture_settings.palette_shader = std::getenv("TVX_NO_SHADERS") == nullptr;
  win::picture_settings.copy_band = std::getenv("TVX_NO_COPY_BAND") == nullptr;
  return true;
}();

// Commands from standard input, read on a thread of their own so the game loop never blocks.
class Commands {
 public:
  Commands() {
    std::thread([this] {
      std::string line;
      while (std::getline(std::cin, line)) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
      }
    }).detach();
  }
  bool take(std::string& line) {
    std::lock_guard lock(mutex_);
    if (lines_.empty()) return false;
    line = lines_.front();
    lines_.pop_front();
    return true;
  }

 private:
  std::mutex mutex_;
  std::deque<std::string> lines_;
};

void report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The game's window size: three quarters of the limiting desktop dimension, as start-up computes it.
int32_t open_game_screen() {
  const float height_ratio = static_cast<float>(0.75 * desktop_height() / 512);
  const float width_ratio = static_cast<float>(0.75 * desktop_width() / 448);
  const float scale = width_ratio < height_ratio ? width_ratio : height_ratio;
  const int32_t screen = new_image(static_cast<int>(std::nearbyint(448 * scale)),
                                   static_cast<int>(std::nearbyint(512 * scale)), 256);
  set_screen(screen);
  return screen;
}

constexpr int RECOLOURED = 200;  // palette entry of the bottom-right quarter

void frame_scenario(Commands& commands) {
  const int32_t screen = open_game_screen();
  const rt::Image& image = *rt::image_of(screen);
  delay(0.1);
  screen_move_centre();
  allow_fullscreen(true, true);
  title("probe frame");
  icon();
  set_dest(screen);
  const int w = image.width, h = image.height;
  set_palette_color(RECOLOURED, 0xFF20C0F0, screen);
  draw_line(0, 0, w / 2 - 1, h / 2 - 1, 1);   // blue
  draw_line(w / 2, 0, w - 1, h / 2 - 1, 4);   // red
  draw_line(0, h / 2, w / 2 - 1, h - 1, 2);   // green
  draw_line(w / 2, h / 2, w - 1, h - 1, RECOLOURED);
  report("drawn " + std::to_string(w) + " " + std::to_string(h));
  bool handing_over = false;
  for (;;) {
    std::string command;
    if (commands.take(command)) {
      if (command == "start" || command == "show") handing_over = true;
      if (command == "recolour") {
        handing_over = false;
        set_palette_color(RECOLOURED, 0xFFF0C020, screen);
      }
      report("ok " + command);
    }
    if (handing_over) {
      display();
      limit_fps(60);
    } else {
      delay(0.016);  // before the first hand-over the window shows the screen image by itself
    }
  }
}

// A second screen image of another size, centred before any frame of it is handed over.
void resize_scenario() {
  open_game_screen();
  display();
  delay(0.1);  // the window shows the first screen's frame
  set_screen(new_image(401, 301, 256));
  screen_move_centre();
  delay(0.1);  // and is placed before any frame of the second screen arrives
  title("probe resize");
  report("ready");
  for (;;) {
    display();
    limit_fps(60);
  }
}

void keys_scenario() {
  open_game_screen();
  title("probe keys");
  allow_fullscreen(true, true);
  report("folder " + std::filesystem::current_path().string());
  report("ready");
  const int watched[] = {27, 32, 97, 122, 65, 90, 13, 18432, 19200, 19712, 20480};
  bool was_down[std::size(watched)] = {};
  for (;;) {
    for (size_t i = 0; i < std::size(watched); ++i) {
      const bool down = key_down(watched[i]) != 0;
      if (down != was_down[i]) report((down ? "down " : "up ") + std::to_string(watched[i]));
      was_down[i] = down;
    }
    display();
    limit_fps(60);
  }
}

void text_scenario() {
  open_game_screen();
  title("probe text");
  set_screen(0);
  print_string("Unable to load ./assets/stars-3.png", true);
  print_string("Second row", true);
  report("ready");
  end_program();
}

// The sound file in TVX_TONE, reported as "tone HANDLE"; the program ends when it cannot be opened.
int32_t open_tone() {
  const int32_t tone = sound_open(std::getenv("TVX_TONE") != nullptr ? std::getenv("TVX_TONE") : "");
  report("tone " + std::to_string(tone));
  if (tone == 0) quit_program();
  return tone;
}

// Play once, loop, play on the loop (looping ends with the current pass), loop again, stop.
void sound_scenario() {
  title("probe sound");
  report("missing " + std::to_string(sound_open("no-such-sound.ogg")));
  report("garbage " + std::to_string(sound_open("/proc/self/exe")));
  const int32_t tone = open_tone();
  struct Step {
    double at;  // seconds from the start of the schedule
    void (*operation)(int32_t);
  };
  const Step schedule[] = {{0.5, sound_play}, {1.5, sound_loop}, {2.6, sound_play},
                           {3.5, sound_loop}, {4.5, sound_stop}, {5.5, nullptr}};
  const auto start = std::chrono::steady_clock::now();
  for (const Step& step : schedule) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(step.at));
    if (step.operation == nullptr) break;
    step.operation(tone);
  }
  sound_play(0);  // handle 0 does nothing
  quit_program();
}

// The tone once, with a second for it to sound before the program ends.
void level_scenario() {
  title("probe level");
  sound_play(open_tone());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  quit_program();
}

void dialog_scenario() {
  open_game_screen();
  title("probe dialog");
  report("asking");
  raise_error(5);
  report("continued");
  quit_program();
}

std::string raised;  // the errors the save scenario's trap took, e.g. " 57 57"

void save_scenario() {
  open_game_screen();
  title("probe save");
  if (const char* limit = std::getenv("TVX_FILE_LIMIT")) {
    const rlimit bytes{std::strtoul(limit, nullptr, 10), RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &bytes);
  }
  // With TVX_REPORT set the trap passes over the first error only, as the game's save does, and
  // the next one is asked about in the error report.
  if (std::getenv("TVX_REPORT") != nullptr) {
    set_error_trap([](int number) {
      raised += " " + std::to_string(number);
      clear_error_trap();
    });
  } else {
    set_error_trap([](int number) { raised += " " + std::to_string(number); });
  }
  open_file_output(std::getenv("TVX_SAVE") != nullptr ? std::getenv("TVX_SAVE") : "", 1);
  for (int line = 0; line < 10; ++line) print_to_file(1, " " + std::to_string(1000 - line));
  clear_error_trap();
  report("written" + raised);
  for (;;) {  // the file is closed when the program ends
    display();
    limit_fps(60);
  }
}

void changes_scenario(Commands& commands) {
  const int32_t screen = open_game_screen();
  screen_move_centre();
  allow_fullscreen(true, true);
  title("probe changes");
  set_dest(screen);
  const rt::Image& image = *rt::image_of(screen);
  const int w = image.width, h = image.height;
  for (int y = 0; y < h; y += 3) draw_line(0, y, w - 1, y + 1, 1 + y / 3 % 15);  // smoothing blends them
  display();
  report("ready");
  // Boxes at the first and last rows, on neighbouring rows, and elsewhere.
  const int rows[] = {0, h - 5, h / 3, h / 3 + 6, 2 * h / 3, 1, h / 2};
  for (int step = 0;;) {
    std::string command;
    if (!commands.take(command)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (command == "step") {  // two boxes, far apart: two bands
      const int x = step * 97 % (w - 24), y = rows[step % std::size(rows)];
      draw_line(x, y, x + 23, y + 4, 16 + step * 29 % 200);
      draw_line(w - 1 - x, (y + h / 2) % h, w - 20 - x, (y + h / 2) % h + 2, 17 + step * 31 % 200);
      ++step;
    }
    if (command == "palette") set_palette_color(1, 0xFFE0A040, screen);
    display();
    report("ok " + command);
  }
}

}  // namespace

void run_game() {
  static Commands commands;
  const std::string scenario = std::getenv("TVX_PROBE") != nullptr ? std::getenv("TVX_PROBE") : "";
  if (scenario == "frame") frame_scenario(commands);
  if (scenario == "resize") resize_scenario();
  if (scenario == "keys") keys_scenario();
  if (scenario == "text") text_scenario();
  if (scenario == "sound") sound_scenario();
  if (scenario == "level") level_scenario();
  if (scenario == "dialog") dialog_scenario();
  if (scenario == "save") save_scenario();
  if (scenario == "changes") changes_scenario(commands);
  report("unknown scenario '" + scenario + "'");
  quit_program();
}
