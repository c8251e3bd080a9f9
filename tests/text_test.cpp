/*
 * Tests the platform's UTF-16 String: the results of Compare, a null string read as empty,
 * concatenation, uncounted literals, UTF-8 conversion with replacement characters, and the
 * string's class.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

using namespace platform;

// Maps any value to -1, 0 or 1, so that two comparisons can be checked for sign alone.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(StringTest, CompareGivesTheFirstUnitDifferenceElseTheLengthDifference) {
  struct Case {
    std::u16string_view a, b;
    int expected;
  };
  // Compare returns the difference of the first unequal code units, and only when one string is a
  // prefix of the other does it return the length difference: "HAPPY" against "HAPPYKITTEN" gives
  // 5 - 11 = -6, while "b" against "abc" gives 'b' - 'a' = 1.
  const Case cases[] = {
      {u"HAPPYKITTEN", u"HAPPYKITTEN", 0},
      {u"", u"", 0},
      {u"abc", u"abd", -1},
      {u"abd", u"abc", 1},
      {u"happykitten", u"HAPPYKITTEN", 'h' - 'H'},
      {u"A", u"a", 'A' - 'a'},
      {u"HAPPY", u"HAPPYKITTEN", 5 - 11},
      {u"HAPPYKITTENS", u"HAPPYKITTEN", 1},
      {u"", u"wel50", -5},
      {u"wel50 ", u"wel50", 1},
      {u"b", u"abc", 1},                // the first unit decides before the lengths
      {u"\uFFFF", u"a", 0xFFFF - 'a'},  // code units are unsigned
      {u"\u00E0", u"a", 0xE0 - 'a'},
  };
  for (const Case& c : cases) {
    // The case number is the element's offset into the array.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(String::Compare(MakeString(c.a), MakeString(c.b)), c.expected);
    // A literal compares like a counted string.
    static const StaticString literal(u"HAPPYKITTEN");
    // Only the signs are compared, so the literal has to order the same way as a counted copy of
    // the same text.
    EXPECT_EQ(Sign(String::Compare(MakeString(c.a), literal)),
              Sign(String::Compare(MakeString(c.a), MakeString(u"HAPPYKITTEN"))));
  }
}

TEST(StringTest, ANullStringReadsAsEmpty) {
  Ref<String> null;
  EXPECT_EQ(String::Compare(null, MakeString(u"")), 0);
  // Against a null string, "ab" gives the length difference 2 - 0.
  EXPECT_EQ(String::Compare(MakeString(u"ab"), null), 2);
  EXPECT_EQ(ConcatStrings(null, MakeString(u"x"))->View(), u"x");
}

TEST(StringTest, ConcatGivesANewStringAndLeavesItsPartsAlone) {
  static const StaticString tail(u"KITTEN");
  Ref<String> head = MakeString(u"HAPPY");
  Ref<String> joined = ConcatStrings(head, tail);
  EXPECT_EQ(joined->View(), u"HAPPYKITTEN");
  EXPECT_EQ(joined->Length(), 11);
  EXPECT_EQ(head->View(), u"HAPPY");
  EXPECT_EQ(tail.get()->View(), u"KITTEN");
  EXPECT_NE(joined.object(), head.object());
  // A count of 1 means the new string is held by `joined` alone.
  EXPECT_EQ(joined.object()->refs, 1);
  EXPECT_EQ(ConcatStrings(MakeString(u""), MakeString(u""))->Length(), 0);
}

TEST(StringTest, ALiteralIsNeverCounted) {
  static const StaticString literal(u"wel50");
  Ref<String> a = literal;
  const std::int32_t refs = a.object()->refs;
  // A negative count is what marks a literal; copying it must leave the count as it is.
  EXPECT_LT(refs, 0);
  {
    // The copies are what is tested: they count nothing.
    Ref<String> b = a, c = literal.get();  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(b.object(), a.object());
  }
  EXPECT_EQ(a.object()->refs, refs);
  EXPECT_EQ(a->View(), u"wel50");
  EXPECT_EQ(a.object()->clas, &StringClass);
}

TEST(StringTest, Utf8ConvertsBothWays) {
  struct Case {
    std::string_view utf8;
    std::u16string_view utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"Tout c'ki faut", u"Tout c'ki faut"},
      {"\xC3\xA0 un minou", u"\u00E0 un minou"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\xBA", u"\U0001F63A"},  // one character, two code units
  };
  for (const Case& c : cases) {
    Ref<String> s = StringFromUtf8(c.utf8);
    EXPECT_EQ(s->View(), c.utf16);
    EXPECT_EQ(s->ToUtf8(), c.utf8);
  }
}

TEST(StringTest, BrokenUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string_view utf8;
    std::u16string_view utf16;
  };
  const Case cases[] = {
      // A hex escape needs the letter after it in a literal of its own.
      // clang-format off
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC3", u"\uFFFD"},              // cut short at the end
      {"\xC3" "a", u"\uFFFDa"},         // cut short before a plain letter
      {"\xC0\xAF", u"\uFFFD"},          // overlong
      {"\xED\xA0\x80", u"\uFFFD"},      // a surrogate written as UTF-8
      {"\x80", u"\uFFFD"},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
    EXPECT_EQ(StringFromUtf8(c.utf8)->View(), c.utf16);
  }
  // An unpaired surrogate is written out as the three UTF-8 bytes of U+FFFD.
  EXPECT_EQ(MakeString(u"a\xD800")->ToUtf8(), "a\xEF\xBF\xBD");  // a lone surrogate
}

TEST(StringTest, AStringIsAnObjectOfItsClass) {
  Ref<String> s = MakeString(u"minou");
  // A downcast to the string's own class or to the base ObjectClass gives back the same object; a
  // downcast to an unrelated class gives the null object.
  EXPECT_EQ(DowncastObject(s.object(), &StringClass), s.object());
  EXPECT_EQ(DowncastObject(s.object(), &ObjectClass), s.object());
  EXPECT_EQ(DowncastObject(s.object(), &TListClass), NullObject());
  // The class's ToString returns the same string object, not a copy.
  EXPECT_EQ(s->clas->ToString(s.object()).object(), s.object());
  EXPECT_EQ(s->clas->Compare(s.object(), MakeString(u"minou").object()), 0);
  // A String made without text is empty, with length 0.
  Ref<String> empty = NewObject<String>(StringClass);
  EXPECT_EQ(empty->Length(), 0);
  EXPECT_EQ(empty->View(), u"");
}

}  // namespace
