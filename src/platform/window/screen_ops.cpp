// The runtime's primitives and window operations on the game thread. They touch no X or GL state:
// everything for the window goes through the mailbox to the window thread.
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/core/primitives.h"
#include "platform/runtime.h"
#include "platform/window/window_runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

// Until the game hands over its first frame, the runtime shows the screen image itself: it
// posts a copy whenever the game gives it the chance (set_screen, a wait).
bool first_frame_handed_over = false;

void show_screen_until_first_frame() {
  if (first_frame_handed_over) return;
  if (const rt::Image* screen = rt::image_of(0)) win::post_frame(*screen);
}

}  // namespace

// ---- The primitives ----

int64_t rt::now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

void rt::wait_until(int64_t deadline_us) {
  show_screen_until_first_frame();
  win::wait_game(nullptr, Clock::time_point(std::chrono::microseconds(deadline_us)));
}

void rt::show_screen(const Image* screen) {
  win::set_text_mode(screen == nullptr);
  if (screen != nullptr) show_screen_until_first_frame();
}

void rt::show_frame(const Image* screen) {
  win::end_if_quit_requested();
  if (screen != nullptr) {
    win::post_frame(*screen);
    first_frame_handed_over = true;
  }
  // The Pause key holds the game here, right after a frame was shown, until the next key.
  win::wait_while_paused();
}

void rt::show_text_rows() { win::wake_window(); }

void rt::wait_for_key() {
  win::set_paused(false);  // a Pause pressed before is a key typed before
  // Pause holds no game here: it is a key typed like any other. A closed window ends the program
  // in the wait.
  win::wait_game([] { return rt::take_typed_key() || win::paused(); }, Clock::time_point::max());
}

bool rt::ask_to_continue(int /*number*/, const std::string& title, const std::string& text) {
  return win::ask_yes_no(title, text);
}

// ---- Window operations ----

int32_t desktop_width() { return win::desktop_w(); }
int32_t desktop_height() { return win::desktop_h(); }

// Centred for the screen set last, whose size the window takes even before a frame of it is shown.
// Without a screen image the text screen shows, or the window as it opened, at the text size.
void screen_move_centre() {
  const rt::Image* screen = rt::image_of(0);
  win::post_centre(screen != nullptr ? screen->width : win::TEXT_WIDTH,
                   screen != nullptr ? screen->height : win::TEXT_HEIGHT);
}

void allow_fullscreen(bool square_pixels, bool smooth) { win::post_fullscreen_mode(square_pixels, smooth); }

void title(const std::string& text) { win::post_title(text); }

// The window exists before the game thread starts, so there is nothing to wait for here.
void icon() { win::post_icon(); }

float timer() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
  return rt::timer_from_seconds(local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction);
}
