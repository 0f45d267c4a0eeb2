// Tools of the end-to-end tests: a private Xvfb screen, child programs with piped standard
// input and output, screenshots, the windows on the screen, and sound files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An Xvfb server on a free display number (Xvfb picks it), stopped when this goes away.
class Screen {
 public:
  // `extra` are further Xvfb arguments, e.g. {"-extension", "GLX"} for a screen without OpenGL.
  Screen(int width, int height, const std::vector<std::string>& extra = {});
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  const std::string& name() const { return name_; }  // e.g. ":93"

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// A program started with extra environment, its standard input and output piped to the test,
// its standard error written to `error_file` when one is named.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
        const std::string& error_file = "");
  ~Child();  // kills it if it still runs
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next output line, or nothing once `timeout` passed or the output ended.
  std::optional<std::string> line(milliseconds timeout = milliseconds(10000));
  // Reads lines until one equals `expected`; false on timeout or end of output.
  bool wait_for(const std::string& expected, milliseconds timeout = milliseconds(10000));
  void send(const std::string& line);
  // The exit code once it ended (-1 when a signal ended it), or nothing when it still runs after `timeout`.
  std::optional<int> exit_code(milliseconds timeout = milliseconds(5000));
  // The signal that ended it (0 when it exited), or nothing when it still runs after `timeout`.
  std::optional<int> end_signal(milliseconds timeout = milliseconds(5000));
  pid_t pid() const { return pid_; }

 private:
  std::optional<int> wait_status(milliseconds timeout);

  pid_t pid_ = 0;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
  std::optional<int> status_;  // as waitpid gives it
};

// The processes whose parent is `pid`.
std::vector<pid_t> children_of(pid_t pid);
// Whether a process has ended (or is a zombie nobody reaped yet), waiting up to `wait` for it.
bool process_ended(pid_t pid, std::chrono::milliseconds wait = std::chrono::milliseconds(5000));

// Runs a program to its end (at most `timeout`) with DISPLAY set; its exit code, -1 when killed.
int run(const std::vector<std::string>& args, const std::string& display,
        milliseconds timeout = milliseconds(10000));

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel
  Rgb at(int x, int y) const;  // {-1, -1, -1} off the picture
};
// The whole screen, taken with ImageMagick's import.
Picture screenshot(const std::string& display);

struct Geometry {
  int x, y, width, height;  // client area, in root coordinates
};

// The windows of one X screen, seen through an X connection of the test's own.
class Windows {
 public:
  explicit Windows(const std::string& display);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // The top-level window with this exact title, waited for (0 when it does not appear in time).
  unsigned long find(const std::string& title, milliseconds timeout = milliseconds(10000));
  // Waits until no top-level window has this title (true), or the timeout passed.
  bool wait_gone(const std::string& title, milliseconds timeout = milliseconds(5000));
  Geometry geometry(unsigned long window);
  // Waits until the window's client area has this size (true) or the timeout passed.
  bool wait_for_size(unsigned long window, int width, int height, milliseconds timeout = milliseconds(5000));
  // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
  void close(unsigned long window);
  // The sizes in the window's _NET_WM_ICON property, e.g. {128, 32}.
  std::vector<int> icon_sizes(unsigned long window);
  // The window's WM_CLASS: its instance and class names.
  std::pair<std::string, std::string> class_of(unsigned long window);
  // Covers the whole screen with a window of the test's own for a moment, then removes it: every
  // window beneath is exposed and must draw itself again in full.
  void expose_all();

 private:
  void* display_ = nullptr;  // Display*
};

// Writes a mono Ogg Vorbis file holding a sine tone that peaks at `peak` (full scale is 1).
void write_tone(const std::string& path, double seconds, double frequency, double peak);

// The loudness of a WAV file in slices: the RMS of each `slice_ms` of all channels, from 0 to 1.
std::vector<double> loudness(const std::string& wav_path, int slice_ms);

// The peak of each channel of a WAV file, from 0 to 1.
std::vector<double> channel_peaks(const std::string& wav_path);

}  // namespace e2e
