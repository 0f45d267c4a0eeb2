// Fuzzing the course file: any bytes as assets/game-data.bin, start-up over them, and then play
// from the start of every stage, every error report answered Yes. Start-up must end on the title,
// and no frame may crash, hang, end the program or touch memory it does not own.
//
// Each frame is the game's own frame step, drawing included, which costs most of an input's time:
// so each stage is played for FRAMES_PER_STAGE frames (25 of its records, three screens of
// terrain), on a 1 x 1 desktop: about a third of a second an input, so that a minute's run
// replays its seeds and still tries new inputs.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "game/game_state/game_state.h"
#include "game/screens/screens.h"
#include "platform/headless/headless.h"
#include "support/game_harness.h"
#include "support/scripted_play.h"

namespace {

constexpr int FRAMES_PER_STAGE = 200;

// A folder of our own with a copy of the generated assets but the course, made at the first
// input and removed again when the fuzzer exits. It is made by a process that runs inputs: with
// -jobs, the process that only starts the jobs stays where it was started, and so do their logs.
const harness::GameFolder& folder() {
  static const auto instance = [] {
    auto made = std::make_unique<harness::GameFolder>(std::filesystem::path());
    made->copy_assets_without({"game-data.bin"});
    return made;
  }();
  return *instance;
}

void play_every_stage() {
  const scripted_play::Pilot pilot{.drop_bombs = true};
  set_state(STATE_PLAYER_ONE);
  int64_t frame = 0;
  scripted_play::KeyHolder keys;
  for (int stage = 0; stage < 6; ++stage) {
    game.stage = static_cast<int16_t>(stage);
    game.lives = 3;
    reset_level();
    set_state(STATE_PLAYING);
    for (int i = 0; i < FRAMES_PER_STAGE; ++i, ++frame) {
      keys.hold(scripted_play::pilot_keys(pilot, frame));
      run_frame();
    }
  }
}

}  // namespace

// Runs from the build folder, where the generated assets lie.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  harness::GameFolder::generated_assets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(folder().path() / "assets" / "game-data.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  headless::reset();  // every report is answered Yes, so nothing may end the program
  headless::set_desktop(1, 1);
  if (!harness::run_startup() || game.state != STATE_TITLE) std::abort();
  try {
    play_every_stage();
  } catch (const headless::ProgramEnded&) {
    std::abort();
  }
  return 0;
}
