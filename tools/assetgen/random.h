// A small fixed-seed generator, so that every run draws the same numbers on every machine.
#pragma once

#include <cstdint>

namespace assetgen {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return int(next() % uint64_t(n)); }  // 0 to n - 1
  double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double signed_unit() { return 2.0 * unit() - 1.0; }  // [-1, 1)

 private:
  uint64_t state_;
};

}  // namespace assetgen
