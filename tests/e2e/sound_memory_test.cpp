// The window runtime's sounds with eight files at the caps a sound may have (59.5 s, 192 kHz,
// stereo): every one opens, and the process peaks well under 640 MB. It drives the real sound path
// (OpenAL Soft with its null output, no X) in a child process, whose peak memory is its own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "assetgen/ogg_vorbis.h"
#include "platform/runtime.h"
#include "platform/window/window_runtime.h"

namespace fs = std::filesystem;

namespace {

constexpr int RATE = 192000;
constexpr double SECONDS = 59.5;
constexpr int SOUNDS = 8;  // as many as the game opens
constexpr long PEAK_BOUND_KB = 640L * 1024;

TEST(SoundMemory, EightSoundsAtTheCapsOpenWithinTheBound) {
  const fs::path file = fs::temp_directory_path() / ("terravex-cap-" + std::to_string(getpid()) + ".ogg");
  {
    std::vector<float> samples(static_cast<size_t>(RATE * SECONDS) * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.01f * std::sin(0.01f * static_cast<float>(i));
    assetgen::write_ogg_vorbis(samples, RATE, 1, file.string(), 2, -0.1f);
  }
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    win::open_audio();
    long opened = 0;
    for (int i = 0; i < SOUNDS; ++i) opened += sound_open(file.string()) > 0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long figures[] = {opened, usage.ru_maxrss};
    _exit(write(report[1], figures, sizeof figures) == sizeof figures ? 0 : 1);
  }
  close(report[1]);
  long figures[2] = {};
  const bool read_all = read(report[0], figures, sizeof figures) == sizeof figures;
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove(file);
  ASSERT_TRUE(read_all && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(figures[0], SOUNDS) << "every sound opens";
  EXPECT_LT(figures[1], PEAK_BOUND_KB) << "peak " << figures[1] / 1024 << " MB";
  std::printf("peak with %d sounds at the caps: %ld MB\n", SOUNDS, figures[1] / 1024);
}

}  // namespace
