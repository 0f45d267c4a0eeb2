// The whole game's speed and size on the headless runtime, over the generated assets and course,
// with a 1920 x 1080 desktop (a 709 x 810 screen image), each beside its reference:
//
//   Game_PlayFrame  update_game + draw_game (present included) of frames of play flown by the
//                   test pilot; median, 99th percentile and worst frame against the 16.67 ms
//                   budget of a frame (goals: median under 0.5 ms, 99th percentile under 1 ms)
//   Game_StartUp    init_game and the first presented frame, without the half-second delay (the
//                   headless delay does not sleep), beside Game_ReadAssetFiles, the reading of
//                   the same files' bytes (goal: under 100 ms)
//   Game_PeakMemory the peak resident memory of the process once it has played a few games, beside
//                   its resident memory before this benchmark's start-up (goal: under 64 MB)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/game_state/game_state.h"
#include "game/screens/screens.h"
#include "platform/headless/headless.h"
#include "support/game_harness.h"
#include "support/process_usage.h"
#include "support/scripted_play.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double FRAME_BUDGET_MS = 1000.0 / 60;

// A game folder over the assets built beside the benchmarks, for the whole run.
harness::GameFolder& folder() {
  static harness::GameFolder instance(fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets");
  return instance;
}

void boot() {
  folder();
  headless::reset();
  headless::set_desktop(1920, 1080);
  headless::set_time_of_day(36000);
  if (!harness::run_startup()) std::abort();
}

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

long peak_resident_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void Game_PlayFrame(benchmark::State& state) {
  boot();
  const scripted_play::Pilot pilot{.drop_bombs = true};
  scripted_play::KeyHolder keys;
  int64_t frame = 0;
  std::vector<double> play_ms;
  for (auto _ : state) {
    const bool playing = game.state == STATE_PLAYING;
    keys.hold(scripted_play::pilot_keys(pilot, frame++));  // the test's keyboard, not the game's work
    const Clock::time_point start = Clock::now();
    run_frame();
    if (playing) play_ms.push_back(ms_since(start));
  }
  if (play_ms.empty()) return;
  state.counters["median_ms"] = percentile(play_ms, 0.5);
  state.counters["p99_ms"] = percentile(play_ms, 0.99);
  state.counters["worst_ms"] = percentile(play_ms, 1.0);
  state.counters["budget_ms"] = FRAME_BUDGET_MS;
  state.counters["play_frames"] = static_cast<double>(play_ms.size());
}

void Game_StartUp(benchmark::State& state) {
  for (auto _ : state) {
    boot();
    run_frame();  // the first frame presented
    benchmark::DoNotOptimize(headless::frames_displayed());
  }
  state.counters["goal_ms"] = 100;
}

void Game_ReadAssetFiles(benchmark::State& state) {
  const fs::path assets = folder().path() / "assets";
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const fs::directory_entry& file : fs::directory_iterator(assets)) {
      std::ifstream in(file.path(), std::ios::binary);
      const std::vector<char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      bytes += static_cast<int64_t>(data.size());
      benchmark::DoNotOptimize(data.data());
    }
  }
  state.SetBytesProcessed(bytes);
}

void Game_PeakMemory(benchmark::State& state) {
  const long before_kb = process_usage::resident_kb();
  for (auto _ : state) {
    boot();
    const scripted_play::Pilot pilot{.drop_bombs = true};
    scripted_play::KeyHolder keys;
    for (int64_t frame = 0; frame < 20000; ++frame) {
      keys.hold(scripted_play::pilot_keys(pilot, frame));
      run_frame();
    }
    headless::clear_sound_log();
  }
  state.counters["peak_MB"] = static_cast<double>(peak_resident_kb()) / 1024;
  state.counters["resident_before_MB"] = static_cast<double>(before_kb) / 1024;
  state.counters["goal_MB"] = 64;
}

}  // namespace

BENCHMARK(Game_PlayFrame)->Unit(benchmark::kMillisecond)->Iterations(20000);
BENCHMARK(Game_StartUp)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Game_ReadAssetFiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Game_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
