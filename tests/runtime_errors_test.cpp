// Runtime errors: the report's wording, Yes and No, the error trap and checked arrays.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/game_state/checked_array.h"
#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "runtime_fresh.h"

namespace {

using ErrorsTest = FreshRuntime;

// The title joins the error number to the program name set just before it, and the text puts the
// line, then the number's description, then the question, each on its own line.
TEST_F(ErrorsTest, ReportNamesTheErrorTheProgramAndTheLine) {
  rt::set_program_name("terravex");
  EXPECT_EQ(rt::error_title(9), "Unhandled Error #9 - terravex");
  EXPECT_EQ(rt::error_text(9, 123), "Line: 123 (in main module)\nSubscript out of range\nContinue?");
  const std::pair<int, const char*> descriptions[] = {
      {5, "Illegal function call"},   {6, "Overflow"},
      {9, "Subscript out of range"},  {52, "Bad file name or number"},
      {53, "File not found"},         {62, "Input past end of file"},
      {70, "Permission denied"},
  };
  for (const auto& [number, text] : descriptions) EXPECT_EQ(rt::error_description(number), text);
}

TEST_F(ErrorsTest, DialogShowsTheLineOfTheFailingStatement) {
  // The expected line is that of raise_error below, so the report must name the line of the
  // failing statement and not a line inside the runtime.
  const unsigned line = __LINE__ + 1;
  raise_error(62);
  EXPECT_EQ(headless::last_report().number, 62);
  EXPECT_EQ(headless::last_report().title, rt::error_title(62));
  EXPECT_EQ(headless::last_report().text,
            "Line: " + std::to_string(line) + " (in main module)\nInput past end of file\nContinue?");
}

// The line the last report named.
unsigned shown_line() {
  const std::string& text = headless::last_report().text;
  // The text begins "Line: 123 (in main module)", so the number starts after the first space and
  // stoul stops at the next, giving 123.
  return static_cast<unsigned>(std::stoul(text.substr(text.find(' ') + 1)));
}

TEST_F(ErrorsTest, ReportOfAFailedRuntimeOperationNamesTheLineThatCalledIt) {
  std::vector<std::pair<unsigned, unsigned>> lines;  // (the calling line, the line shown)
  std::string text(4, ' ');
  // Each failing call and its push_back share one line, so __LINE__ there is the calling line;
  // each call gets an argument it refuses.
  get_palette_color(256, 0); lines.push_back({__LINE__, shown_line()});
  set_palette_color(-1, 0, 0); lines.push_back({__LINE__, shown_line()});
  new_image(0, 5, 256); lines.push_back({__LINE__, shown_line()});
  set_screen(-99); lines.push_back({__LINE__, shown_line()});
  open_file_binary("/", 1); lines.push_back({__LINE__, shown_line()});
  open_file_input("/no/such/file", 1); lines.push_back({__LINE__, shown_line()});
  open_file_output("/no/such/folder/file", 1); lines.push_back({__LINE__, shown_line()});
  file_length(9); lines.push_back({__LINE__, shown_line()});
  get_string_from_file(9, text); lines.push_back({__LINE__, shown_line()});
  input_number_from_file(9); lines.push_back({__LINE__, shown_line()});
  print_to_file(9, " 1"); lines.push_back({__LINE__, shown_line()});
  for (const auto& [called, shown] : lines) EXPECT_EQ(shown, called);
}

TEST_F(ErrorsTest, YesGoesOnAndNoEndsTheProgramWithCode1) {
  // Under the default answer the program goes on after the report, and the error is only logged.
  raise_error(5);
  EXPECT_EQ(headless::error_log(), (std::vector<int>{5}));
  // Yes for every number but 6: error 70 goes on, while error 6 throws ProgramEnded with exit code
  // 1.
  headless::answer_errors_with([](int number) { return number != 6; });
  raise_error(70);
  try {
    raise_error(6);
    FAIL() << "No did not end the program";
  } catch (const headless::ProgramEnded& end) {
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(end.how, "error");
  }
  // Every report is logged in order, whichever answer it got.
  EXPECT_EQ(headless::error_log(), (std::vector<int>{5, 70, 6}));
}

std::vector<int> trapped;
void trap(int number) { trapped.push_back(number); }

TEST_F(ErrorsTest, TrapTakesErrorsInsteadOfTheReportUntilCleared) {
  // trapped outlives each test, so it is emptied first.
  trapped.clear();
  // With No as the answer, any error that reached the report would throw here, so 62 and 6 can
  // only have gone to the trap.
  headless::answer_errors(false);  // a report would end the program
  set_error_trap(trap);
  raise_error(62);
  raise_error(6);
  clear_error_trap();
  EXPECT_EQ(trapped, (std::vector<int>{62, 6}));
  EXPECT_TRUE(headless::error_log().empty());
  EXPECT_THROW(raise_error(52), headless::ProgramEnded);
  EXPECT_EQ(headless::error_log(), (std::vector<int>{52}));
}

TEST_F(ErrorsTest, BadIndexRaises9AndUsesElement0) {
  CheckedArray<int16_t, 3> a;
  a[0] = 11;
  // Index 3 is in range: the array holds elements 0 to 3, and b's rows run 0 to 7.
  a[3] = 33;
  EXPECT_EQ(a[4], 11);
  EXPECT_EQ(a[-1], 11);
  a[100] = 7;  // writes element 0
  EXPECT_EQ(a[0], 7);
  EXPECT_EQ(a[3], 33);
  CheckedArray2<int16_t, 7, 3> b;
  b(1, 2) = 5;
  b(8, 2) = 9;  // row 0 instead of row 8
  EXPECT_EQ(b(0, 2), 9);
  EXPECT_EQ(b(1, 2), 5);
  // One error for each bad access: a[4], a[-1], a[100] and b(8, 2).
  EXPECT_EQ(headless::error_log(), (std::vector<int>{9, 9, 9, 9}));
}

TEST_F(ErrorsTest, BadIndexReportNamesTheLineOfTheAccess) {
  CheckedArray<int16_t, 3> a;
  CheckedArray2<int16_t, 7, 3> b;
  std::vector<std::pair<unsigned, unsigned>> lines;  // (the accessing line, the line shown)
  a[4] = 1; lines.push_back({__LINE__, shown_line()});
  const int16_t index = -1;
  // A bad index read through a variable also falls back to element 0, which a[4] = 1 set just
  // above.
  EXPECT_EQ(a[index], 1); lines.push_back({__LINE__, shown_line()});
  b(8, 0) = 2; lines.push_back({__LINE__, shown_line()});
  for (const auto& [accessed, shown] : lines) EXPECT_EQ(shown, accessed);
}

}  // namespace
