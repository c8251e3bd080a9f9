/*
 * Tests a registry that maps names to byte arrays and opens them through "incbin::" URLs.
 * SetUpTestSuite registers kFont once, and every test relies on that entry. Entries stay
 * registered for the rest of the program, so later tests can see names added by earlier ones. The
 * tests check that lookup ignores the case of the prefix but matches the name exactly. They also
 * check that streams read the registered memory in place, that re-registration is refused, and
 * that bad entries are rejected.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

using namespace platform;

const std::uint8_t kFont[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x0E, 0x80, 0xFF, 0x7F};
const std::uint8_t kOther[] = {0xAA, 0xBB};

// Registered once for the whole program, like the card's files; no module is
// started in this program before it.
class EmbeddedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, so the name object lives as long as the program; a result of 1 means the entry was
    // accepted and 0 means it was refused.
    static const StaticString name(u"./fonts/WELTRON2.TTF");
    ASSERT_EQ(RegisterEmbeddedFile(name, kFont, sizeof kFont), 1);
  }
};

TEST_F(EmbeddedTest, AURLFindsAFileOnlyByItsExactNameBehindAnyCaseOfIncbin) {
  struct Case {
    const char* url;
    bool found;
  };
  // Only the prefix may change case; a missing "./", any case change in the path, a trailing
  // space, or a single colon all miss.
  const Case cases[] = {
      {"incbin::./fonts/WELTRON2.TTF", true},
      {"INCBIN::./fonts/WELTRON2.TTF", true},
      {"InCbIn::./fonts/WELTRON2.TTF", true},
      {"incbin::fonts/WELTRON2.TTF", false},    // without "./"
      {"incbin::./fonts/WELTRON2.ttf", false},  // the extension in small letters
      {"incbin::./FONTS/WELTRON2.TTF", false},
      {"incbin::./fonts/WELTRON2.TTF ", false},
      {"incbin:./fonts/WELTRON2.TTF", false},
      {"./fonts/WELTRON2.TTF", false},
      {"file::./fonts/WELTRON2.TTF", false},
      {"incbinx::./fonts/WELTRON2.TTF", false},
      {"incbin::", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(!ReadStream(StringFromUtf8(c.url)).IsNull(), c.found);
  }
  // A null string finds nothing rather than failing.
  EXPECT_TRUE(ReadStream(nullptr).IsNull());
}

TEST_F(EmbeddedTest, TheStreamGivesExactlyTheRegisteredBytesWithoutCopyingThem) {
  Ref<TStream> s = ReadStream(StringFromUtf8("incbin::./fonts/WELTRON2.TTF"));
  ASSERT_FALSE(s.IsNull());
  EXPECT_EQ(s->Size(), static_cast<int>(sizeof kFont));
  // The stream's bytes are kFont's own address, so no copy was made.
  EXPECT_EQ(s->Bytes().data(), kFont);

  // The buffer is four bytes longer than the file and prefilled with 0x55, so any write past the
  // end would show.
  std::vector<std::uint8_t> read(sizeof kFont + 4, 0x55);
  EXPECT_EQ(s->Read(read.data(), 4), 4);
  EXPECT_EQ(s->Pos(), 4);
  EXPECT_FALSE(s->Eof());
  // With 9 bytes and 4 already read, asking for 100 gives only the 5 left.
  EXPECT_EQ(s->Read(read.data() + 4, 100), static_cast<int>(sizeof kFont) - 4);
  EXPECT_TRUE(s->Eof());
  EXPECT_EQ(s->Read(read.data(), 1), 0);
  EXPECT_EQ(std::memcmp(read.data(), kFont, sizeof kFont), 0);
  EXPECT_EQ(read[sizeof kFont], 0x55);  // nothing written past the end

  std::vector<std::uint8_t> all;
  ASSERT_TRUE(LoadBytes(StringFromUtf8("incbin::./fonts/WELTRON2.TTF"), all));
  EXPECT_EQ(all, std::vector<std::uint8_t>(std::begin(kFont), std::end(kFont)));
  EXPECT_FALSE(LoadBytes(StringFromUtf8("incbin::fonts/WELTRON2.TTF"), all));
}

TEST_F(EmbeddedTest, ASecondRegistrationOfANameIsRefusedAndTheFirstBytesStay) {
  // An equal name made at run time, not the same string object.
  EXPECT_EQ(RegisterEmbeddedFile(StringFromUtf8("./fonts/WELTRON2.TTF"), kOther, sizeof kOther), 0);
  // The refused entry leaves the lookup on kFont's address and size.
  Ref<TStream> s = ReadStream(StringFromUtf8("incbin::./fonts/WELTRON2.TTF"));
  ASSERT_FALSE(s.IsNull());
  EXPECT_EQ(s->Bytes().data(), kFont);
  EXPECT_EQ(s->Size(), static_cast<int>(sizeof kFont));
}

TEST_F(EmbeddedTest, NamesDifferingOnlyInCaseAreDifferentFiles) {
  EXPECT_EQ(RegisterEmbeddedFile(StringFromUtf8("./pictures/Flick1.png"), kOther, sizeof kOther), 1);
  EXPECT_EQ(RegisterEmbeddedFile(StringFromUtf8("./pictures/flick1.png"), kFont, sizeof kFont), 1);
  EXPECT_EQ(ReadStream(StringFromUtf8("incbin::./pictures/Flick1.png"))->Bytes().data(), kOther);
  EXPECT_EQ(ReadStream(StringFromUtf8("incbin::./pictures/flick1.png"))->Bytes().data(), kFont);
}

TEST_F(EmbeddedTest, AnEmptyFileOpensAsAnEmptyStream) {
  // Size zero with a non-null pointer is accepted, unlike a null pointer with size 10 below.
  ASSERT_EQ(RegisterEmbeddedFile(StringFromUtf8("empty"), kOther, 0), 1);
  Ref<TStream> s = ReadStream(StringFromUtf8("incbin::empty"));
  ASSERT_FALSE(s.IsNull());
  EXPECT_EQ(s->Size(), 0);
  EXPECT_TRUE(s->Eof());
}

TEST_F(EmbeddedTest, BadEntriesAreRefused) {
  // Each bad entry returns 0 and leaves its name unregistered.
  EXPECT_EQ(RegisterEmbeddedFile(nullptr, kFont, sizeof kFont), 0);
  EXPECT_EQ(RegisterEmbeddedFile(StringFromUtf8("negative"), kFont, -1), 0);
  EXPECT_EQ(RegisterEmbeddedFile(StringFromUtf8("nothing"), nullptr, 10), 0);
  EXPECT_TRUE(ReadStream(StringFromUtf8("incbin::negative")).IsNull());
  EXPECT_TRUE(ReadStream(StringFromUtf8("incbin::nothing")).IsNull());
}

}  // namespace
