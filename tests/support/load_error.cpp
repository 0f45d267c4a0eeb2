/*
 * These helpers expose the headless text screen as trimmed rows, so tests can compare plain
 * strings. screen_names checks only the first row against first_row.
 */
#include "support/load_error.h"

#include "platform/headless/headless.h"

namespace load_error {

std::vector<std::string> shown_rows() {
  if (!headless::text_screen_shown()) return {};
  std::vector<std::string> rows = headless::text_screen_rows();
  // For a row that is all spaces, find_last_not_of gives npos, and npos + 1 wraps to 0, so the row
  // becomes empty.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

testing::AssertionResult screen_names(const std::string& named) {
  const std::vector<std::string> rows = shown_rows();
  if (rows.empty()) return testing::AssertionFailure() << "no text screen is shown";
  // Only the first row is compared. The rest of the screen is asserted once, in the startup tests.
  if (rows[0] != first_row(named)) {
    return testing::AssertionFailure() << "the first row reads \"" << rows[0] << "\", not \"" << first_row(named) << '"';
  }
  return testing::AssertionSuccess();
}

}  // namespace load_error
