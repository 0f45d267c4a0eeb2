// Readable names for the cases of parameterised suites, so that a test run lists and reports each
// case by what it tests. Pass CaseName() as the fourth argument of INSTANTIATE_TEST_SUITE_P: the
// name is the case's printed form (its PrintTo) with letters and digits kept, the minus sign of a
// negative number spelt "minus", and every other run of characters one underscore.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

inline std::string case_name(const std::string& text) {
  std::string name;
  bool gap = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool minus = c == '-' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))) &&
                       i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (!std::isalnum(c) && !minus) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += minus ? std::string("minus") : std::string(1, static_cast<char>(c));
  }
  return name.empty() ? "empty" : name;
}

struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return case_name(::testing::PrintToString(info.param));
  }
};
