/*
 * Defines the runtime descriptions and factories of the two scene records. CreateZidur and
 * CreateFlick build an object through its class record, whose New zeroes every field, and then set
 * the fields. The member tables give the object model each field's name, type letter and offset,
 * the places of New and Delete inside ClassRecord, and each factory's place inside its own derived
 * record. Both class records are constant-initialised from ObjectSubclassRecord plus the factory
 * pointer. RegisterRecordTypes then hands their base records to the runtime; StartUp calls it
 * after InitPlatform and before any tile or sparkle is made.
 */
#include "demo/records.h"

#include <cstddef>
#include <iterator>

#include "platform/random.h"

namespace kittycard {

using platform::ClassRecord;
using platform::MemberKind;
using platform::Object;
using platform::Ref;
using platform::TypeDescription;
using platform::TypeMember;

namespace {

// Copies each argument into the field of the same name, with no range checks. FillTileLayers calls
// it as (x, y, 0, 0, 0, 0, 1, 1.0f, 1.0f, 1.0f), so only the position and a speed of 1 differ from
// the defaults.
Ref<TZidur> CreateZidur(std::int32_t iPosX, std::int32_t iPosY, std::int32_t iColorR, std::int32_t iColorG,
                        std::int32_t iColorB, std::int32_t iRotation, std::int32_t iSpeed, float fAlpha, float fScaleX,
                        float fScaleY) {
  // Made through the class record, so New has already zeroed every field before the assignments
  // below overwrite them.
  Ref<TZidur> zidur = platform::NewObject<TZidur>(TZidurClass.base);
  zidur->iPosX = iPosX;
  zidur->iPosY = iPosY;
  zidur->iColorR = iColorR;
  zidur->iColorG = iColorG;
  zidur->iColorB = iColorB;
  zidur->iRotation = iRotation;
  zidur->iSpeed = iSpeed;
  zidur->fAlpha = fAlpha;
  zidur->fScaleX = fScaleX;
  zidur->fScaleY = fScaleY;
  return zidur;
}

// A sparkle somewhere in the bottom-left corner, at a random first step.
Ref<TFlick> CreateFlick() {
  Ref<TFlick> flick = platform::NewObject<TFlick>(TFlickClass.base);
  // Columns 10 to 50, within the 640-pixel display.
  flick->iPosX = platform::RandomInt(10, 50);
  // Rows 426, the bonus cat's top in the scene, to 479, the display's last row.
  flick->iPosY = platform::RandomInt(426, 479);
  flick->iRotation = 0;
  // A random first step keeps the six sparkles out of phase. With the counter at 0, FlicksStep
  // first changes the step after 8 frames.
  flick->iCurrentAnimationStep = platform::RandomInt(1, 4);
  flick->iFramesToGoForNextCurrentAnimationStep = 0;
  flick->fAlpha = 1.0f;
  return flick;
}

// The records derive from Object, which has fields of its own, so they are
// not standard-layout; g++ lays out such single, non-virtual inheritance
// predictably and offsetof gives the true places.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

constexpr TypeMember kTZidurMembers[] = {
    {MemberKind::Field, "iPosX", "i", offsetof(TZidur, iPosX)},
    {MemberKind::Field, "iPosY", "i", offsetof(TZidur, iPosY)},
    {MemberKind::Field, "iColorR", "i", offsetof(TZidur, iColorR)},
    {MemberKind::Field, "iColorG", "i", offsetof(TZidur, iColorG)},
    {MemberKind::Field, "iColorB", "i", offsetof(TZidur, iColorB)},
    {MemberKind::Field, "iRotation", "i", offsetof(TZidur, iRotation)},
    {MemberKind::Field, "iSpeed", "i", offsetof(TZidur, iSpeed)},
    {MemberKind::Field, "fAlpha", "f", offsetof(TZidur, fAlpha)},
    {MemberKind::Field, "fScaleX", "f", offsetof(TZidur, fScaleX)},
    {MemberKind::Field, "fScaleY", "f", offsetof(TZidur, fScaleY)},
    {MemberKind::Method, "New", "()i", offsetof(ClassRecord, New)},
    {MemberKind::Method, "Delete", "()i", offsetof(ClassRecord, Delete)},
    {MemberKind::Function, "CreateZidur", "(i,i,i,i,i,i,i,f,f,f):TZidur", offsetof(TZidurClassRecord, CreateZidur)},
};

// Built the same way as the TZidur table: fields with a type letter and their offset in the
// object, New and Delete located in the base ClassRecord, and the factory located in
// TFlickClassRecord with its own signature string.
constexpr TypeMember kTFlickMembers[] = {
    {MemberKind::Field, "iPosX", "i", offsetof(TFlick, iPosX)},
    {MemberKind::Field, "iPosY", "i", offsetof(TFlick, iPosY)},
    {MemberKind::Field, "iRotation", "i", offsetof(TFlick, iRotation)},
    {MemberKind::Field, "iCurrentAnimationStep", "i", offsetof(TFlick, iCurrentAnimationStep)},
    {MemberKind::Field, "iFramesToGoForNextCurrentAnimationStep", "i",
     offsetof(TFlick, iFramesToGoForNextCurrentAnimationStep)},
    {MemberKind::Field, "fAlpha", "f", offsetof(TFlick, fAlpha)},
    {MemberKind::Method, "New", "()i", offsetof(ClassRecord, New)},
    {MemberKind::Method, "Delete", "()i", offsetof(ClassRecord, Delete)},
    {MemberKind::Function, "CreateFlick", "():TFlick", offsetof(TFlickClassRecord, CreateFlick)},
};

#pragma GCC diagnostic pop

// std::size keeps the member count in step with the table when an entry is added or removed.
constexpr TypeDescription kTZidurType{"TZidur", kTZidurMembers, std::size(kTZidurMembers)};
constexpr TypeDescription kTFlickType{"TFlick", kTFlickMembers, std::size(kTFlickMembers)};

}  // namespace

// constinit makes the record constant-initialised, so it is ready before any dynamic initialiser
// runs, including those of other files.
constinit const TZidurClassRecord TZidurClass{
    platform::ObjectSubclassRecord(&kTZidurType, sizeof(TZidur), TZidur::New, TZidur::Delete), CreateZidur};

constinit const TFlickClassRecord TFlickClass{
    platform::ObjectSubclassRecord(&kTFlickType, sizeof(TFlick), TFlick::New, TFlick::Delete), CreateFlick};

// Every field of both records starts at zero, so New, in constructing the
// members, zeroes them all.
int TZidur::New(Object* self) { return platform::NewInstance<TZidur>(self, TZidurClass.base); }

int TZidur::Delete(Object* self) { return platform::DeleteInstance<TZidur>(self); }

int TFlick::New(Object* self) { return platform::NewInstance<TFlick>(self, TFlickClass.base); }

int TFlick::Delete(Object* self) { return platform::DeleteInstance<TFlick>(self); }

// Only the base records are registered; the factories are reached directly through TZidurClass and
// TFlickClass.
void RegisterRecordTypes() {
  platform::RegisterType(&TFlickClass.base);
  platform::RegisterType(&TZidurClass.base);
}

}  // namespace kittycard
