// What crosses between the game thread and the window thread: the newest frame and the window
// requests under one mutex, a few atomic flags, and the two wake-ups: an eventfd that the window
// thread polls beside its X connections, and a condition variable the game thread waits on.
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/core/primitives.h"
#include "platform/window/window_runtime.h"

namespace win {
namespace {

std::mutex mailbox_mutex;
Frame newest;                // the frame handed over last, not yet taken
bool has_newest = false;
Requests requests;

std::atomic<bool> paused_flag{false};
std::atomic<bool> text_shown{false};
std::atomic<unsigned long> x_window{0};
std::atomic<int> desktop_width_px{0};
std::atomic<int> desktop_height_px{0};

// Written to wake the window thread: an eventfd, made as the window opens.
std::atomic<int> window_wake{-1};

// The game thread sleeps on this until its time is up or the window thread reports something.
std::mutex game_wait_mutex;
std::condition_variable game_wait;

// Applies a change to the mailbox under its lock, then wakes the window thread to look.
template <typename Change>
void post(Change change) {
  {
    std::lock_guard lock(mailbox_mutex);
    change();
  }
  wake_window();
}

}  // namespace

void post_frame(const rt::Image& image) {
  post([&] {
    newest.width = image.width;
    newest.height = image.height;
    newest.indices.assign(image.pixels.begin(), image.pixels.end());
    std::copy(std::begin(image.palette), std::end(image.palette), newest.palette.begin());
    has_newest = true;
  });
}

void post_title(const std::string& text) {
  post([&] {
    requests.has_title = true;
    requests.title = text;
  });
}

void post_centre(int width, int height) {
  post([&] {
    requests.centre = true;
    requests.centre_width = width;
    requests.centre_height = height;
  });
}

void post_icon() {
  post([] { requests.icon = true; });
}

void post_fullscreen_mode(bool square_pixels, bool smooth) {
  post([&] {
    requests.fullscreen_allowed = true;
    requests.square_pixels = square_pixels;
    requests.smooth = smooth;
  });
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

bool make_window_wake() {
  window_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return window_wake >= 0;
}

void wake_window() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(window_wake, &one, sizeof one);  // full counter: already woken
}

int window_wake_fd() { return window_wake; }

void clear_window_wake() {
  uint64_t count;
  [[maybe_unused]] const ssize_t taken = read(window_wake, &count, sizeof count);
}

void wake_game() {
  // Taking the lock orders this wake-up after the waiter's last look at the flags: it is either
  // about to look again or already waiting, and then notified.
  { std::lock_guard lock(game_wait_mutex); }
  game_wait.notify_all();
}

void wait_game(bool (*done)(), std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(game_wait_mutex);
  for (;;) {
    if (quit_requested()) {
      lock.unlock();
      rt::end_with(0, rt::Ending::Quit);
    }
    if (done != nullptr && done()) return;
    if (until == std::chrono::steady_clock::time_point::max()) {
      game_wait.wait(lock);
    } else if (game_wait.wait_until(lock, until) == std::cv_status::timeout) {
      if (!quit_requested()) return;
    }
  }
}

void end_if_quit_requested() {
  if (quit_requested()) rt::end_with(0, rt::Ending::Quit);
}

void set_paused(bool paused) {
  paused_flag = paused;
  wake_game();
}
bool paused() { return paused_flag; }

void wait_while_paused() {
  wait_game([] { return !paused_flag; }, std::chrono::steady_clock::time_point::max());
}

void set_text_mode(bool on) {
  text_shown = on;
  wake_window();
}
bool text_mode() { return text_shown; }

void set_window_id(unsigned long id) { x_window = id; }
unsigned long window_id() { return x_window; }

void set_desktop_size(int width, int height) {
  desktop_width_px = width;
  desktop_height_px = height;
}
int desktop_w() { return desktop_width_px; }
int desktop_h() { return desktop_height_px; }

}  // namespace win
