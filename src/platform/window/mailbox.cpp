// What crosses between the game thread and the window thread: the newest frame and the window
// requests under one mutex, and a few atomic flags.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/window/window_runtime.h"

namespace win {
namespace {

std::mutex mailbox_mutex;
Frame newest;                // the frame handed over last, not yet taken
bool has_newest = false;
Requests requests;

std::atomic<bool> quit{false};
std::atomic<bool> pause{false};
std::atomic<bool> text_shown{false};
std::atomic<unsigned long> x_window{0};
std::atomic<uint64_t> presented{0};
std::atomic<int> desktop_width_px{0};
std::atomic<int> desktop_height_px{0};

constexpr int WAIT_STEP_MS = 5;  // how often a waiting game thread looks at the flags

}  // namespace

void post_frame(const rt::Image& image) {
  std::lock_guard lock(mailbox_mutex);
  newest.width = image.width;
  newest.height = image.height;
  newest.indices.assign(image.pixels.begin(), image.pixels.end());
  std::copy(std::begin(image.palette), std::end(image.palette), newest.palette.begin());
  has_newest = true;
}

void post_title(const std::string& text) {
  std::lock_guard lock(mailbox_mutex);
  requests.has_title = true;
  requests.title = text;
}

void post_centre(int width, int height) {
  std::lock_guard lock(mailbox_mutex);
  requests.centre = true;
  requests.centre_width = width;
  requests.centre_height = height;
}

void post_icon() {
  std::lock_guard lock(mailbox_mutex);
  requests.icon = true;
}

void post_fullscreen_mode(bool square_pixels, bool smooth) {
  std::lock_guard lock(mailbox_mutex);
  requests.fullscreen_allowed = true;
  requests.square_pixels = square_pixels;
  requests.smooth = smooth;
}

bool take_frame(Frame& frame) {
  std::lock_guard lock(mailbox_mutex);
  if (!has_newest) return false;
  std::swap(frame, newest);  // the old buffers go back for the next hand-over to reuse
  has_newest = false;
  return true;
}

Requests take_requests() {
  std::lock_guard lock(mailbox_mutex);
  Requests taken = requests;
  // The full-screen mode is a setting that stays; the rest are one-off requests.
  requests.has_title = requests.centre = requests.icon = false;
  return taken;
}

void request_quit() { quit = true; }
bool quit_requested() { return quit; }

void end_if_quit_requested() {
  if (quit) rt::end_process(0);
}

void sleep_serving(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    end_if_quit_requested();
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now,
                                                                              std::chrono::milliseconds(WAIT_STEP_MS)));
  }
}

void set_paused(bool paused) { pause = paused; }
bool paused() { return pause; }

void wait_while_paused() {
  while (pause) sleep_serving(WAIT_STEP_MS);
}

void set_text_mode(bool on) { text_shown = on; }
bool text_mode() { return text_shown; }

void set_window_id(unsigned long id) { x_window = id; }
unsigned long window_id() { return x_window; }

void set_desktop_size(int width, int height) {
  desktop_width_px = width;
  desktop_height_px = height;
}
int desktop_w() { return desktop_width_px; }
int desktop_h() { return desktop_height_px; }

void count_presented_frame() { ++presented; }
uint64_t presented_frames() { return presented; }

}  // namespace win
