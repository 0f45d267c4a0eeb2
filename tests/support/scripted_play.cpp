#include "support/scripted_play.h"

#include "game/game_state/game_state.h"
#include "platform/headless/headless.h"
#include "support/course_world.h"

namespace scripted_play {
namespace {

using course_world::Record;
using course_world::Stage;

constexpr int GROUND_ROW = 18;  // objects stand on the floor edge of row 20
constexpr int LOW_FLIGHT = 140;  // the laser's line passes through the ground objects
constexpr int UFO_FLIGHT = 96;   // the laser's line crosses the UFO's path
constexpr int HIGH_FLIGHT = 40;  // over everything on the ground
constexpr int ROCKET = 1, FUEL_TANK = 2, MYSTERY = 4, BASE = 8;
// Objects need this many columns to pass the ship once they have entered at the right edge.
constexpr int PASSING_COLUMNS = 28;

Stage empty_stage(int columns) { return Stage(columns, Record{}); }

Record object(int type) {
  Record r;
  r.object_row = GROUND_ROW;
  r.object_type = type;
  return r;
}

// Ground objects on every other column, then room for the last one to pass the ship.
Stage ground_stage(const std::vector<int>& types) {
  Stage stage = empty_stage(2);
  for (int type : types) {
    stage.push_back(object(type));
    stage.push_back(Record{});
  }
  const Stage tail = empty_stage(PASSING_COLUMNS);
  stage.insert(stage.end(), tail.begin(), tail.end());
  return stage;
}

bool held_on_alternate_frames(int64_t frame) { return (frame / 3) % 2 == 0; }

}  // namespace

std::string scenario_course() {
  const Stage first = ground_stage({ROCKET, FUEL_TANK, MYSTERY, FUEL_TANK, ROCKET, FUEL_TANK, MYSTERY,
                                    FUEL_TANK, ROCKET, FUEL_TANK, ROCKET});
  Stage base = empty_stage(6);
  base[2] = object(BASE);
  return course_world::make_course({first, empty_stage(30), empty_stage(4), empty_stage(4), empty_stage(4), base});
}

int cruising_height(const Pilot& pilot, int stage) {
  if (stage == 1) return UFO_FLIGHT;
  if (stage == 5 && !pilot.shoot_base) return HIGH_FLIGHT;
  return LOW_FLIGHT;
}

std::vector<int> pilot_keys(const Pilot& pilot, int64_t frame) {
  if (game.state <= STATE_DEMO) return held_on_alternate_frames(frame) ? std::vector<int>{KEY_SPACE} : std::vector<int>{};
  if (game.state != STATE_PLAYING) return {};
  if (pilot.crash_at_score >= 0 && game.score >= pilot.crash_at_score) return {KEY_RIGHT};
  std::vector<int> keys;
  const int height = cruising_height(pilot, game.stage);
  if (player.obj.pos.y > height) keys.push_back(KEY_UP);
  if (player.obj.pos.y < height) keys.push_back(KEY_DOWN);
  // Sparing the base means holding fire from stage 3 on: shots fly for up to 48 frames, long enough
  // to cross the two short stages before the base stage and hit the base.
  const bool fire = pilot.shoot_base || game.stage < 3;
  if (fire && held_on_alternate_frames(frame)) keys.push_back(KEY_FIRE);
  if (pilot.drop_bombs && held_on_alternate_frames(frame)) keys.push_back(KEY_BOMB);
  return keys;
}

void KeyHolder::hold(const std::vector<int>& keys) {
  if (keys == held_) return;
  held_ = keys;
  headless::hold_keys(keys);
}

}  // namespace scripted_play
