// The entry of every test program: GoogleTest's own, on SDL's window-less
// display, so that a test program run by hand sees what CTest gives it.

#include <gtest/gtest.h>

#include "tests/support/display.h"

int main(int argc, char** argv) {
  support::UseWindowlessDisplay();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
