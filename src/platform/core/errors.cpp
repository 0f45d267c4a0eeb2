// Runtime errors: the error trap, and otherwise the report that asks whether to go on.
#include <cstdio>

#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

ErrorTrap trap = nullptr;
ErrorDialog dialog = nullptr;
std::string program_name = "terravex";

// An error report the user answers No to ends the program as a failure.
constexpr int EXIT_AFTER_ERROR = 1;

}  // namespace

void set_error_dialog(ErrorDialog d) { dialog = d; }
void set_program_name(const std::string& name) { program_name = name; }

std::string error_description(int number) {
  switch (number) {
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 70: return "Permission denied";
    default: return "Unprintable error";
  }
}

std::string error_title(int number) {
  char title[256];
  std::snprintf(title, sizeof title, "%s%u - %s", "Unhandled Error #", static_cast<unsigned>(number),
                program_name.c_str());
  return title;
}

std::string error_text(int number, unsigned line) {
  char text[512];
  std::snprintf(text, sizeof text, "Line: %u (in %s)\n%s%s", line, "main module", error_description(number).c_str(),
                "\nContinue?");
  return text;
}

}  // namespace rt

void raise_error(int number, Where where) {
  if (rt::trap != nullptr) {
    rt::trap(number);
    return;
  }
  const bool go_on = rt::dialog != nullptr &&
                     rt::dialog(rt::error_title(number), rt::error_text(number, where.line()));
  if (!go_on) rt::end_process(rt::EXIT_AFTER_ERROR);
}

void set_error_trap(ErrorTrap handler) { rt::trap = handler; }
void clear_error_trap() { rt::trap = nullptr; }
