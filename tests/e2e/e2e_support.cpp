#include "e2e_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "assetgen/ogg_vorbis.h"
#include "png_io/png_io.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> environment_with(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!extra.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Starts a program; `actions` arranges its file descriptors.
pid_t spawn(std::vector<std::string> args, const std::map<std::string, std::string>& env,
            posix_spawn_file_actions_t* actions) {
  std::vector<std::string> env_strings = environment_with(env);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0].c_str(), actions, nullptr, pointers(args).data(), pointers(env_strings).data()) != 0) {
    throw std::runtime_error("cannot start " + args[0]);
  }
  return pid;
}

// Waits for a child to end: its exit code (-1 when a signal ended it), or nothing after the timeout.
std::optional<int> reap(pid_t pid, milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (Clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

void stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Whether the X server at `name` answers and has a screen of this size.
bool answers(const std::string& name, int width, int height) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return false;
  const bool ours = DisplayWidth(display, 0) == width && DisplayHeight(display, 0) == height;
  XCloseDisplay(display);
  return ours;
}

// Starts Xvfb on display `number`; true once it answers, false when it ended instead (the
// display was taken after all).
bool start_xvfb(int number, int width, int height, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string name = ":" + std::to_string(number);
  const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // -noreset: without it the server resets whenever its last client leaves, refusing connections meanwhile.
  pid = spawn({"Xvfb", name, "-screen", "0", size, "-nolisten", "tcp", "-noreset"}, {}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  const auto until = Clock::now() + milliseconds(15000);
  while (Clock::now() < until) {
    if (reap(pid, milliseconds(0))) return false;
    if (answers(name, width, height)) return !reap(pid, milliseconds(0));
    std::this_thread::sleep_for(milliseconds(20));
  }
  stop(pid);
  return false;
}

bool display_taken(int number) {
  const std::string n = std::to_string(number);
  return fs::exists("/tmp/.X" + n + "-lock") || fs::exists("/tmp/.X11-unix/X" + n);
}

}  // namespace

Screen::Screen(int width, int height) {
  // Display numbers from one that depends on this process, so that tests running side by side
  // rarely try the same one; low numbers are left to people's own X servers.
  for (int number = 300 + getpid() % 500, tries = 0; tries < 50; ++number, ++tries) {
    if (display_taken(number) || !start_xvfb(number, width, height, pid_)) continue;
    name_ = ":" + std::to_string(number);
    return;
  }
  throw std::runtime_error("Xvfb did not start");
}

Screen::~Screen() {
  kill(pid_, SIGTERM);
  if (!reap(pid_, milliseconds(3000))) stop(pid_);
}

Child::Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_ = spawn(args, env, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  in_ = in[1];
  out_ = out[0];
}

Child::~Child() {
  if (!status_ && !reap(pid_, milliseconds(0))) stop(pid_);
  close(in_);
  close(out_);
}

std::optional<std::string> Child::line(milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
    pollfd wait{out_, POLLIN, 0};
    if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t got = read(out_, buffer, sizeof buffer);
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<size_t>(got));
  }
}

bool Child::wait_for(const std::string& expected, milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  while (Clock::now() < until) {
    const auto got = line(std::chrono::duration_cast<milliseconds>(until - Clock::now()));
    if (!got) return false;
    if (*got == expected) return true;
  }
  return false;
}

void Child::send(const std::string& line) {
  const std::string text = line + "\n";
  if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) throw std::runtime_error("send");
}

std::optional<int> Child::exit_code(milliseconds timeout) {
  if (!status_) status_ = reap(pid_, timeout);
  return status_;
}

int run(const std::vector<std::string>& args, const std::string& display, milliseconds timeout) {
  const pid_t pid = spawn(args, {{"DISPLAY", display}}, nullptr);
  const auto code = reap(pid, timeout);
  if (!code) stop(pid);
  return code.value_or(-1);
}

Rgb Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};  // off the screen: matches no colour
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

Picture screenshot(const std::string& display) {
  const std::string path = "/tmp/tvx-e2e-" + std::to_string(getpid()) + ".png";
  if (run({"import", "-window", "root", path}, display) != 0) throw std::runtime_error("import failed");
  std::optional<png_io::Pixels> pixels = png_io::read(path, 3);
  unlink(path.c_str());
  if (!pixels) throw std::runtime_error("unreadable screenshot");
  return Picture{pixels->width, pixels->height, std::move(pixels->bytes)};
}

Windows::Windows(const std::string& display) {
  display_ = XOpenDisplay(display.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot open " + display);
}

Windows::~Windows() { XCloseDisplay(static_cast<Display*>(display_)); }

unsigned long Windows::find(const std::string& title, milliseconds timeout) {
  Display* d = static_cast<Display*>(display_);
  const auto until = Clock::now() + timeout;
  do {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name != nullptr) {
          if (title == name) found = children[i];
          XFree(name);
        }
      }
      XFree(children);
    }
    if (found != 0) return found;
    std::this_thread::sleep_for(milliseconds(50));
  } while (Clock::now() < until);
  return 0;
}

Geometry Windows::geometry(unsigned long window) {
  Display* d = static_cast<Display*>(display_);
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, window, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

bool Windows::wait_for_size(unsigned long window, int width, int height, milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  do {
    const Geometry g = geometry(window);
    if (g.width == width && g.height == height) return true;
    std::this_thread::sleep_for(milliseconds(50));
  } while (Clock::now() < until);
  return false;
}

void Windows::close(unsigned long window) {
  Display* d = static_cast<Display*>(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &event);
  XFlush(d);
}

std::vector<int> Windows::icon_sizes(unsigned long window) {
  Display* d = static_cast<Display*>(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<int> sizes;
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL, &type,
                         &format, &count, &remaining, &data) == Success && data != nullptr) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i + 2 <= count;) {
      sizes.push_back(static_cast<int>(values[i]));
      i += 2 + values[i] * values[i + 1];
    }
    XFree(data);
  }
  return sizes;
}

void write_tone(const std::string& path, double seconds, double frequency) {
  constexpr int RATE = 44100;
  const int frames = static_cast<int>(seconds * RATE);
  std::vector<float> samples(frames);
  for (int i = 0; i < frames; ++i) {
    const double fade = std::min({1.0, i / 220.0, (frames - i) / 220.0});  // no clicks at the ends
    samples[i] = static_cast<float>(0.5 * fade * std::sin(2 * M_PI * frequency * i / RATE));
  }
  assetgen::write_ogg_vorbis(samples, RATE, 1, path);
}

std::vector<double> loudness(const std::string& wav_path, int slice_ms) {
  std::ifstream in(wav_path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0) throw std::runtime_error("not a WAV file");
  unsigned format = 0, channels = 0, rate = 0, bits = 0;
  size_t at = 12;
  while (at + 8 <= file.size() && std::memcmp(&file[at], "data", 4) != 0) {
    if (std::memcmp(&file[at], "fmt ", 4) == 0) {
      format = u16(at + 8), channels = u16(at + 10), rate = u32(at + 12), bits = u16(at + 22);
      if (format == 0xFFFE) format = u16(at + 32);  // WAVE_FORMAT_EXTENSIBLE: the sub-format
    }
    at += 8 + u32(at + 4);
  }
  at += 8;  // the data run to the end of the file, whatever the header says of its length
  const bool floats = format == 3 && bits == 32;
  if (!(floats || (format == 1 && bits == 16)) || channels == 0) throw std::runtime_error("unexpected WAV format");
  const size_t sample_bytes = bits / 8;
  const size_t slice_samples = static_cast<size_t>(rate) * slice_ms / 1000 * channels;
  std::vector<double> result;
  for (; at + slice_samples * sample_bytes <= file.size(); at += slice_samples * sample_bytes) {
    double sum = 0;
    for (size_t i = 0; i < slice_samples; ++i) {
      const size_t p = at + i * sample_bytes;
      double v = 0;
      if (floats) {
        float f;
        std::memcpy(&f, &file[p], 4);
        v = f;
      } else {
        v = static_cast<int16_t>(u16(p)) / 32768.0;
      }
      sum += v * v;
    }
    result.push_back(std::sqrt(sum / slice_samples));
  }
  return result;
}

}  // namespace e2e
