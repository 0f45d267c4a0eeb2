// A test fixture that starts and leaves the headless runtime afresh: no images, files, keys,
// errors or frames carried from one test to the next.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

class FreshRuntime : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
  void TearDown() override { headless::reset(); }
};
