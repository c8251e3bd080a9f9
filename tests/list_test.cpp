/*
 * Tests for TList and its TListEnum: AddLast appends in order, an enumerator walks the links from
 * the first, and every link holds a reference to its object. The tests check the refs those links
 * add and give back, that an enumerator keeps its links after the list is dropped, and that a
 * chain of a million links is released without trouble.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace {

using namespace platform;

// Walks from the first link to the end, giving each String's text and "<null>" for anything that
// does not downcast to String, a null entry included.
std::vector<std::u16string> Walk(const Ref<TList>& list) {
  std::vector<std::u16string> seen;
  for (Ref<TListEnum> e = list->ObjectEnumerator(); e->HasNext();) {
    Ref<String> s = DowncastObject<String>(e->NextObject(), StringClass);
    seen.emplace_back(s ? s->View() : u"<null>");
  }
  return seen;
}

TEST(ListTest, ANewListIsEmpty) {
  Ref<TList> list = NewObject<TList>(TListClass);
  ASSERT_FALSE(list.IsNull());
  EXPECT_EQ(list->Count(), 0);
  Ref<TListEnum> e = list->ObjectEnumerator();
  EXPECT_EQ(e->HasNext(), 0);
  // On an empty list, or past the end, NextObject throws instead of returning null.
  EXPECT_THROW(e->NextObject(), RuntimeError);
}

TEST(ListTest, AddLastAppendsAndTheEnumeratorWalksInOrder) {
  Ref<TList> list = NewObject<TList>(TListClass);
  Ref<TLink> link = list->AddLast(MakeString(u"one"));
  EXPECT_EQ(DowncastObject<String>(link->Value(), StringClass)->View(), u"one");
  list->AddLast(MakeString(u"two"));
  list->AddLast(nullptr);
  list->AddLast(MakeString(u"four"));
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(Walk(list), (std::vector<std::u16string>{u"one", u"two", u"<null>", u"four"}));
  // A second walk sees the same, and the same object may sit in a list twice.
  Ref<String> again = MakeString(u"again");
  list->AddLast(again);
  list->AddLast(again);
  EXPECT_EQ(Walk(list), (std::vector<std::u16string>{u"one", u"two", u"<null>", u"four", u"again", u"again"}));
  // The count is the local Ref plus one per link holding it: 1 + 2 = 3.
  EXPECT_EQ(again.object()->refs, 3);
}

TEST(ListTest, ListsAreSeparate) {
  Ref<TList> a = NewObject<TList>(TListClass);
  Ref<TList> b = NewObject<TList>(TListClass);
  a->AddLast(MakeString(u"a"));
  EXPECT_EQ(Walk(b), std::vector<std::u16string>{});
  EXPECT_EQ(Walk(a), std::vector<std::u16string>{u"a"});
}

TEST(ListTest, DroppingTheListReleasesItsObjects) {
  Ref<String> kept = MakeString(u"kept");
  {
    Ref<TList> list = NewObject<TList>(TListClass);
    for (int i = 0; i < 3; ++i) list->AddLast(kept);
    // One local Ref plus three links gives 4; leaving the scope drops the list, its links give
    // theirs back, and 1 remains.
    EXPECT_EQ(kept.object()->refs, 4);
  }
  EXPECT_EQ(kept.object()->refs, 1);
}

TEST(ListTest, AnEnumeratorOutlivesItsList) {
  Ref<TListEnum> e;
  {
    Ref<TList> list = NewObject<TList>(TListClass);
    list->AddLast(MakeString(u"x"));
    list->AddLast(MakeString(u"y"));
    e = list->ObjectEnumerator();
    // The enumerator has taken "x" and now stands on the link that holds "y", which it keeps alive
    // after the list is gone.
    e->NextObject();
  }
  ASSERT_EQ(e->HasNext(), 1);
  EXPECT_EQ(DowncastObject<String>(e->NextObject(), StringClass)->View(), u"y");
  EXPECT_EQ(e->HasNext(), 0);
}

// The only thing checked here is that releasing a million-link chain finishes without overflowing
// the stack.
TEST(ListTest, ALongListIsFreedWithoutDeepRecursion) {
  Ref<TList> list = NewObject<TList>(TListClass);
  for (int i = 0; i < 1'000'000; ++i) list->AddLast(nullptr);
  Ref<TListEnum> middle = list->ObjectEnumerator();
  list = nullptr;    // the enumerator keeps every link
  middle = nullptr;  // and now the chain goes from its own first link
}

}  // namespace
