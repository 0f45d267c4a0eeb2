// The 80 x 25 text screen: rows of characters and a cursor, and the operations that write it. The
// game thread writes it; the window thread copies it out to draw it.
#include <mutex>

#include "platform/core/primitives.h"
#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

struct TextScreen {
  std::vector<std::string> rows = std::vector<std::string>(TEXT_ROWS, std::string(TEXT_COLUMNS, ' '));
  int row = 0;     // cursor, from 0
  int column = 0;  // cursor, from 0
};

std::mutex text_mutex;
TextScreen screen;

// Moves the cursor to the start of the next row, scrolling the screen up below the last row.
void new_line() {
  screen.column = 0;
  if (screen.row + 1 < TEXT_ROWS) {
    ++screen.row;
  } else {
    screen.rows.erase(screen.rows.begin());
    screen.rows.emplace_back(TEXT_COLUMNS, ' ');
  }
}

}  // namespace

void text_screen_clear() {
  std::lock_guard lock(text_mutex);
  screen = TextScreen{};
}

void text_screen_print(const std::string& text, bool end_line) {
  std::lock_guard lock(text_mutex);
  if (screen.column > 0 && screen.column + static_cast<int>(text.size()) > TEXT_COLUMNS) new_line();
  for (char c : text) {
    if (screen.column == TEXT_COLUMNS) new_line();
    screen.rows[screen.row][screen.column++] = c;
  }
  if (end_line) new_line();
}

void text_screen_put(int row, int column, const std::string& text) {
  std::lock_guard lock(text_mutex);
  if (row < 1 || row > TEXT_ROWS || column < 1) return;
  std::string& line = screen.rows[row - 1];
  for (size_t i = 0; i < text.size() && column - 1 + i < line.size(); ++i) line[column - 1 + i] = text[i];
}

std::vector<std::string> text_screen_rows() {
  std::lock_guard lock(text_mutex);
  return screen.rows;
}

}  // namespace rt

void print_string(const std::string& text, bool end_line) {
  rt::text_screen_print(text, end_line);
  rt::show_text_rows();
}

void print_make_fit(const std::string& text) { print_string(text, false); }

void end_program() {
  rt::text_screen_put(rt::TEXT_ROWS, 1, "Press any key to continue");
  rt::show_text_rows();
  key_clear();
  rt::wait_for_key();
  rt::end_with(0, rt::Ending::AfterKey);
}
