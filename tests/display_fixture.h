#pragma once

// A test with an open 640 x 480 window on SDL's window-less driver, drawn by
// the back end the platform picks there: the CPU one.

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/sdl_display.h"

class DisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::InitPlatform(); }
  void SetUp() override { ASSERT_FALSE(platform::OpenGraphics(640, 480, 0, 60, 0).IsNull()); }
  void TearDown() override { platform::CloseGraphics(); }
};

// The same, once on each back end: the CPU one, and the GPU one on SDL's
// software renderer. Instantiate with INSTANTIATE_FOR_EACH_BACKEND.
class EachBackendTest : public DisplayTest, public ::testing::WithParamInterface<platform::BackendChoice> {
 protected:
  void SetUp() override {
    platform::ForceBackend(GetParam());
    DisplayTest::SetUp();
  }
  void TearDown() override {
    DisplayTest::TearDown();
    platform::ForceBackend(platform::BackendChoice::kAutomatic);
  }
};

inline std::string BackendParamName(const ::testing::TestParamInfo<platform::BackendChoice>& info) {
  return info.param == platform::BackendChoice::kCpu ? "Cpu" : "Gpu";
}

#define INSTANTIATE_FOR_EACH_BACKEND(suite)                                                                          \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::Values(platform::BackendChoice::kCpu, platform::BackendChoice::kGpu), \
                           BackendParamName)
