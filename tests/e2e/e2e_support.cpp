/*
 * Supports the end-to-end tests: it starts a private Xvfb server and child programs through
 * posix_spawnp, exchanges lines with children over pipes, looks at windows through its own Xlib
 * connection, takes screenshots with import, and writes and measures sound files. Every wait polls
 * against a steady_clock deadline with short sleeps between tries. A Screen must be running before
 * Windows, run or screenshot are pointed at its name. Child keeps the waitpid status once it has
 * reaped the process, so exit_code and end_signal can both be asked afterwards.
 */
#include "e2e_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

// The test's own environment, the base that environment_with copies for each child.
extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Every current entry whose name (the text before the first '=') is not overridden, then each
// override, so a name appears once: DISPLAY=:0 in the environment with {DISPLAY, ":301"} gives
// only DISPLAY=:301.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!extra.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  return env;
}

// An argv-style array, ended by a null pointer, pointing into `strings`; it stays valid only while
// `strings` lives unchanged, and it takes them non-const because exec wants char*.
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
  // Both pointer arrays are temporaries that last to the end of this full expression, which covers
  // the call; the program is looked up on PATH, and `args` must not be empty.
  if (posix_spawnp(&pid, args[0].c_str(), actions, nullptr, pointers(args).data(), pointers(env_strings).data()) != 0) {
    throw std::runtime_error("cannot start " + args[0]);
  }
  return pid;
}

// Waits for a child to end: its status as waitpid gives it, or nothing after the timeout.
std::optional<int> reap_status(pid_t pid, milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    // WNOHANG gives 0 while the child runs, and an error (-1) is never `pid` either, so both keep
    // the loop going until the deadline; a zero timeout checks once.
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (Clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// Waits for a child to end: its exit code (-1 when a signal ended it), or nothing after the timeout.
std::optional<int> reap(pid_t pid, milliseconds timeout) {
  const auto status = reap_status(pid, timeout);
  if (!status) return std::nullopt;
  // Without WUNTRACED, waitpid reports only exits and signal deaths, so any non-exit status here
  // is a signal's.
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

void stop(pid_t pid) {
  // SIGKILL cannot be caught, so the blocking waitpid returns and also reaps the zombie.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Whether the X server at `name` answers and has a screen of this size.
bool answers(const std::string& name, int width, int height) {
  // Only screen 0 is compared; the size tells whether the server answering is likely the one just
  // started.
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return false;
  const bool ours = DisplayWidth(display, 0) == width && DisplayHeight(display, 0) == height;
  XCloseDisplay(display);
  return ours;
}

// Starts Xvfb on display `number`; true once it answers, false when it ended instead (the
// display was taken after all).
bool start_xvfb(int number, int width, int height, const std::vector<std::string>& extra, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Xvfb's own output is discarded so it does not mix with the test's.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string name = ":" + std::to_string(number);
  const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // -noreset: without it the server resets whenever its last client leaves, refusing connections meanwhile.
  std::vector<std::string> args = {"Xvfb", name, "-screen", "0", size, "-nolisten", "tcp", "-noreset"};
  args.insert(args.end(), extra.begin(), extra.end());
  pid = spawn(args, {}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  const auto until = Clock::now() + milliseconds(15000);
  while (Clock::now() < until) {
    // Any status, even exit code 0, means Xvfb ended before answering, typically because the
    // display number was in use.
    if (reap(pid, milliseconds(0))) return false;
    // Checked once more after answering: another server of the same size on this number could have
    // answered while ours was ending.
    if (answers(name, width, height)) return !reap(pid, milliseconds(0));
    std::this_thread::sleep_for(milliseconds(20));
  }
  // Neither answered nor ended within 15 seconds: killed and reaped so no stray server remains.
  stop(pid);
  return false;
}

// The lock file and socket that X servers leave, checked before spawning; it is not conclusive, so
// start_xvfb still detects a lost race.
bool display_taken(int number) {
  const std::string n = std::to_string(number);
  return fs::exists("/tmp/.X" + n + "-lock") || fs::exists("/tmp/.X11-unix/X" + n);
}

// Windows come and go while the test looks at them: an error about one that is gone is no reason
// to end the test, as Xlib's own handler would.
int pass_over_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

Screen::Screen(int width, int height, const std::vector<std::string>& extra) {
  // Display numbers from one that depends on this process, so that tests running side by side
  // rarely try the same one; low numbers are left to people's own X servers.
  for (int number = 300 + getpid() % 500, tries = 0; tries < 50; ++number, ++tries) {
    // A failed start_xvfb has already reaped or killed its server. With pid 12345 the numbers
    // tried run from 300 + 345 = 645 through 694.
    if (display_taken(number) || !start_xvfb(number, width, height, extra, pid_)) continue;
    name_ = ":" + std::to_string(number);
    return;
  }
  // Fifty display numbers were tried without success.
  throw std::runtime_error("Xvfb did not start");
}

Screen::~Screen() {
  // SIGTERM first for an orderly exit, three seconds of grace, then SIGKILL.
  kill(pid_, SIGTERM);
  if (!reap(pid_, milliseconds(3000))) stop(pid_);
}

Child::Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             const std::string& error_file) {
  int in[2], out[2];
  // Close-on-exec keeps these ends out of the child and out of any other program the test starts;
  // the dup2 copies onto standard input and output are made without it, so those two survive.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (!error_file.empty()) {
    // Without a file the child keeps the test's own standard error.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_ = spawn(args, env, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its copies of the child's ends: only then does reading out_ see end of file
  // when the child exits, and the child see end of input when in_ is closed.
  close(in[0]);
  close(out[1]);
  in_ = in[1];
  out_ = out[0];
}

Child::~Child() {
  // Skipped when wait_status has already reaped it; a zero-timeout reap also reaps a child that
  // has just ended, so only a running one is killed.
  if (!status_ && !reap(pid_, milliseconds(0))) stop(pid_);
  close(in_);
  close(out_);
}

// Bytes after the returned newline stay in pending_ for the next call; a last line without a
// newline is never returned.
std::optional<std::string> Child::line(milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    // Recomputed each pass, so several reads together still respect one deadline.
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
    pollfd wait{out_, POLLIN, 0};
    if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t got = read(out_, buffer, sizeof buffer);
    // Zero means the child closed its standard output.
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<size_t>(got));
  }
}

bool Child::wait_for(const std::string& expected, milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  while (Clock::now() < until) {
    // Lines that differ from `expected` are consumed and dropped.
    const auto got = line(std::chrono::duration_cast<milliseconds>(until - Clock::now()));
    if (!got) return false;
    if (*got == expected) return true;
  }
  return false;
}

void Child::send(const std::string& line) {
  const std::string text = line + "\n";
  // A short write throws just as a failed one does.
  if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) throw std::runtime_error("send");
}

std::optional<int> Child::wait_status(milliseconds timeout) {
  // Only a found status is kept: once reaped, waitpid cannot be asked again, while a timeout
  // leaves status_ empty so a later call waits anew.
  if (!status_) status_ = reap_status(pid_, timeout);
  return status_;
}

std::optional<int> Child::exit_code(milliseconds timeout) {
  const auto status = wait_status(timeout);
  if (!status) return std::nullopt;
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

std::optional<int> Child::end_signal(milliseconds timeout) {
  const auto status = wait_status(timeout);
  if (!status) return std::nullopt;
  // 0 for a normal exit, so a test can tell a signal death apart.
  return WIFSIGNALED(*status) ? WTERMSIG(*status) : 0;
}

std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code gone;
  // The error_code overload makes a vanished process give no entries instead of throwing; each
  // thread's children file is read, so children of any thread count.
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
    std::ifstream list(task.path() / "children");
    // The file holds whitespace-separated process ids.
    for (pid_t child = 0; list >> child;) children.push_back(child);
  }
  return children;
}

bool process_ended(pid_t pid, milliseconds wait) {
  const auto until = Clock::now() + wait;
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // No stat file means the process is gone or already reaped.
    if (!std::getline(stat, line)) return true;
    const size_t after_name = line.rfind(')');  // the state follows the command's name in brackets
    // rfind because the name itself may contain ')'; the state letter sits two characters on,
    // after ") ", and a zombie counts as ended.
    if (after_name == std::string::npos || line.substr(after_name + 2, 1) == "Z") return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

int run(const std::vector<std::string>& args, const std::string& display, milliseconds timeout) {
  // No file actions: the program shares the test's standard streams, and DISPLAY replaces any
  // inherited value.
  const pid_t pid = spawn(args, {{"DISPLAY", display}}, nullptr);
  const auto code = reap(pid, timeout);
  // A timeout kills it and gives -1, the same as a signal death.
  if (!code) stop(pid);
  return code.value_or(-1);
}

Rgb Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};  // off the screen: matches no colour
  // Rows top to bottom, three bytes each pixel, so pixel (x, y) starts at (y·width + x)·3.
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

Picture screenshot(const std::string& display) {
  // The process id in the name keeps tests running side by side from writing the same file.
  const std::string path = "/tmp/tvx-e2e-" + std::to_string(getpid()) + ".png";
  if (run({"import", "-window", "root", path}, display) != 0) throw std::runtime_error("import failed");
  // Three channels are asked for, matching Picture's three bytes a pixel.
  std::optional<png_io::Pixels> pixels = png_io::read(path, 3);
  unlink(path.c_str());
  if (!pixels) throw std::runtime_error("unreadable screenshot");
  return Picture{pixels->width, pixels->height, std::move(pixels->bytes)};
}

Windows::Windows(const std::string& display) {
  // The handler is process-wide in Xlib, so it covers every X connection of the test.
  XSetErrorHandler(pass_over_x_error);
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
    // Only direct children of the root are searched, and the first match in the bottom-to-top
    // stacking order XQueryTree gives wins.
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
    // The do-while makes a zero timeout still search once, though a miss also sleeps 50 ms before
    // returning.
    std::this_thread::sleep_for(milliseconds(50));
  } while (Clock::now() < until);
  return 0;
}

bool Windows::wait_gone(const std::string& title, milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  // Each search uses a zero timeout and looks once.
  while (find(title, milliseconds(0)) != 0) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return true;
}

Geometry Windows::geometry(unsigned long window) {
  Display* d = static_cast<Display*>(display_);
  XWindowAttributes attributes{};
  // A window that has gone leaves the attributes at zero, as the error handler passes over the
  // failure.
  XGetWindowAttributes(d, window, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  // Translates the window's origin, inside its border, into root coordinates.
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
  // The ICCCM form of the request: type WM_PROTOCOLS, format 32, the WM_DELETE_WINDOW atom and a
  // timestamp in the data.
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  XSendEvent(d, window, False, NoEventMask, &event);
  // Flushed now, as no reply is awaited that would flush the request.
  XFlush(d);
}

void Windows::expose_all() {
  Display* d = static_cast<Display*>(display_);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // no window manager places or decorates it
  const Window cover = XCreateWindow(d, DefaultRootWindow(d), 0, 0, DisplayWidth(d, DefaultScreen(d)),
                                     DisplayHeight(d, DefaultScreen(d)), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect, &attributes);
  XMapRaised(d, cover);
  // XSync makes sure the cover is mapped before the pause; destroying it then exposes everything
  // beneath.
  XSync(d, False);
  std::this_thread::sleep_for(milliseconds(100));
  XDestroyWindow(d, cover);
  XSync(d, False);
}

std::vector<int> Windows::icon_sizes(unsigned long window) {
  Display* d = static_cast<Display*>(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<int> sizes;
  // Xlib hands format-32 properties back as an array of longs; up to 1<<20 of them are read.
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL, &type,
                         &format, &count, &remaining, &data) == Success && data != nullptr) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i + 2 <= count;) {
      sizes.push_back(static_cast<int>(values[i]));
      // Each icon is width, height, then width·height pixels, and its width is recorded: 128×128
      // then 32×32 gives i = 0 → 16386 → 17412, recording {128, 32}.
      i += 2 + values[i] * values[i + 1];
    }
    XFree(data);
  }
  return sizes;
}

std::pair<std::string, std::string> Windows::class_of(unsigned long window) {
  Display* d = static_cast<Display*>(display_);
  XClassHint hint{};
  if (XGetClassHint(d, window, &hint) == 0) return {};
  std::pair<std::string, std::string> names{hint.res_name != nullptr ? hint.res_name : "",
                                            hint.res_class != nullptr ? hint.res_class : ""};
  XFree(hint.res_name);
  XFree(hint.res_class);
  return names;
}

void write_tone(const std::string& path, double seconds, double frequency, double peak) {
  constexpr int RATE = 44100;
  // 0.5 seconds gives 22050 frames.
  const int frames = static_cast<int>(seconds * RATE);
  std::vector<float> samples(frames);
  for (int i = 0; i < frames; ++i) {
    // A linear ramp over 220 samples, about 5 ms at 44100 Hz, at each end.
    const double fade = std::min({1.0, i / 220.0, (frames - i) / 220.0});  // no clicks at the ends
    samples[i] = static_cast<float>(peak * fade * std::sin(2 * M_PI * frequency * i / RATE));
  }
  assetgen::write_ogg_vorbis(samples, RATE, 1, path);
}

namespace {

// The samples of a WAV file of 16-bit integers or 32-bit floats, interleaved, from -1 to 1.
struct Wav {
  unsigned channels = 0;
  unsigned rate = 0;
  std::vector<double> samples;
};

Wav read_wav(const std::string& wav_path) {
  std::ifstream in(wav_path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Little-endian reads, the byte order of WAV files.
  auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0) throw std::runtime_error("not a WAV file");
  Wav wav;
  unsigned format = 0, bits = 0;
  size_t at = 12;
  // Chunks are walked from just past the RIFF header and the WAVE tag, each skipped by its stated
  // length, until the data chunk.
  while (at + 8 <= file.size() && std::memcmp(&file[at], "data", 4) != 0) {
    if (std::memcmp(&file[at], "fmt ", 4) == 0) {
      // Offsets within the fmt chunk: format +8, channels +10, rate +12, bits +22; the extensible
      // sub-format's first two bytes are at +32.
      format = u16(at + 8), wav.channels = u16(at + 10), wav.rate = u32(at + 12), bits = u16(at + 22);
      if (format == 0xFFFE) format = u16(at + 32);  // WAVE_FORMAT_EXTENSIBLE: the sub-format
    }
    at += 8 + u32(at + 4);
  }
  at += 8;  // the data run to the end of the file, whatever the header says of its length
  const bool floats = format == 3 && bits == 32;
  // Only 16-bit integer PCM and 32-bit float data are accepted.
  if (!(floats || (format == 1 && bits == 16)) || wav.channels == 0) throw std::runtime_error("unexpected WAV format");
  for (const size_t sample_bytes = bits / 8; at + sample_bytes <= file.size(); at += sample_bytes) {
    if (floats) {
      float f;
      std::memcpy(&f, &file[at], 4);
      wav.samples.push_back(f);
    } else {
      // Dividing by 32768 maps -32768 to -1 and 32767 to just under 1.
      wav.samples.push_back(static_cast<int16_t>(u16(at)) / 32768.0);
    }
  }
  return wav;
}

}  // namespace

std::vector<double> loudness(const std::string& wav_path, int slice_ms) {
  const Wav wav = read_wav(wav_path);
  // A slice covers every channel: at 44100 Hz in stereo, 50 ms is 2205 frames, 4410 samples; a
  // trailing partial slice is dropped.
  const size_t slice_samples = static_cast<size_t>(wav.rate) * slice_ms / 1000 * wav.channels;
  std::vector<double> result;
  for (size_t at = 0; at + slice_samples <= wav.samples.size(); at += slice_samples) {
    double sum = 0;
    for (size_t i = at; i < at + slice_samples; ++i) sum += wav.samples[i] * wav.samples[i];
    // RMS over the interleaved samples of all channels; a full-scale sine gives about 0.707.
    result.push_back(std::sqrt(sum / slice_samples));
  }
  return result;
}

std::vector<double> channel_peaks(const std::string& wav_path) {
  const Wav wav = read_wav(wav_path);
  std::vector<double> peaks(wav.channels);
  for (size_t i = 0; i < wav.samples.size(); ++i) {
    // i % channels is the channel of an interleaved sample; peaks start at 0.
    peaks[i % wav.channels] = std::max(peaks[i % wav.channels], std::abs(wav.samples[i]));
  }
  return peaks;
}

}  // namespace e2e
