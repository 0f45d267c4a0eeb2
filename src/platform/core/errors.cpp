// Runtime errors: the error trap, and otherwise the report that asks whether to go on; and the
// end of the program, which every way out takes.
#include <cstdio>

#include "platform/core/primitives.h"
#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

ErrorTrap trap = nullptr;
std::string program_name = "terravex";

// An error report the user answers No to ends the program as a failure.
constexpr int EXIT_AFTER_ERROR = 1;

}  // namespace

void set_program_name(const std::string& name) { program_name = name; }

std::string error_description(int number) {
  switch (number) {
    case ERROR_ILLEGAL_FUNCTION_CALL: return "Illegal function call";
    case ERROR_OVERFLOW: return "Overflow";
    case ERROR_OUT_OF_MEMORY: return "Out of memory";
    case ERROR_SUBSCRIPT_OUT_OF_RANGE: return "Subscript out of range";
    case ERROR_BAD_FILE_NUMBER: return "Bad file name or number";
    case ERROR_FILE_NOT_FOUND: return "File not found";
    case ERROR_BAD_FILE_MODE: return "Bad file mode";
    case ERROR_FILE_ALREADY_OPEN: return "File already open";
    case ERROR_DEVICE_IO: return "Device I/O error";
    case ERROR_DISK_FULL: return "Disk full";
    case ERROR_INPUT_PAST_END: return "Input past end of file";
    case ERROR_PERMISSION_DENIED: return "Permission denied";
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

void end_with(int code, Ending how) {
  close_all_files();
  end_process(code, how);
}

}  // namespace rt

void raise_error(int number, Where where) {
  if (rt::trap != nullptr) {
    rt::trap(number);
    return;
  }
  if (!rt::ask_to_continue(number, rt::error_title(number), rt::error_text(number, where.line()))) {
    rt::end_with(rt::EXIT_AFTER_ERROR, rt::Ending::Error);
  }
}

void set_error_trap(ErrorTrap handler) { rt::trap = handler; }
void clear_error_trap() { rt::trap = nullptr; }

void quit_program() { rt::end_with(0, rt::Ending::Quit); }
