// terravex-soak: a long headless run of the whole game in three parts of equal length: the attract
// sequence with its demonstrations, scripted play over the generated course, and scripted play
// over our small course, loop after loop. It checks that memory and open files stay flat and that
// no runtime error is raised, and prints what it measured.
//
//   terravex-soak [FRAMES]   (default one million; run from the build folder, beside `assets`)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "game/game_state/game_state.h"
#include "platform/headless/headless.h"
#include "support/game_harness.h"
#include "support/process_usage.h"
#include "support/scripted_play.h"

namespace {

namespace fs = std::filesystem;

constexpr long CHECK_EVERY = 10000;       // frames between two samples of memory and files
constexpr long ALLOWED_GROWTH_KB = 512;  // resident memory may move this much after its first sample

struct Part {
  const char* name;
  bool own_course;
  const scripted_play::Pilot* pilot;  // none: no key is ever pressed
};

struct Sample {
  long resident_kb;
  int files;
};

// Runs one part; returns false after printing what went wrong.
bool soak(const Part& part, long frames) {
  harness::GameFolder folder(part.own_course ? fs::path() : harness::GameFolder::generated_assets());
  if (part.own_course) folder.copy_assets_with_course(scripted_play::scenario_course());
  if (!harness::boot()) {
    std::fprintf(stderr, "%s: start-up ended the program\n", part.name);
    return false;
  }
  scripted_play::KeyHolder keys;
  int games = 0;
  Sample baseline{};
  bool have_baseline = false;
  for (long frame = 1; frame <= frames; ++frame) {
    if (part.pilot != nullptr) keys.hold(scripted_play::pilot_keys(*part.pilot, frame));
    const int16_t state_before = game.state;
    if (!harness::run_frames(1)) {
      std::fprintf(stderr, "%s: the program ended in frame %ld\n", part.name, frame);
      return false;
    }
    if (game.state == STATE_PLAYER_ONE && state_before != STATE_PLAYER_ONE) ++games;
    if (!headless::error_log().empty()) {
      std::fprintf(stderr, "%s: runtime error %d in frame %ld\n", part.name, headless::error_log()[0], frame);
      return false;
    }
    if (frame % CHECK_EVERY != 0) continue;
    headless::clear_sound_log();  // the runtime's record of sounds, kept for tests, is not the game's
    const Sample now{process_usage::resident_kb(), process_usage::open_files()};
    if (!have_baseline) {
      baseline = now;
      have_baseline = true;
    }
    if (now.files != baseline.files || now.resident_kb > baseline.resident_kb + ALLOWED_GROWTH_KB) {
      std::fprintf(stderr, "%s: frame %ld: %ld kB resident and %d files open, against %ld kB and %d at first\n", part.name,
                   frame, now.resident_kb, now.files, baseline.resident_kb, baseline.files);
      return false;
    }
  }
  std::printf("%-28s %8ld frames, %5d games, %6ld kB resident (%6ld kB at frame %ld), %d files open\n", part.name,
              frames, games, process_usage::resident_kb(), baseline.resident_kb, CHECK_EVERY, process_usage::open_files());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (frames < 3 * CHECK_EVERY) {
    std::fprintf(stderr, "usage: terravex-soak [FRAMES], at least %ld\n", 3 * CHECK_EVERY);
    return 2;
  }
  harness::GameFolder::generated_assets();  // found from the build folder, before leaving it
  const scripted_play::Pilot pilot{.drop_bombs = true};
  const Part parts[] = {
      {"attract and demonstrations", false, nullptr},
      {"play over the course", false, &pilot},
      {"play over our course", true, &pilot},
  };
  const auto start = std::chrono::steady_clock::now();
  for (const Part& part : parts) {
    if (!soak(part, frames / 3)) return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("soak: %ld frames in %.1f s (%.3f ms a frame), memory and open files flat, no runtime error\n",
              3 * (frames / 3), seconds, 1000 * seconds / (3 * (frames / 3)));
  return 0;
}
