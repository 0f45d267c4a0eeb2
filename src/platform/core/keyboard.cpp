// The held-key table and the typed-key buffer. The window thread (or the headless script) writes
// them, the game thread reads them.
//
// A key pressed and released between two looks of the game would never be seen held, so a press
// is latched: the key counts as held, released or not, until the frame hand-over after the game
// looked at it. A press the game has not looked at by the next hand-over (it came after that
// frame's looks) gets one frame more; a key no frame looks at is forgotten after that.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

constexpr int KEY_CODES = 65536;  // extended codes are 256 x a scan code, so 16 bits hold them all

enum Latch : uint8_t {
  NONE,
  FRESH,   // pressed since the last hand-over, not looked at yet
  AGED,    // pressed before the last hand-over, not looked at yet
  LOOKED,  // looked at since the last hand-over
};

std::array<std::atomic<bool>, KEY_CODES> held{};
std::array<std::atomic<uint8_t>, KEY_CODES> latch{};
std::atomic<int> typed{0};  // keys pressed since the last key_clear

// The codes whose latch may be set, so that a hand-over looks at those only.
std::mutex latched_mutex;
std::vector<int> latched;

bool valid_code(int code) { return code >= 0 && code < KEY_CODES; }

// The latch after a hand-over: a look ends it, an unseen press gets one more frame.
uint8_t aged(uint8_t state) { return state == FRESH ? AGED : NONE; }

}  // namespace

void key_press(int code) {
  if (!valid_code(code)) return;
  held[code] = true;
  latch[code] = FRESH;
  {
    std::lock_guard lock(latched_mutex);
    if (std::find(latched.begin(), latched.end(), code) == latched.end()) latched.push_back(code);
  }
  ++typed;
}

void key_release(int code) {
  if (valid_code(code)) held[code] = false;
}

void key_set(int code, bool is_held) {
  if (!valid_code(code)) return;
  held[code] = is_held;
  if (is_held) ++typed;
}

void keys_looked_at() {
  std::lock_guard lock(latched_mutex);
  std::erase_if(latched, [](int code) {
    uint8_t state = latch[code];
    // A press that comes meanwhile sets FRESH again, which the exchange then leaves in place.
    while (!latch[code].compare_exchange_weak(state, aged(state))) {
    }
    return aged(state) == NONE;
  });
}

void key_release_all() {
  std::lock_guard lock(latched_mutex);
  for (int code = 0; code < KEY_CODES; ++code) {
    held[code] = false;
    latch[code] = NONE;
  }
  latched.clear();
}

bool take_typed_key() {
  int count = typed.load();
  while (count > 0) {
    if (typed.compare_exchange_weak(count, count - 1)) return true;
  }
  return false;
}

}  // namespace rt

int16_t key_down(int code) {
  if (!rt::valid_code(code)) return 0;
  uint8_t state = rt::latch[code];
  if (state == rt::FRESH || state == rt::AGED) rt::latch[code].compare_exchange_strong(state, rt::LOOKED);
  return rt::held[code] || state != rt::NONE ? -1 : 0;
}

void key_clear() { rt::typed = 0; }
