// The held-key table and the typed-key buffer. The window thread (or the headless script) writes
// them, the game thread reads them.
#include <array>
#include <atomic>

#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

constexpr int KEY_CODES = 65536;  // cursor codes are 256 x a scan code, so 16 bits hold them all
std::array<std::atomic<bool>, KEY_CODES> held{};
std::atomic<int> typed{0};  // keys pressed since the last key_clear

bool valid_code(int code) { return code >= 0 && code < KEY_CODES; }

}  // namespace

void key_set(int code, bool is_held) {
  if (!valid_code(code)) return;
  held[code] = is_held;
  if (is_held) ++typed;
}

void key_release_all() {
  for (auto& key : held) key = false;
}

bool take_typed_key() {
  int count = typed.load();
  while (count > 0) {
    if (typed.compare_exchange_weak(count, count - 1)) return true;
  }
  return false;
}

}  // namespace rt

int16_t key_down(int code) { return rt::valid_code(code) && rt::held[code] ? -1 : 0; }

void key_clear() { rt::typed = 0; }
