// limit_fps: keeps the game loop on a fixed schedule of slots of 1000 / rate milliseconds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

int64_t steady_now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void real_sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

FrameClock frame_clock{steady_now_ms, real_sleep_ms};
bool started = false;
// The schedule: slot n starts at base_ms + n x 1000 / rate, computed afresh each time so that
// slots of a fractional length (16.67 ms at 60) never drift.
double base_ms = 0;
int64_t slots = 0;
double slot_rate = 0;

double slot_start(int64_t n) { return base_ms + static_cast<double>(n) * 1000.0 / slot_rate; }
double now() { return static_cast<double>(frame_clock.now_ms()); }

void start_schedule(double rate) {
  started = true;
  base_ms = now();
  slots = 0;
  slot_rate = rate;
}

// Another rate keeps the slot time reached so far; only the length of the slots after it changes.
void change_rate(double rate) {
  base_ms = slot_start(slots);
  slots = 0;
  slot_rate = rate;
}

constexpr double MAX_CATCH_UP_MS = 32;  // a delay beyond one slot plus this is not made up
constexpr int MAX_SLEEP_MS = 9;         // short sleeps, so the runtime keeps serving events

}  // namespace

void set_frame_clock(FrameClock clock) {
  frame_clock = clock;
  started = false;
}

void reset_frame_limiter() { started = false; }

}  // namespace rt

void limit_fps(double rate) {
  using namespace rt;
  if (!(rate > 0)) return;  // no rate, no pacing
  if (!started) {
    start_schedule(rate);
    return;
  }
  if (rate != slot_rate) change_rate(rate);
  // Wait for the end of the current slot, in sleeps of the whole milliseconds still missing.
  const double due = slot_start(slots + 1);
  double t = now();
  while (t < due) {
    frame_clock.sleep_ms(std::clamp(static_cast<int>(std::floor(due - t)), 1, MAX_SLEEP_MS));
    t = now();
  }
  if (t <= due + MAX_CATCH_UP_MS) {
    ++slots;  // a short delay is made up by the following frames
  } else {
    start_schedule(rate);  // a long stall: the lost frames are not made up
  }
}
