// The course: six stages described as height profiles and object lists (art/course.txt),
// turned into the game's column records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Course {
  std::vector<uint8_t> bytes;       // the game-data.bin file
  std::vector<int> stage_columns;   // the number of columns of each stage
};

// Reads the stage table and builds the course; throws with the line on a malformed table or
// on an object that does not stand on level ground.
Course build_course(const std::string& path);

}  // namespace assetgen
