// The eight sounds: each decodes, is mono, short and unclipped; the two loops join cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "asset_files.h"
#include "platform/core/decoders.h"

namespace asset_test {
namespace {

// Decoded by the game's own decoder; no samples when it refuses the file.
rt::Sound decode(const std::string& name) {
  rt::Sound sound;
  rt::decode_ogg_vorbis(kAssets + name + ".ogg", sound);
  return sound;
}

double seconds(const rt::Sound& sound) { return sound.rate ? double(sound.frames()) / sound.rate : 0; }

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
    const rt::Sound d = decode(e.name);
    ASSERT_FALSE(d.samples.empty()) << e.name << " does not decode";
    EXPECT_EQ(d.channels, 1) << e.name;
    EXPECT_GE(seconds(d), e.min_seconds) << e.name;
    EXPECT_LE(seconds(d), e.max_seconds) << e.name;
    int peak = 0;
    for (int16_t s : d.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 3000) << e.name << " is nearly silent";
    EXPECT_LT(peak, 32000) << e.name << " clips";
  }
}

// Played in a loop, the last sample runs straight into the first: they must be close, and
// so must the slopes on either side of the join.
TEST(Sounds, TheLoopsJoinWithoutAClick) {
  for (const char* name : {"engine", "fuel-warning"}) {
    const rt::Sound d = decode(name);
    ASSERT_GT(d.samples.size(), 2u) << name;
    const int first = d.samples.front(), last = d.samples.back();
    const int step_in = d.samples[1] - first, step_out = last - d.samples[d.samples.size() - 2];
    EXPECT_LT(std::abs(first - last), 1500) << name;
    EXPECT_LT(std::abs(step_in - step_out), 1500) << name;
  }
}

}  // namespace
}  // namespace asset_test
