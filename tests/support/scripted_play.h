// Scripted play on the headless runtime: a small course of our own with every kind of ground
// object, and a pilot that picks the keys of each frame from what the game shows, so that a whole
// game (destroying enemies, losing ships, reaching and destroying the base) runs the same way
// every time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scripted_play {

// Key codes of the game.
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_FIRE = 97;
constexpr int KEY_BOMB = 122;
constexpr int KEY_UP = 18432;
constexpr int KEY_LEFT = 19200;
constexpr int KEY_RIGHT = 19712;
constexpr int KEY_DOWN = 20480;

// Stage 0 holds rockets, fuel tanks and mystery targets on flat ground, stage 1 is long enough
// for one UFO, stages 2 to 4 are short and empty, and the base stage holds one base.
std::string scenario_course();

// How the pilot flies.
struct Pilot {
  bool shoot_base = true;     // false: fly high over the base stage without firing at the base
  int crash_at_score = -1;    // from this score on, fly right into the wall past the terrain
  bool drop_bombs = false;    // also drop bombs all the time
};

// The keys to hold in the next frame: in play the pilot climbs or dives to the height of the
// stage, fires (and bombs) with the keys going down and up, or crashes on purpose; on an attract
// screen it starts a game (SPACE down then up); elsewhere nothing.
std::vector<int> pilot_keys(const Pilot& pilot, int64_t frame);

// The ship's flying height over the scenario course, for a stage.
int cruising_height(const Pilot& pilot, int stage);

// Holds the keys of each frame on the headless runtime. Setting them touches the whole key table,
// so it is done only when they change; start a new one after every reset of the runtime.
class KeyHolder {
 public:
  void hold(const std::vector<int>& keys);

 private:
  std::vector<int> held_;
};

}  // namespace scripted_play
