// The game's eight sound effects, synthesised from recipes.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 22050;

struct Sound {
  std::string name;          // file name without folder and extension
  std::vector<float> samples;  // mono, -1 to 1
};

// In the game's slot order: laser, fuel-warning, small-explosion, engine, rocket-explosion,
// bomb, start-game, explosion.
std::vector<Sound> synthesise_sounds();

}  // namespace assetgen
