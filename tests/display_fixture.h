#pragma once

// A test with an open 640 x 480 window on SDL's window-less driver.

#include <gtest/gtest.h>

#include "platform/platform.h"

class DisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::InitPlatform(); }
  void SetUp() override {
    ASSERT_FALSE(platform::OpenGraphics(640, 480, 0, 60, 0).IsNull());
  }
  void TearDown() override { platform::CloseGraphics(); }
};
