// The screen and window operations of the runtime, on the game thread. They touch no X or GL
// state: everything for the window goes through the mailbox to the window thread.
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/runtime.h"
#include "platform/window/window_runtime.h"

namespace {

// Until the game hands over its first frame, the runtime shows the screen image itself: it
// posts a copy whenever the game gives it the chance (set_screen, delay).
bool first_frame_handed_over = false;

void show_screen_until_first_frame() {
  if (first_frame_handed_over) return;
  if (const rt::Image* screen = rt::image_of(0)) win::post_frame(*screen);
}

}  // namespace

int32_t desktop_width() { return win::desktop_w(); }
int32_t desktop_height() { return win::desktop_h(); }

void set_screen(int32_t handle, Where where) {
  if (handle == 0) {
    rt::set_screen_image(0);
    rt::text_screen_clear();
    win::set_text_mode(true);
    return;
  }
  if (rt::image_of(handle) == nullptr) {
    raise_error(5, where);  // not an image: the screen stays as it is
    return;
  }
  rt::set_screen_image(handle);
  win::set_text_mode(false);
  show_screen_until_first_frame();
}

void display() {
  win::end_if_quit_requested();
  if (!win::text_mode()) {
    if (const rt::Image* screen = rt::image_of(0)) {
      win::post_frame(*screen);
      first_frame_handed_over = true;
    }
  }
  // The Pause key holds the game here, right after a frame was shown, until the next key.
  win::wait_while_paused();
}

void delay(double seconds) {
  show_screen_until_first_frame();
  if (!(seconds > 0)) return;  // also NaN
  win::sleep_serving(static_cast<int>(std::lround(std::min(seconds, 86400.0) * 1000.0)));
}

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
