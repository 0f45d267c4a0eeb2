// The eight sounds: each decodes, is mono, short and unclipped; the two loops join cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#define STB_VORBIS_HEADER_ONLY  // the implementation comes from libstb
#include <stb_vorbis.h>

#include "asset_files.h"

namespace asset_test {
namespace {

struct Decoded {
  int channels = 0, rate = 0;
  std::vector<short> samples;
  double seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

Decoded decode(const std::string& name) {
  Decoded d;
  short* out = nullptr;
  const int n = stb_vorbis_decode_filename((kAssets + name + ".ogg").c_str(), &d.channels, &d.rate, &out);
  if (n > 0) d.samples.assign(out, out + long(n) * d.channels);
  std::free(out);
  return d;
}

struct Expected {
  const char* name;
  double min_seconds, max_seconds;
};
constexpr Expected kSounds[] = {
    {"laser", 0.08, 0.2},        {"fuel-warning", 0.3, 1.0},     {"small-explosion", 0.2, 0.5},
    {"engine", 0.5, 2.0},        {"rocket-explosion", 0.3, 0.8}, {"bomb", 0.5, 1.0},
    {"start-game", 1.5, 2.5},    {"explosion", 1.0, 1.6},
};

TEST(Sounds, EachDecodesAsAShortMonoEffectWithoutClipping) {
  for (const Expected& e : kSounds) {
    const Decoded d = decode(e.name);
    ASSERT_FALSE(d.samples.empty()) << e.name << " does not decode";
    EXPECT_EQ(d.channels, 1) << e.name;
    EXPECT_GE(d.seconds(), e.min_seconds) << e.name;
    EXPECT_LE(d.seconds(), e.max_seconds) << e.name;
    int peak = 0;
    for (short s : d.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 3000) << e.name << " is nearly silent";
    EXPECT_LT(peak, 32000) << e.name << " clips";
  }
}

// Played in a loop, the last sample runs straight into the first: they must be close, and
// so must the slopes on either side of the join.
TEST(Sounds, TheLoopsJoinWithoutAClick) {
  for (const char* name : {"engine", "fuel-warning"}) {
    const Decoded d = decode(name);
    ASSERT_GT(d.samples.size(), 2u) << name;
    const int first = d.samples.front(), last = d.samples.back();
    const int step_in = d.samples[1] - first, step_out = last - d.samples[d.samples.size() - 2];
    EXPECT_LT(std::abs(first - last), 1500) << name;
    EXPECT_LT(std::abs(step_in - step_out), 1500) << name;
  }
}

}  // namespace
}  // namespace asset_test
