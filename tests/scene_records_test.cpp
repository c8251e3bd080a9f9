// The scene's records, the tile grid and the tiles' motion: no display needed.

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "scene_test_support.h"

namespace {

using kittycard::TFlick;
using kittycard::TFlickClass;
using kittycard::TileDirection;
using kittycard::TZidur;
using kittycard::TZidurClass;
using platform::Object;
using platform::Ref;
using scene_test::Bits;
using scene_test::Records;

// Fixture for the record tests; GridTest derives from it, so its suite gets the same one-time
// set-up.
class RecordsTest : public ::testing::Test {
 protected:
  // Runs once per suite, before any test in it: the platform is set up first, then the record
  // types are registered, and the class records and type descriptions checked below depend on
  // both.
  static void SetUpTestSuite() {
    platform::InitPlatform();
    kittycard::RegisterRecordTypes();
  }
};

TEST_F(RecordsTest, NewObjectGivesAZeroedRecordOfItsOwnClass) {
  Ref<TZidur> z = platform::NewObject<TZidur>(TZidurClass.base);
  EXPECT_EQ(z->clas, &TZidurClass.base);
  // OR-ing the seven integers gives 0 only when every one of them is 0.
  EXPECT_EQ(z->iPosX | z->iPosY | z->iColorR | z->iColorG | z->iColorB | z->iRotation | z->iSpeed, 0);
  // Bit patterns are compared rather than float values, so a -0.0f (sign bit set) would fail where
  // == 0.0f would pass.
  EXPECT_EQ(Bits(z->fAlpha) | Bits(z->fScaleX) | Bits(z->fScaleY), 0u);

  Ref<TFlick> f = platform::NewObject<TFlick>(TFlickClass.base);
  EXPECT_EQ(f->clas, &TFlickClass.base);
  EXPECT_EQ(f->iPosX | f->iPosY | f->iRotation | f->iCurrentAnimationStep | f->iFramesToGoForNextCurrentAnimationStep,
            0);
  EXPECT_EQ(Bits(f->fAlpha), 0u);
}

TEST_F(RecordsTest, NewZeroesFieldsThatHeldSomething) {
  // New is also what makes a reused instance clean, whatever it held.
  for (const platform::ClassRecord* cls : {&TZidurClass.base, &TFlickClass.base}) {
    // The buffer is sized for TZidur, which has ten fields against TFlick's six, and the same
    // buffer type is used for both classes.
    alignas(TZidur) unsigned char memory[sizeof(TZidur)];
    // Filling with 0xA5 first means any byte that New leaves untouched shows up as non-zero.
    std::memset(memory, 0xA5, sizeof memory);
    auto* self = reinterpret_cast<Object*>(memory);
    EXPECT_EQ(cls->New(self), 0);
    EXPECT_EQ(self->clas, cls);
    // Only the bytes after the Object header, up to the class's instance size, are checked; the
    // header holds clas, which is checked on the line above.
    EXPECT_TRUE(std::all_of(memory + sizeof(Object), memory + cls->instance_size, [](unsigned char b) {
      return b == 0;
    })) << cls->type->name;
  }
}

TEST_F(RecordsTest, DeleteLeavesTheInstanceWithoutAClass) {
  for (const platform::ClassRecord* cls : {&TZidurClass.base, &TFlickClass.base}) {
    // The buffer starts zeroed and New sets clas; Delete must then clear it back to nullptr.
    alignas(TZidur) unsigned char memory[sizeof(TZidur)] = {};
    auto* self = reinterpret_cast<Object*>(memory);
    cls->New(self);
    EXPECT_EQ(cls->Delete(self), 0);
    EXPECT_EQ(self->clas, nullptr) << cls->type->name;
  }
}

TEST_F(RecordsTest, CreateZidurStoresItsTenValuesUnchanged) {
  struct Case {
    // The seven integers are, in order, iPosX, iPosY, iColorR, iColorG, iColorB, iRotation,
    // iSpeed; the three floats are fAlpha, fScaleX, fScaleY.
    std::int32_t i[7];
    float f[3];
  };
  // The second case uses the int32 extremes and negative colours, and -0.0f, whose bits differ
  // from 0.0f; the minimum is written as -2147483647 - 1 because 2147483648 is not an int literal.
  const Case cases[] = {
      {{-66, 448, 0, 0, 0, 0, 1}, {1.0f, 1.0f, 1.0f}},
      {{-2147483647 - 1, 2147483647, -1, 256, 7, -720, -3}, {0.01f, -0.0f, 1.0099994f}},
  };
  for (const Case& c : cases) {
    Ref<TZidur> z =
        TZidurClass.CreateZidur(c.i[0], c.i[1], c.i[2], c.i[3], c.i[4], c.i[5], c.i[6], c.f[0], c.f[1], c.f[2]);
    ASSERT_FALSE(z.IsNull());
    EXPECT_EQ(z->clas, &TZidurClass.base);
    const std::int32_t got[] = {z->iPosX, z->iPosY, z->iColorR, z->iColorG, z->iColorB, z->iRotation, z->iSpeed};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(got[k], c.i[k]) << "field " << k;
    EXPECT_EQ(Bits(z->fAlpha), Bits(c.f[0]));
    EXPECT_EQ(Bits(z->fScaleX), Bits(c.f[1]));
    EXPECT_EQ(Bits(z->fScaleY), Bits(c.f[2]));
  }
}

TEST_F(RecordsTest, CreateFlickPlacesSparklesInTheCornerWithEveryBoundReached) {
  // A fixed seed keeps the 5000 draws the same on every run, so the bounds below are reached
  // deterministically.
  platform::SeedRandom(1234);
  int min_x = 1000, max_x = -1000, min_y = 1000, max_y = -1000, min_step = 10, max_step = -10;
  for (int n = 0; n < 5000; ++n) {
    Ref<TFlick> f = TFlickClass.CreateFlick();
    ASSERT_EQ(f->clas, &TFlickClass.base);
    min_x = std::min(min_x, f->iPosX), max_x = std::max(max_x, f->iPosX);
    min_y = std::min(min_y, f->iPosY), max_y = std::max(max_y, f->iPosY);
    min_step = std::min(min_step, f->iCurrentAnimationStep);
    max_step = std::max(max_step, f->iCurrentAnimationStep);
    ASSERT_EQ(f->iRotation, 0);
    ASSERT_EQ(f->iFramesToGoForNextCurrentAnimationStep, 0);
    ASSERT_EQ(Bits(f->fAlpha), Bits(1.0f));
  }
  // RandomInt includes both ends: x spans 10 to 50, y spans 426 to 479 and the animation step
  // spans 1 to 4.
  EXPECT_EQ(min_x, 10);
  EXPECT_EQ(max_x, 50);
  EXPECT_EQ(min_y, 426);
  EXPECT_EQ(max_y, 479);
  EXPECT_EQ(min_step, 1);
  EXPECT_EQ(max_step, 4);
}

TEST_F(RecordsTest, TheSixSparklesTakeTheFirstEighteenDrawsAsXYStep) {
  kittycard::MainVariables v;
  // The variables are not started up here, so the list CreateFlicks fills has to be made by hand.
  v.lstFlicks = platform::NewObject<platform::TList>(platform::TListClass);
  platform::SeedRandom(77);
  kittycard::CreateFlicks(v);
  const std::vector<Ref<TFlick>> flicks = Records<TFlick>(v.lstFlicks, TFlickClass.base);
  ASSERT_EQ(flicks.size(), 6u);

  // Reseeding with the same 77 and drawing x, y and step per sparkle, in list order, must
  // reproduce all six records. This holds only if CreateFlicks makes no other draw in between.
  platform::SeedRandom(77);
  for (const Ref<TFlick>& f : flicks) {
    EXPECT_EQ(f->iPosX, platform::RandomInt(10, 50));
    EXPECT_EQ(f->iPosY, platform::RandomInt(426, 479));
    EXPECT_EQ(f->iCurrentAnimationStep, platform::RandomInt(1, 4));
  }
}

TEST_F(RecordsTest, RecordsNeverPassForEachOther) {
  Ref<Object> zidur = TZidurClass.CreateZidur(1, 2, 0, 0, 0, 0, 1, 1.0f, 1.0f, 1.0f);
  Ref<Object> flick = TFlickClass.CreateFlick();
  // A downcast to the wrong class gives Null; a downcast to the object's own class, or to
  // ObjectClass, gives back the same object.
  EXPECT_TRUE(platform::DowncastObject<TFlick>(zidur, TFlickClass.base).IsNull());
  EXPECT_TRUE(platform::DowncastObject<TZidur>(flick, TZidurClass.base).IsNull());
  EXPECT_EQ(platform::DowncastObject<TZidur>(zidur, TZidurClass.base).object(), zidur.object());
  EXPECT_EQ(platform::DowncastObject<TFlick>(flick, TFlickClass.base).object(), flick.object());
  EXPECT_EQ(platform::DowncastObject<Object>(zidur, platform::ObjectClass).object(), zidur.object());
  EXPECT_EQ(TZidurClass.base.super, &platform::ObjectClass);
  EXPECT_EQ(TFlickClass.base.super, &platform::ObjectClass);
}

// The type description must lead the runtime to the real fields and to the
// factory in the class record.
TEST_F(RecordsTest, TypeDescriptionsNameEveryMemberInOrderAtItsPlace) {
  struct Expected {
    const platform::ClassRecord* cls;
    std::vector<std::string_view> fields;
    std::string_view factory_tag;
  };
  // Each description lists the fields in declaration order, then New, Delete and the factory; that
  // makes three members past the fields, hence the + 3 below. The factory tag gives the parameter
  // tags, then the result type after the colon.
  const Expected expected[] = {
      {&TZidurClass.base,
       {"iPosX", "iPosY", "iColorR", "iColorG", "iColorB", "iRotation", "iSpeed", "fAlpha", "fScaleX", "fScaleY"},
       "(i,i,i,i,i,i,i,f,f,f):TZidur"},
      {&TFlickClass.base,
       {"iPosX", "iPosY", "iRotation", "iCurrentAnimationStep", "iFramesToGoForNextCurrentAnimationStep", "fAlpha"},
       "():TFlick"},
  };
  for (const Expected& e : expected) {
    const platform::TypeDescription& type = *e.cls->type;
    EXPECT_EQ(platform::FindType(type.name), e.cls);
    ASSERT_EQ(type.member_count, e.fields.size() + 3) << type.name;
    for (std::size_t k = 0; k < e.fields.size(); ++k) {
      const platform::TypeMember& m = type.members[k];
      EXPECT_EQ(m.kind, platform::MemberKind::Field);
      EXPECT_EQ(m.name, e.fields[k]);
      // A field's tag follows the first letter of its name: "f" for float fields, "i" for the
      // rest.
      EXPECT_EQ(std::string_view(m.tag), e.fields[k][0] == 'f' ? "f" : "i");
    }
    const platform::TypeMember& new_member = type.members[e.fields.size()];
    const platform::TypeMember& delete_member = type.members[e.fields.size() + 1];
    const platform::TypeMember& factory = type.members[e.fields.size() + 2];
    EXPECT_EQ(std::string_view(new_member.name), "New");
    EXPECT_EQ(std::string_view(new_member.tag), "()i");
    EXPECT_EQ(std::string_view(delete_member.name), "Delete");
    EXPECT_EQ(std::string_view(delete_member.tag), "()i");
    EXPECT_EQ(factory.kind, platform::MemberKind::Function);
    EXPECT_EQ(std::string_view(factory.tag), e.factory_tag);
    // A member's place is a byte offset into the class record. Reading a function pointer there
    // must give the same New and Delete that the record itself holds.
    const char* record = reinterpret_cast<const char*>(e.cls);
    EXPECT_EQ(*reinterpret_cast<int (*const*)(Object*)>(record + new_member.place), e.cls->New);
    EXPECT_EQ(*reinterpret_cast<int (*const*)(Object*)>(record + delete_member.place), e.cls->Delete);
    // The factory sits right after the embedded ClassRecord, inside the larger class record such
    // as TZidurClass.
    EXPECT_EQ(factory.place, sizeof(platform::ClassRecord));
  }

  // Writing through a field's place reaches that field.
  Ref<TZidur> z = platform::NewObject<TZidur>(TZidurClass.base);
  // For fields, place is a byte offset into the instance. members[6] is iSpeed and members[9] is
  // fScaleY; for TFlick, members[4] is iFramesToGoForNextCurrentAnimationStep.
  char* bytes = reinterpret_cast<char*>(z.get());
  *reinterpret_cast<std::int32_t*>(bytes + TZidurClass.base.type->members[6].place) = 5;
  *reinterpret_cast<float*>(bytes + TZidurClass.base.type->members[9].place) = 2.5f;
  EXPECT_EQ(z->iSpeed, 5);
  EXPECT_EQ(z->fScaleY, 2.5f);
  Ref<TFlick> f = platform::NewObject<TFlick>(TFlickClass.base);
  bytes = reinterpret_cast<char*>(f.get());
  *reinterpret_cast<std::int32_t*>(bytes + TFlickClass.base.type->members[4].place) = 7;
  EXPECT_EQ(f->iFramesToGoForNextCurrentAnimationStep, 7);
}

class GridTest : public RecordsTest {
 protected:
  // All four lists must exist before FillTileLayers fills them; nothing else in v_ is set.
  void SetUp() override {
    for (Ref<platform::TList>* list : Lists()) *list = platform::NewObject<platform::TList>(platform::TListClass);
    kittycard::FillTileLayers(v_);
  }
  // The order is right, left, down, up, which is the order the grid test walks them.
  std::array<Ref<platform::TList>*, 4> Lists() {
    return {&v_.lstTilesRight, &v_.lstTilesLeft, &v_.lstTilesDown, &v_.lstTilesUp};
  }
  kittycard::MainVariables v_;
};

TEST_F(GridTest, EachLayerGetsItsOwnElevenByTenGridInColumnOrder) {
  std::vector<Object*> seen;
  for (Ref<platform::TList>* list : Lists()) {
    const std::vector<Ref<TZidur>> tiles = Records<TZidur>(*list, TZidurClass.base);
    ASSERT_EQ(tiles.size(), 110u);
    struct Place {
      int index, x, y;
    };
    // For record k, the column is k / 10 and the row is k % 10, so x = -66 + 66 * column and y =
    // -56 + 56 * row. For k = 109 that gives column 10 and row 9, so (594, 448). The messages
    // count records from 1.
    for (const Place& p : {Place{0, -66, -56}, Place{9, -66, 448}, Place{10, 0, -56}, Place{109, 594, 448}}) {
      EXPECT_EQ(tiles[p.index]->iPosX, p.x) << "record " << p.index + 1;
      EXPECT_EQ(tiles[p.index]->iPosY, p.y) << "record " << p.index + 1;
    }
    for (std::size_t k = 0; k < tiles.size(); ++k) {
      const TZidur& t = *tiles[k];
      ASSERT_EQ(t.iPosX, -66 + 66 * static_cast<int>(k / 10));
      ASSERT_EQ(t.iPosY, -56 + 56 * static_cast<int>(k % 10));
      ASSERT_EQ(t.iSpeed, 1);
      ASSERT_EQ(t.iColorR | t.iColorG | t.iColorB | t.iRotation, 0);
      ASSERT_EQ(Bits(t.fAlpha) & Bits(t.fScaleX) & Bits(t.fScaleY), Bits(1.0f));
      seen.push_back(tiles[k].object());
    }
  }
  // After sorting, unique returns end only if no two adjacent pointers are equal, that is, only if
  // no record appears in two layers.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "a record is shared between layers";
}

TEST(TileMotionTest, TilesStandOnTheLastPositionForOneMoveThenWrapToTheOtherEnd) {
  struct Case {
    TileDirection direction;
    int start, after_one, after_two;
  };
  // With speed 1, a tile on the last position moves onto the edge value (660, -66, 504 or -56) and
  // stays there for one move. The next move sends it to the opposite edge: for Right, 659 becomes
  // 660, then -66.
  const Case cases[] = {
      {TileDirection::Right, 659, 660, -66},
      {TileDirection::Left, -65, -66, 660},
      {TileDirection::Down, 503, 504, -56},
      {TileDirection::Up, -55, -56, 504},
  };
  for (const Case& c : cases) {
    const bool horizontal = c.direction == TileDirection::Right || c.direction == TileDirection::Left;
    TZidur tile;
    // Speed 1 makes each MoveTile a single-pixel step, which the expected values assume.
    tile.iSpeed = 1;
    int& pos = horizontal ? tile.iPosX : tile.iPosY;
    pos = c.start;
    kittycard::MoveTile(tile, c.direction);
    EXPECT_EQ(pos, c.after_one);
    kittycard::MoveTile(tile, c.direction);
    EXPECT_EQ(pos, c.after_two);
    EXPECT_EQ(horizontal ? tile.iPosY : tile.iPosX, 0) << "moved across its direction";
  }
}

TEST_F(GridTest, EveryTileIsHomeAfterOneFullCycleAndNotBefore) {
  struct Layer {
    Ref<platform::TList>* list;
    TileDirection direction;
    int cycle;
    int low, high;
  };
  // A cycle is the number of positions in the inclusive range: 660 - (-66) + 1 = 727 across and
  // 504 - (-56) + 1 = 561 down.
  const Layer layers[] = {
      {&v_.lstTilesRight, TileDirection::Right, 727, -66, 660},
      {&v_.lstTilesLeft, TileDirection::Left, 727, -66, 660},
      {&v_.lstTilesDown, TileDirection::Down, 561, -56, 504},
      {&v_.lstTilesUp, TileDirection::Up, 561, -56, 504},
  };
  for (const Layer& layer : layers) {
    const std::vector<Ref<TZidur>> tiles = Records<TZidur>(*layer.list, TZidurClass.base);
    const bool horizontal = layer.direction == TileDirection::Right || layer.direction == TileDirection::Left;
    std::vector<std::pair<int, int>> home;
    home.reserve(tiles.size());
    for (const Ref<TZidur>& t : tiles) home.emplace_back(t->iPosX, t->iPosY);
    // One counter per position in the range, from low to high.
    std::vector<int> visits(layer.high - layer.low + 1, 0);
    for (int pass = 1; pass <= layer.cycle; ++pass) {
      for (const Ref<TZidur>& t : tiles) {
        kittycard::MoveTile(*t, layer.direction);
        const int pos = horizontal ? t->iPosX : t->iPosY;
        ASSERT_GE(pos, layer.low);
        ASSERT_LE(pos, layer.high);
        // Only the first tile's visits are counted; the position checks above cover every tile on
        // every move.
        if (t.object() == tiles[0].object()) ++visits[pos - layer.low];
      }
    }
    // After exactly one cycle of moves, every tile is back at the place it started.
    for (std::size_t k = 0; k < tiles.size(); ++k) {
      ASSERT_EQ(tiles[k]->iPosX, home[k].first) << "tile " << k;
      ASSERT_EQ(tiles[k]->iPosY, home[k].second) << "tile " << k;
    }
    // One tile passes every position of the range exactly once a cycle, so
    // no shorter cycle brings it home.
    EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](int n) { return n == 1; }));
  }
}

}  // namespace
