// The sound bank: the eight effects, loaded once at start-up and played by slot number. Playing
// and looping are silenced during the demonstration; stopping works in every state.
#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "platform/runtime.h"

namespace {

// The slots' names, in load order.
const char* const SOUND_NAMES[] = {"laser",            "fuel-warning", "small-explosion", "engine",
                                   "rocket-explosion", "bomb",         "start-game",      "explosion"};

bool silenced() { return game.state == STATE_DEMO; }

}  // namespace

void load_sounds() {
  int slot = 0;
  for (const char* name : SOUND_NAMES) load_sound(slot++, name);
}

void load_sound(int slot, const std::string& name) {
  sounds[slot] = sound_open("assets/" + name + ".ogg");
  if (sounds[slot] == 0) show_load_error(name);  // the screen names the bare sound name
}

void play_sound(int slot) {
  if (!silenced()) sound_play(sounds[slot]);
}

void loop_sound(int slot) {
  if (!silenced()) sound_loop(sounds[slot]);
}

void stop_sound(int slot) { sound_stop(sounds[slot]); }
