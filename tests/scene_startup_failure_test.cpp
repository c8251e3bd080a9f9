// What start-up does when a part of the program cannot be made: each case
// runs the whole program in a child process, which says what failed in one
// line on stderr and nothing else.

#include <cstdlib>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "scene_test_support.h"

namespace {

[[noreturn]] void RunCard() {
  char name[] = "kittycard";
  char* argv[] = {name, nullptr};
  std::exit(platform::RunProgram(1, argv, [] { kittycard::Main(0); }));
}

// Taken before the card's own registration, which is then refused.
void RegisterBrokenFile(const char16_t* name, const std::vector<unsigned char>& bytes) {
  static std::vector<std::vector<unsigned char>> kept;
  const std::vector<unsigned char>& data = kept.emplace_back(bytes);
  platform::RegisterEmbeddedFile(platform::MakeString(name), data.data(), static_cast<int>(data.size()));
}

// The card's own picture with one byte of its header changed.
std::vector<unsigned char> DamagedCatgold() {
  // Looked up, not registered: the damaged copy must be the one registered.
  const EmbeddedAsset* asset = FindEmbeddedAsset("./pictures/catgold.png");
  std::vector<unsigned char> bytes(asset->data, asset->data + asset->size);
  bytes[20] ^= 0x55;  // the height, which the header's checksum no longer matches
  return bytes;
}

class StartUpFailureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartUpFailureTest, APictureThatDoesNotDecodeEndsTheProgramNamingItAndTheDecodersReason) {
  const std::string text = "these bytes are no picture and no font";
  EXPECT_EXIT(
      {
        RegisterBrokenFile(u"./pictures/catgold.png", {text.begin(), text.end()});
        RunCard();
      },
      ::testing::ExitedWithCode(255),
      "^cannot load the picture \"incbin::\\./pictures/catgold\\.png\": not a PNG picture\n$");
  EXPECT_EXIT(
      {
        RegisterBrokenFile(u"./pictures/catgold.png", DamagedCatgold());
        RunCard();
      },
      ::testing::ExitedWithCode(255),
      "^cannot load the picture \"incbin::\\./pictures/catgold\\.png\": IHDR: CRC error\n$");
}

TEST_F(StartUpFailureTest, ADisplayThatCannotOpenEndsTheProgramWithSDLsReason) {
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
        RunCard();
      },
      ::testing::ExitedWithCode(255), "^cannot open the 640 x 480 window: [^\n]*no-such-video-driver[^\n]*\n$");
}

}  // namespace
