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
double slot_time = 0;  // ms on the frame clock where the current slot began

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
  const double slot = 1000.0 / rate;
  if (!started) {
    started = true;
    slot_time = static_cast<double>(frame_clock.now_ms());
    return;
  }
  double elapsed = static_cast<double>(frame_clock.now_ms()) - slot_time;
  while (elapsed < slot) {
    const int missing = static_cast<int>(std::floor(slot - elapsed));
    frame_clock.sleep_ms(std::clamp(missing, 1, MAX_SLEEP_MS));
    elapsed = static_cast<double>(frame_clock.now_ms()) - slot_time;
  }
  if (elapsed <= slot + MAX_CATCH_UP_MS) {
    slot_time += slot;  // a short delay is made up by the following frames
  } else {
    slot_time = static_cast<double>(frame_clock.now_ms());  // a long stall starts a new schedule
  }
}
