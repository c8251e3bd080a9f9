/*
 * Exercises the platform object model from the outside. Three test classes get class records;
 * TCat's record names AnimalClass as its super, and its New and Delete chain through TAnimal's.
 * The tests check creation by NewObject, downcasts along the super chain, reference counting
 * through Ref, the shared null object, the default operations and the name registry.
 * TAnimal::deletes counts deletions across tests, so the fixture resets it before each one.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

using namespace platform;

// Two unrelated classes and a class derived from the first, made the way the
// card makes its records: a class record per class, New running the super's New.
struct TAnimal : Object {
  int legs = 4;
  // Counts TAnimal::Delete calls. TCat::Delete also reaches it, so one freed cat adds exactly one.
  static inline int deletes = 0;
  static int New(Object* self);
  static int Delete(Object* self);
};
struct TCat : TAnimal {
  int lives = 9;
  static int New(Object* self);
  static int Delete(Object* self);
};
struct TRock : Object {
  static int New(Object* self);
  static int Delete(Object* self);
};

constexpr TypeDescription kAnimalType{"TAnimalForTest", nullptr, 0};
constexpr TypeDescription kCatType{"TCatForTest", nullptr, 0};
constexpr TypeDescription kRockType{"TRockForTest", nullptr, 0};

const ClassRecord AnimalClass = ObjectSubclassRecord(&kAnimalType, sizeof(TAnimal), TAnimal::New, TAnimal::Delete);
// Spelled out entry by entry so its first entry can name AnimalClass; the downcast cases treat a
// cat as an animal through it.
const ClassRecord CatClass{&AnimalClass, FreeObject,       &kCatType,       sizeof(TCat),        TCat::New,
                           TCat::Delete, Object::ToString, Object::Compare, Object::SendMessage, {}};
const ClassRecord RockClass = ObjectSubclassRecord(&kRockType, sizeof(TRock), TRock::New, TRock::Delete);

int TAnimal::New(Object* self) { return NewInstance<TAnimal>(self, AnimalClass); }
int TAnimal::Delete(Object* self) {
  ++deletes;
  return DeleteInstance<TAnimal>(self);
}
int TCat::New(Object* self) {
  // The super's New builds the TAnimal part first, then the TCat part is built over it. clas is
  // set last, so it ends as CatClass whatever the super's New stored.
  TAnimal::New(self);
  ConstructInPlace<TCat>(self);
  self->clas = &CatClass;
  return 0;
}
int TCat::Delete(Object* self) {
  // Undoes New in reverse: the TCat part goes first, and clas steps back to AnimalClass so
  // TAnimal::Delete sees an animal.
  DestroyInPlace<TCat>(self);
  self->clas = &AnimalClass;
  return TAnimal::Delete(self);
}
int TRock::New(Object* self) { return NewInstance<TRock>(self, RockClass); }
int TRock::Delete(Object* self) { return DeleteInstance<TRock>(self); }

class ObjectTest : public ::testing::Test {
 protected:
  // deletes is static and shared by every test, so each test counts from zero.
  void SetUp() override { TAnimal::deletes = 0; }
};

TEST_F(ObjectTest, NewObjectMakesAnUncountedInstanceOfTheClassWithItsMembersSet) {
  // A raw object from NewObject has refs 0; adopting it with FromObject takes the first reference,
  // as the last check shows.
  Object* raw = NewObject(&CatClass);
  EXPECT_EQ(raw->clas, &CatClass);
  EXPECT_EQ(raw->refs, 0);
  EXPECT_EQ(static_cast<TCat*>(raw)->legs, 4);
  EXPECT_EQ(static_cast<TCat*>(raw)->lives, 9);
  Ref<TCat> cat = Ref<TCat>::FromObject(raw);
  EXPECT_EQ(raw->refs, 1);
}

TEST_F(ObjectTest, DowncastGivesTheObjectOnlyForItsClassAndItsSuperClasses) {
  Ref<Object> cat = NewObject<TCat>(CatClass);
  Ref<Object> animal = NewObject<TAnimal>(AnimalClass);
  Ref<Object> rock = NewObject<TRock>(RockClass);
  Ref<Object> null;

  struct Case {
    const char* what;
    const Ref<Object>& object;
    const ClassRecord& cls;
    bool same;
  };
  // Expected results follow the super chain: a cat reaches all three of its records, an animal
  // does not reach its subclass, a rock shares nothing with animal, and null matches no class, not
  // even ObjectClass.
  const Case cases[] = {
      {"cat as cat", cat, CatClass, true},          {"cat as animal", cat, AnimalClass, true},
      {"cat as object", cat, ObjectClass, true},    {"animal as cat", animal, CatClass, false},
      {"rock as animal", rock, AnimalClass, false}, {"cat as rock", cat, RockClass, false},
      {"null as animal", null, AnimalClass, false}, {"null as object", null, ObjectClass, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* got = DowncastObject(c.object.object(), &c.cls);
    if (c.same) {
      EXPECT_EQ(got, c.object.object());
    } else {
      // A failed downcast gives the shared null object, not nullptr.
      EXPECT_EQ(got, NullObject());
    }
  }
  EXPECT_EQ(DowncastObject(nullptr, &ObjectClass), NullObject());
}

TEST_F(ObjectTest, AnObjectIsFreedOnceWhenItsLastReferenceGoes) {
  {
    Ref<TCat> a = NewObject<TCat>(CatClass);
    Ref<TAnimal> b = a;
    Ref<Object> c = b;
    // Three Refs of different static types share one count: 3 here, 1 once two are cleared, and no
    // delete until c leaves the scope.
    EXPECT_EQ(a.object()->refs, 3);
    a = nullptr;
    b = nullptr;
    EXPECT_EQ(TAnimal::deletes, 0);
    EXPECT_EQ(c.object()->refs, 1);
  }
  EXPECT_EQ(TAnimal::deletes, 1);
}

// A Delete that briefly takes a reference to the dying object must not free it twice.
struct TLoud : Object {
  static inline int deletes = 0;
  static int Delete(Object* self) {
    ++deletes;
    { Ref<Object> self_ref(self); }
    return DeleteInstance<TLoud>(self);
  }
};
constexpr TypeDescription kLoudType{"TLoudForTest", nullptr, 0};
// Declared ahead because LoudClass needs the function and the function needs LoudClass.
int LoudNew(Object* self);
const ClassRecord LoudClass = ObjectSubclassRecord(&kLoudType, sizeof(TLoud), LoudNew, TLoud::Delete);
int LoudNew(Object* self) { return NewInstance<TLoud>(self, LoudClass); }

TEST_F(ObjectTest, AReferenceTakenDuringDeleteDoesNotFreeTwice) {
  { Ref<Object> loud = NewObject<Object>(LoudClass); }
  EXPECT_EQ(TLoud::deletes, 1);
}

TEST_F(ObjectTest, TheNullObjectIsSharedAndNeverCounted) {
  Object* null = NullObject();
  EXPECT_EQ(null->clas, &ObjectClass);
  // The null object's count is negative and must come out unchanged after null Refs come and go.
  const std::int32_t refs = null->refs;
  EXPECT_LT(refs, 0);
  {
    Ref<TCat> a;
    Ref<TCat> b = nullptr;
    Ref<TCat> c(static_cast<TCat*>(nullptr));
    EXPECT_EQ(a.object(), null);
    EXPECT_EQ(b.object(), null);
    EXPECT_EQ(c.object(), null);
    EXPECT_TRUE(IsNull(a.object()));
    // get() gives nullptr for a null Ref, while object() gives the shared null object.
    EXPECT_EQ(a.get(), nullptr);
  }
  EXPECT_EQ(null->refs, refs);
}

TEST_F(ObjectTest, ReachingThroughTheNullObjectRaisesARuntimeError) {
  Ref<TCat> none;
  try {
    (void)none->lives;
    FAIL() << "no error raised";
  } catch (const RuntimeError& e) {
    EXPECT_STREQ(e.what(), "Attempt to access field or method of Null object");
  }
}

TEST_F(ObjectTest, ObjectOperationsHaveTheirDefaults) {
  Ref<Object> a = NewObject<TAnimal>(AnimalClass);
  Ref<Object> b = NewObject<TAnimal>(AnimalClass);
  EXPECT_EQ(Object::SendMessage(a.object(), b.object(), nullptr), NullObject());
  EXPECT_EQ(Object::Compare(a.object(), a.object()), 0);
  // Distinct objects compare nonzero and antisymmetrically; which one sorts first is left open.
  EXPECT_EQ(Object::Compare(a.object(), b.object()), -Object::Compare(b.object(), a.object()));
  EXPECT_NE(Object::Compare(a.object(), b.object()), 0);
  StartTextModule();  // which makes the text
  // The default ToString gives the type name from the class's TypeDescription.
  EXPECT_EQ(Object::ToString(a.object())->ToUtf8(), "TAnimalForTest");
}

TEST_F(ObjectTest, RegisterTypeKnowsEachClassOnceByName) {
  StartObjectModule();
  StartTextModule();
  StartListModule();
  EXPECT_EQ(FindType("TRockForTest"), nullptr);
  // RegisterType returns 1 for a new class and 0 for a repeat; the lookups after it are
  // case-sensitive.
  EXPECT_EQ(RegisterType(&RockClass), 1);
  EXPECT_EQ(RegisterType(&RockClass), 0);
  EXPECT_EQ(FindType("TRockForTest"), &RockClass);
  EXPECT_EQ(FindType("trockfortest"), nullptr);
  EXPECT_EQ(FindType("Object"), &ObjectClass);
  EXPECT_EQ(FindType("String"), &StringClass);
  EXPECT_EQ(FindType("TList"), &TListClass);
}

}  // namespace
