// One line of the trace: the shared game state after a frame, as a JSON object.
#include "trace.h"

#include <algorithm>
#include <sstream>

#include "game/game_state/game_state.h"

namespace replay {

namespace {

// The sound slot behind a runtime sound handle, -1 for none.
int sound_slot(int32_t handle) {
  // Scans the eight entries of sounds, and the first slot holding the handle wins.
  for (int slot = 0; slot <= 7; ++slot) {
    if (sounds[slot] == handle) return slot;
  }
  return -1;
}

// Leaves the bracket open so that each caller can append its own fields and then close it with
// ']'.
void write_object(std::ostream& out, const GameObject& obj) {
  out << '[' << obj.sprite << ',' << obj.pos.x << ',' << obj.pos.y << ',' << obj.frame << ','
      << obj.age;
}

// Writes a leading comma before the name, so it may only follow at least one member already
// written into the object.
template <typename List, typename Write>
void write_list(std::ostream& out, const char* name, const List& list, int count, Write write) {
  out << ",\"" << name << "\":[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out << ',';
    write(list[i]);
  }
  out << ']';
}

}  // namespace

// Reads the global game, player, enemy, projectile and explosion state as it stands when called,
// so it belongs after the frame named in the record has run.
std::string trace_line(const FrameRecord& record) {
  std::ostringstream out;
  out << "{\"frame\":" << record.frame << ",\"state\":" << game.state
      << ",\"state_timer\":" << game.state_timer << ",\"stage\":" << game.stage
      << ",\"level_pos\":" << game.level_pos << ",\"score\":" << game.score
      << ",\"high_score\":" << game.high_score << ",\"lives\":" << game.lives
      << ",\"loop_count\":" << game.loop_count << ",\"frame_counter\":" << game.frame_counter
      << ",\"palette_scheme\":" << game.palette_scheme
      << ",\"columns_since_scheme\":" << game.columns_since_scheme
      << ",\"base_destroyed\":" << game.base_destroyed << ",\"new_rank\":" << game.new_rank;
  out << ",\"player\":{\"x\":" << player.obj.pos.x << ",\"y\":" << player.obj.pos.y
      << ",\"state\":" << player.state << ",\"fuel\":" << player.fuel
      << ",\"fuel_timer\":" << player.fuel_timer << ",\"fuel_period\":" << player.fuel_period
      << ",\"frame\":" << player.obj.frame << '}';
  // Counts are clamped to the arrays, so that a corrupt count cannot raise errors of its own.
  write_list(out, "enemies", enemies, std::clamp<int>(enemy_count, 0, 65), [&](const Enemy& e) {
    write_object(out, e.obj);
    out << ',' << e.launched << ']';
  });
  const auto plain = [&](const GameObject& obj) {
    write_object(out, obj);
    out << ']';
  };
  write_list(out, "projectiles", projectiles, std::clamp<int>(projectile_count, 0, 33), plain);
  write_list(out, "explosions", explosions, std::clamp<int>(explosion_count, 0, 33), plain);
  write_list(out, "sounds", record.sounds, static_cast<int>(record.sounds.size()),
             [&](const headless::SoundOp& op) {
               // Each sound becomes its operation and the slot its handle occupies, -1 if no slot
               // holds it.
               out << "[\"" << op.op << "\"," << sound_slot(op.handle) << ']';
             });
  write_list(out, "errors", record.errors, static_cast<int>(record.errors.size()),
             [&](int number) { out << number; });
  out << ",\"frame_hash\":";
  // A frame that presented no picture gets JSON null, not an empty string.
  if (record.hash.empty()) {
    out << "null";
  } else {
    out << '"' << record.hash << '"';
  }
  out << ",\"ended\":" << (record.ended ? "true" : "false") << '}';
  return out.str();
}

}  // namespace replay
