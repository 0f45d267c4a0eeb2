#include "sound_synth.h"

#include <algorithm>
#include <cmath>

#include "random.h"

namespace assetgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPeak = 0.85;  // every effect is normalised to this, well clear of clipping

using Samples = std::vector<float>;

int sample_count(double seconds) { return int(std::lround(seconds * kSampleRate)); }

// Exponential glide from f0 to f1 over the sound's length, at fraction t (0-1).
double glide(double f0, double f1, double t) { return f0 * std::pow(f1 / f0, t); }

// Short linear ramps at both ends, so that no sound starts or stops with a click.
double edge_fade(int i, int n, double fade_seconds) {
  const double fade = fade_seconds * kSampleRate;
  return std::clamp(std::min(i + 1.0, double(n - i)) / fade, 0.0, 1.0);
}

// A square wave rounded off by its first few odd harmonics: bright but not harsh.
double soft_square(double phase) {
  return std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 + std::sin(7 * phase) / 7;
}

class LowPass {  // one pole
 public:
  double step(double in, double cutoff_hz) {
    const double a = 1.0 - std::exp(-kTwoPi * cutoff_hz / kSampleRate);
    state_ += a * (in - state_);
    return state_;
  }

 private:
  double state_ = 0;
};

void normalise(Samples& s, double peak = kPeak) {
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  if (top > 0)
    for (float& v : s) v = float(v * peak / top);
}

// ---- Recipes ----

// laser: a short zap that sweeps down.
struct LaserRecipe {
  double seconds = 0.13, f_start = 1900, f_end = 240;
};
Samples laser(const LaserRecipe& r) {
  const int n = sample_count(r.seconds);
  Samples s(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / n;
    phase += kTwoPi * glide(r.f_start, r.f_end, t) / kSampleRate;
    s[i] = float(std::tanh(2.5 * std::sin(phase)) * (1 - t) * (1 - t) * edge_fade(i, n, 0.002));
  }
  normalise(s, 0.7);
  return s;
}

// bomb: a falling whistle with a little vibrato.
struct WhistleRecipe {
  double seconds = 0.75, f_start = 1500, f_end = 420, vibrato_hz = 9, vibrato_depth = 0.015;
};
Samples bomb_whistle(const WhistleRecipe& r) {
  const int n = sample_count(r.seconds);
  Samples s(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / n, time = double(i) / kSampleRate;
    const double f = glide(r.f_start, r.f_end, t) * (1 + r.vibrato_depth * std::sin(kTwoPi * r.vibrato_hz * time));
    phase += kTwoPi * f / kSampleRate;
    const double swell = 0.6 + 0.4 * t;
    s[i] = float((std::sin(phase) + 0.15 * std::sin(2 * phase)) * swell * edge_fade(i, n, 0.03));
  }
  normalise(s, 0.6);
  return s;
}

// The explosions: filtered noise whose brightness falls, a low thump, and crackle.
struct BlastRecipe {
  double seconds;
  double cutoff_start, cutoff_end;  // noise brightness, Hz
  double noise_decay;               // seconds for the noise to fall to 1/e
  double thump_start, thump_end;    // a sine that drops in pitch, Hz
  double thump_decay, thump_level;
  double crackle_rate;              // sparse clicks per second at the start, thinning out
  uint64_t seed;
};
Samples blast(const BlastRecipe& r) {
  const int n = sample_count(r.seconds);
  Samples s(n);
  Random rnd(r.seed);
  LowPass body, smooth;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / n, time = double(i) / kSampleRate;
    const double noise = body.step(rnd.signed_unit(), glide(r.cutoff_start, r.cutoff_end, t));
    double crackle = 0;
    if (rnd.unit() < r.crackle_rate * (1 - t) / kSampleRate) crackle = rnd.signed_unit() * 3;
    phase += kTwoPi * glide(r.thump_start, r.thump_end, t) / kSampleRate;
    const double thump = std::sin(phase) * std::exp(-time / r.thump_decay) * r.thump_level;
    const double v = (3 * noise + crackle) * std::exp(-time / r.noise_decay) + thump;
    s[i] = float(smooth.step(v, 6000) * edge_fade(i, n, 0.003));
  }
  normalise(s);
  return s;
}
const BlastRecipe kSmallExplosion = {0.3, 3200, 300, 0.07, 120, 45, 0.06, 0.9, 60, 11};
const BlastRecipe kRocketExplosion = {0.5, 5200, 700, 0.12, 160, 60, 0.05, 0.5, 900, 12};
const BlastRecipe kExplosion = {1.4, 2400, 120, 0.38, 70, 28, 0.3, 1.0, 260, 13};

// engine: a steady hum. Every partial and the throb have whole cycles in the loop, so the
// end joins the start without a click.
struct HumRecipe {
  double seconds = 1.0;
  int base_hz = 55;
  double harmonics[4] = {1.0, 0.55, 0.3, 0.18};  // levels of 1x to 4x the base
  int throb_hz = 6;
  double throb_depth = 0.25;
};
Samples engine_hum(const HumRecipe& r) {
  const int n = sample_count(r.seconds);
  Samples s(n);
  for (int i = 0; i < n; ++i) {
    const double time = double(i) / kSampleRate;
    double v = 0;
    for (int h = 0; h < 4; ++h) v += r.harmonics[h] * std::sin(kTwoPi * r.base_hz * (h + 1) * time);
    s[i] = float(v * (1 - r.throb_depth * (1 - std::cos(kTwoPi * r.throb_hz * time)) / 2));
  }
  normalise(s, 0.5);
  return s;
}

// fuel-warning: two alternating tones, each faded in and out, so the loop joins in silence.
struct AlarmRecipe {
  double tone_seconds = 0.25;
  double high_hz = 880, low_hz = 660;
};
Samples alarm(const AlarmRecipe& r) {
  Samples s;
  for (double f : {r.high_hz, r.low_hz}) {
    const int n = sample_count(r.tone_seconds);
    for (int i = 0; i < n; ++i) {
      const double time = double(i) / kSampleRate;
      const double gap = i < n * 0.85 ? 1.0 : 0.0;  // a short pause after each tone
      s.push_back(float(soft_square(kTwoPi * f * time) * gap * edge_fade(i, int(n * 0.85), 0.006)));
    }
  }
  normalise(s, 0.55);
  return s;
}

// start-game: rising square-wave notes into a held chord.
struct Note {
  double hz, start, seconds, level;
};
// The chord's four notes share the level of one lead note, so the run up is not drowned.
const Note kFanfare[] = {
    {523.25, 0.00, 0.13, 1.0},  {659.25, 0.15, 0.13, 1.0},  {783.99, 0.30, 0.13, 1.0},
    {1046.50, 0.45, 0.22, 1.0}, {783.99, 0.70, 0.10, 1.0},  {1046.50, 0.82, 1.20, 0.4},
    {659.25, 0.82, 1.20, 0.3},  {523.25, 0.82, 1.20, 0.3},  {261.63, 0.82, 1.20, 0.35},
};
constexpr double kFanfareSeconds = 2.1;
Samples fanfare() {
  Samples s(sample_count(kFanfareSeconds));
  for (const Note& note : kFanfare) {
    const int first = sample_count(note.start), n = sample_count(note.seconds);
    for (int i = 0; i < n && first + i < int(s.size()); ++i) {
      const double time = double(i) / kSampleRate;
      const double decay = note.seconds > 0.5 ? std::exp(-time / 0.9) : 1.0;
      s[first + i] += float(note.level * soft_square(kTwoPi * note.hz * time) * decay * edge_fade(i, n, 0.01));
    }
  }
  normalise(s, 0.75);
  return s;
}

}  // namespace

std::vector<Sound> synthesise_sounds() {
  return {
      {"laser", laser({})},
      {"fuel-warning", alarm({})},
      {"small-explosion", blast(kSmallExplosion)},
      {"engine", engine_hum({})},
      {"rocket-explosion", blast(kRocketExplosion)},
      {"bomb", bomb_whistle({})},
      {"start-game", fanfare()},
      {"explosion", blast(kExplosion)},
  };
}

}  // namespace assetgen
