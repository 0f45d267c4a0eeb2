// limit_fps: keeps the game loop on a fixed schedule of slots of 1 / rate seconds; and delay.
#include <algorithm>
#include <cmath>

#include "platform/core/primitives.h"
#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

bool started = false;
// The schedule: slot n starts at base_us + n x 1e6 / rate, computed afresh each time so that
// slots of a fractional length (16 666.67 us at 60) never drift.
double base_us = 0;
int64_t slots = 0;
double slot_rate = 0;

constexpr double MAX_CATCH_UP_US = 32000;  // a delay beyond one slot plus this is not made up

double slot_start(int64_t n) { return base_us + static_cast<double>(n) * 1e6 / slot_rate; }

void start_schedule(double rate) {
  started = true;
  base_us = static_cast<double>(now_us());
  slots = 0;
  slot_rate = rate;
}

// Another rate keeps the slot time reached so far; only the length of the slots after it changes.
void change_rate(double rate) {
  base_us = slot_start(slots);
  slots = 0;
  slot_rate = rate;
}

}  // namespace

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
  // One wait, to the end of the current slot.
  const double due = slot_start(slots + 1);
  wait_until(static_cast<int64_t>(std::ceil(due)));
  if (static_cast<double>(now_us()) <= due + MAX_CATCH_UP_US) {
    ++slots;  // a short delay is made up by the following frames
  } else {
    start_schedule(rate);  // a long stall: the lost frames are not made up
  }
}

void delay(double seconds) {
  if (!(seconds > 0)) return;  // also NaN
  const double us = std::min(seconds, 86400.0) * 1e6;
  rt::wait_until(rt::now_us() + std::llround(us));
}
