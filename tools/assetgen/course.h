// The course: six stages described as height profiles and object lists (art/course.txt),
// turned into the game's column records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// One column: ceiling rows, twice the ceiling edge code, floor row, twice the floor edge code,
// object row and object type, as the file holds them.
using Record = std::array<uint8_t, 6>;

struct Course {
  std::vector<std::vector<Record>> stages;
  std::vector<uint8_t> bytes;  // the game-data.bin file
};

// Reads the stage table and builds the course; throws with the line on a malformed table or
// on an object that does not stand on level ground.
Course build_course(const std::string& path);

}  // namespace assetgen
