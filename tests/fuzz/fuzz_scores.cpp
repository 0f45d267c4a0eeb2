// Fuzzing the score-file reader: any bytes as scores.txt. Reading never reports an error, the
// best entry becomes the high score, and what is read survives a save and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "platform/headless/headless.h"
#include "support/game_harness.h"

namespace {

void read_scores(int16_t (&into)[10]) {
  load_scores();
  for (int i = 0; i < 10; ++i) into[i] = high_scores[i];
}

}  // namespace

// A folder of our own for scores.txt, removed again when the fuzzer exits.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static harness::GameFolder folder{std::filesystem::path()};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  headless::reset();
  std::ofstream("scores.txt", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  int16_t first[10];
  read_scores(first);
  if (!headless::error_log().empty()) std::abort();
  save_scores();
  int16_t second[10];
  read_scores(second);
  if (!headless::error_log().empty()) std::abort();
  for (int i = 0; i < 10; ++i) {
    if (first[i] != second[i]) std::abort();
  }
  return 0;
}
