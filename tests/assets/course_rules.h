// A reader and validator for the course file, independent of the generator that wrote it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace asset_test {

struct Column {
  int ceiling_rows, ceiling_code, floor_row, floor_code, object_row, object_type;
};

enum ObjectType { kRocket = 1, kFuelTank = 2, kMystery = 4, kBase = 8 };

struct ParsedCourse {
  std::vector<std::vector<Column>> stages;
  std::vector<int> stage_start;  // 1-based course positions, as the game counts them
};

// Every broken rule of a well-formed course, one line each; empty for a good course. `out`
// receives the stages as far as they could be read.
std::vector<std::string> course_faults(const std::vector<uint8_t>& bytes, ParsedCourse& out);

}  // namespace asset_test
