// What start-up does when a part of the program cannot be made: each case
// runs the whole program in a child process.

#include <cstdlib>

#include "scene_test_support.h"

namespace {

[[noreturn]] void RunCard() {
  char name[] = "kittycard";
  char* argv[] = {name, nullptr};
  std::exit(platform::RunProgram(1, argv, [] { kittycard::Main(0); }));
}

// Taken before the card's own registration, which is then refused.
void RegisterBrokenFile(const char16_t* name) {
  static const char kNotAFile[] = "these bytes are no picture and no font";
  platform::RegisterEmbeddedFile(platform::MakeString(name), kNotAFile, sizeof kNotAFile - 1);
}

class StartUpFailureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartUpFailureTest, APictureThatDoesNotDecodeEndsTheProgramNamingIt) {
  EXPECT_EXIT(
      {
        RegisterBrokenFile(u"./pictures/catgold.png");
        RunCard();
      },
      ::testing::ExitedWithCode(255), "catgold\\.png.*do not decode");
}

TEST_F(StartUpFailureTest, ADisplayThatCannotOpenEndsTheProgram) {
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
        RunCard();
      },
      ::testing::ExitedWithCode(255), "cannot open the 640 x 480 window");
}

}  // namespace
