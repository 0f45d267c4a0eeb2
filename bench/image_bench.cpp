// The image operations of every frame, each measured beside a memcpy of the same number of bytes
// in the same run; the summary at the end gives each one's time as a multiple of its memcpy.
//
//   put_image 1:1 of a whole 448 x 512 layer, without and with a clear colour (229376 bytes)
//   the stretch of the 448 x 512 canvas over a 709 x 810 screen image (574290 bytes written)
//   the 709 x 810 screen image through its palette to RGBA (2296 KB written), for a screen that
//   looks like a game frame (the canvas stretched) and, as the worst case, for random noise
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"

namespace {

constexpr int CANVAS_W = 448, CANVAS_H = 512;
constexpr int SCREEN_W = 709, SCREEN_H = 810;

// A layer like the game's: random indices, about half of them the clear colour 0.
int32_t random_layer(int width, int height) {
  const int32_t h = new_image(width, height, 256);
  std::mt19937 random(7);
  for (uint8_t& p : rt::image_of(h)->pixels) p = random() % 2 == 0 ? 0 : static_cast<uint8_t>(random());
  return h;
}

// A canvas like a game frame: black sky with scattered stars and sprites in 2 x 2 blocks (one
// field pixel each), above a band of terrain in one colour.
int32_t game_like_canvas() {
  const int32_t h = new_image(CANVAS_W, CANVAS_H, 256);
  rt::Image& canvas = *rt::image_of(h);
  std::mt19937 random(11);
  for (int y = 0; y < CANVAS_H; y += 2) {
    for (int x = 0; x < CANVAS_W; x += 2) {
      const bool terrain = y > CANVAS_H * 3 / 4;
      const uint8_t index = terrain ? 42 : random() % 20 == 0 ? static_cast<uint8_t>(random()) : 0;
      for (int k = 0; k < 4; ++k) canvas.pixels[(y + k / 2) * CANVAS_W + x + k % 2] = index;
    }
  }
  return h;
}

void bench_memcpy(benchmark::State& state) {
  const auto bytes = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void bench_put_image(benchmark::State& state, bool with_clear) {
  headless::reset();
  const int32_t layer = random_layer(CANVAS_W, CANVAS_H);
  if (with_clear) set_clear_color(0, layer);
  set_dest(new_image(CANVAS_W, CANVAS_H, 256));
  for (auto _ : state) {
    put_image(layer, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * CANVAS_W * CANVAS_H);
}

void bench_stretch(benchmark::State& state) {
  headless::reset();
  const int32_t canvas = random_layer(CANVAS_W, CANVAS_H);
  const int32_t screen = new_image(SCREEN_W, SCREEN_H, 256);
  for (auto _ : state) {
    put_image_stretch(canvas, screen);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}

void bench_to_rgba(benchmark::State& state, bool noise) {
  headless::reset();
  int32_t handle = random_layer(SCREEN_W, SCREEN_H);
  if (!noise) {
    handle = new_image(SCREEN_W, SCREEN_H, 256);
    put_image_stretch(game_like_canvas(), handle);
  }
  const rt::Image& screen = *rt::image_of(handle);
  std::vector<uint8_t> rgba(static_cast<size_t>(SCREEN_W) * SCREEN_H * 4);
  for (auto _ : state) {
    rt::image_to_rgba(screen, rgba.data());
    benchmark::DoNotOptimize(rgba.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * SCREEN_W * SCREEN_H * 4);
}

// Each operation and the memcpy it is measured against.
struct Pair {
  const char* operation;
  int64_t bytes;
};
const Pair PAIRS[] = {
    {"put_image_448x512", CANVAS_W * CANVAS_H},
    {"put_image_448x512_clear_colour", CANVAS_W * CANVAS_H},
    {"stretch_448x512_over_709x810", SCREEN_W * SCREEN_H},
    {"palette_to_rgba_709x810", SCREEN_W * SCREEN_H * 4},
    {"palette_to_rgba_709x810_noise", SCREEN_W * SCREEN_H * 4},
};

std::string memcpy_name(int64_t bytes) { return "memcpy/" + std::to_string(bytes); }

// The console report, keeping each benchmark's median time per iteration for the summary. In
// colour only on a terminal: a reporter of one's own gets colour by default, whatever
// --benchmark_color says, and its codes would land in files and pipes.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        const benchmark::BenchmarkName& name = run.run_name;
        times[name.args.empty() ? name.function_name : name.function_name + "/" + name.args] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

constexpr int REPETITIONS = 5;  // the machine may be busy: the median of five runs

}  // namespace

int main(int argc, char** argv) {
  std::vector<benchmark::internal::Benchmark*> all = {
      benchmark::RegisterBenchmark(PAIRS[0].operation, bench_put_image, false),
      benchmark::RegisterBenchmark(PAIRS[1].operation, bench_put_image, true),
      benchmark::RegisterBenchmark(PAIRS[2].operation, bench_stretch),
      benchmark::RegisterBenchmark(PAIRS[3].operation, bench_to_rgba, false),
      benchmark::RegisterBenchmark(PAIRS[4].operation, bench_to_rgba, true),
  };
  for (int64_t bytes : {int64_t{CANVAS_W * CANVAS_H}, int64_t{SCREEN_W * SCREEN_H}, int64_t{SCREEN_W * SCREEN_H * 4}}) {
    all.push_back(benchmark::RegisterBenchmark("memcpy", bench_memcpy)->Arg(bytes));
  }
  for (auto* b : all) b->Repetitions(REPETITIONS)->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nTime as a multiple of memcpy of the same bytes (goal: 3 or less):\n");
  for (const Pair& pair : PAIRS) {
    const auto op = reporter.times.find(pair.operation), copy = reporter.times.find(memcpy_name(pair.bytes));
    if (op == reporter.times.end() || copy == reporter.times.end()) continue;  // filtered out
    std::printf("  %-32s %6.2f x memcpy of %lld bytes\n", pair.operation, op->second / copy->second,
                static_cast<long long>(pair.bytes));
  }
  benchmark::Shutdown();
  return 0;
}
