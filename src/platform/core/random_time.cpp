// The 24-bit linear congruential random generator and the stepped time of day.
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

constexpr uint32_t START_STATE = 327680;
constexpr uint32_t STATE_MASK = 0xFFFFFF;
uint32_t state = START_STATE;

}  // namespace

void reset_random() { state = START_STATE; }

float timer_from_seconds(double seconds) {
  // 18.2 ticks a second, counted as 182 every 10 s: whole seconds then give exact tick counts
  // (43200 x 18.2 in binary falls just short of 786240).
  const double ticks = std::floor(seconds * 182.0 / 10.0);
  return static_cast<float>(ticks * 10.0 / 182.0);
}

}  // namespace rt

void randomize(double seed) {
  // The seed's upper 32 bits, folded to 16, replace bits 8-23; bits 0-7 stay.
  const uint32_t high = static_cast<uint32_t>(std::bit_cast<uint64_t>(seed) >> 32);
  const uint32_t folded = (high ^ (high >> 16)) & 0xFFFF;
  rt::state = (rt::state & 0xFF) | folded << 8;
}

float rnd() {
  rt::state = (rt::state * 16598013u + 12820163u) & rt::STATE_MASK;
  return static_cast<float>(rt::state) / 16777216.0f;
}
