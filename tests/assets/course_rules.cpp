/*
 * Parses the course file into six stages of six-byte column records split by separator bytes, and
 * lists one fault line for each broken rule. check_column holds the range rules for one column.
 * course_faults walks the bytes, records each stage's 1-based start and checks the file's overall
 * shape. A column that breaks a range rule is still stored and parsing goes on, so later faults
 * are reported as well.
 */
#include "course_rules.h"

namespace asset_test {

namespace {

constexpr int kRecord = 6;
constexpr uint8_t kSeparator = 255;
constexpr int kStages = 6;
constexpr int kLastRow = 24;

bool ceiling_code_ok(int c) { return c <= 27 || (c >= 64 && c <= 71); }
bool floor_code_ok(int c) { return c <= 27 || (c >= 33 && c <= 127); }
// A row of 0 means no object whatever the type; any other row must be at most 24 and carry one of
// the four known types.
bool object_ok(int row, int type) {
  return row == 0 || (row <= kLastRow && (type == kRocket || type == kFuelTank || type == kMystery || type == kBase));
}

void check_column(const Column& c, const std::string& where, std::vector<std::string>& faults) {
  if (c.floor_row > kLastRow) faults.push_back(where + ": floor row out of range");
  if (c.ceiling_rows > kLastRow) faults.push_back(where + ": ceiling rows out of range");
  if (!ceiling_code_ok(c.ceiling_code)) faults.push_back(where + ": ceiling edge code out of range");
  if (!floor_code_ok(c.floor_code)) faults.push_back(where + ": floor edge code out of range");
  if (!object_ok(c.object_row, c.object_type)) faults.push_back(where + ": object out of range");
}

}  // namespace

std::vector<std::string> course_faults(const std::vector<uint8_t>& bytes, ParsedCourse& out) {
  std::vector<std::string> faults;
  out = {};
  out.stages.emplace_back();
  out.stage_start.push_back(1);
  const size_t length = bytes.size();
  size_t pos = 0;  // 0-based; the last byte is the final byte, never part of a record
  while (pos + 1 < length) {
    if (bytes[pos] == kSeparator) {
      if (out.stages.size() == kStages) {
        faults.push_back("a separator follows the base stage");
        break;
      }
      if (out.stages.back().empty()) faults.push_back("stage " + std::to_string(out.stages.size() - 1) + " is empty");
      ++pos;
      out.stages.emplace_back();
      // Positions are 1-based: a separator at 0-based 6 moves pos to 7, so the next stage starts
      // at 8.
      out.stage_start.push_back(int(pos) + 1);
      continue;
    }
    // The record must end before the final byte: with length 42 and pos 35, 35 + 6 = 41 equals
    // length - 1, so it fits; one extra byte pushes later records past it.
    if (pos + kRecord > length - 1) {
      faults.push_back("the last record is cut short or the final byte is missing");
      break;
    }
    const uint8_t* b = &bytes[pos];
    // The halved bytes become the ceiling and floor edge codes.
    const Column c{b[0], b[1] / 2, b[2], b[3] / 2, b[4], b[5]};
    check_column(c, "stage " + std::to_string(out.stages.size() - 1) + " column " +
                        std::to_string(out.stages.back().size()), faults);
    out.stages.back().push_back(c);
    pos += kRecord;
  }
  if (out.stages.size() != kStages) faults.push_back("the course has not five separators");
  else if (out.stages.back().empty()) faults.push_back("the base stage is empty");
  if (length == 0 || out.stages[0].empty()) return faults;
  if (out.stages[0][0].object_row == 8) faults.push_back("the first record's object row is 8");
  // With five one-record stages and 2750 base records the length is 16536, so 2 x 16536 - 36 + 150
  // = 33186, past 32767.
  if (out.stages.size() == kStages && 2 * long(length) - out.stage_start[5] + 150 > 32767)
    faults.push_back("the course is too long for 16-bit positions");
  return faults;
}

}  // namespace asset_test
