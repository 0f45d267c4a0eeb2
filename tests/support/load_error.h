// The load-error screen, as the tests of missing and broken files see it. Its whole text is
// asserted once, in startup_test.cpp; every other test checks only that the screen names its file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace load_error {

// The screen's first row, naming what could not be loaded: a picture by its path
// ("./assets/stars-3.png"), a sound by its bare name ("bomb").
inline std::string first_row(const std::string& named) { return "Unable to load " + named; }

// The headless text screen's rows without their trailing spaces; empty when it is not shown.
std::vector<std::string> shown_rows();

// Whether the headless runtime shows the load-error screen naming `named`.
testing::AssertionResult screen_names(const std::string& named);

}  // namespace load_error
