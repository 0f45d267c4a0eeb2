// clang 14 with the GNU C++ library of this system has an empty <source_location>: the library
// needs a compiler builtin that clang gained only in version 15. The fuzzing build, which must use
// clang for libFuzzer, includes this header first and gets the same class from older builtins.
#pragma once

#if defined(__clang__) && !__has_builtin(__builtin_source_location)
#include <source_location>  // empty here; included first so that it cannot clash later

namespace std {

struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION(),
                                           unsigned line = __builtin_LINE(),
                                           unsigned column = __builtin_COLUMN()) noexcept {
    source_location where;
    where.file_ = file;
    where.function_ = function;
    where.line_ = line;
    where.column_ = column;
    return where;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr unsigned line() const noexcept { return line_; }
  constexpr unsigned column() const noexcept { return column_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  unsigned line_ = 0;
  unsigned column_ = 0;
};

}  // namespace std
#endif
