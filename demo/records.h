#pragma once

// The scene's two record classes: a cat tile and a sparkle. Both are plain
// classes of the object model; their only behaviour is a factory, reached
// through the class record.

#include <cstdint>

#include "platform/object.h"

namespace kittycard {

// One cat tile of a scrolling layer.
class TZidur final : public platform::Object {
 public:
  std::int32_t iPosX = 0;  // centre, in screen pixels
  std::int32_t iPosY = 0;
  std::int32_t iColorR = 0;
  std::int32_t iColorG = 0;
  std::int32_t iColorB = 0;
  std::int32_t iRotation = 0;
  std::int32_t iSpeed = 0;  // pixels per frame
  float fAlpha = 0.0f;
  float fScaleX = 0.0f;
  float fScaleY = 0.0f;

  static int New(platform::Object* self);
  static int Delete(platform::Object* self);
};

// One sparkle beside the bonus cat.
class TFlick final : public platform::Object {
 public:
  std::int32_t iPosX = 0;  // top-left corner, in screen pixels
  std::int32_t iPosY = 0;
  std::int32_t iRotation = 0;
  std::int32_t iCurrentAnimationStep = 0;                   // 0 hidden, 1 to 4 the sparkle picture
  std::int32_t iFramesToGoForNextCurrentAnimationStep = 0;  // counts up to 8
  float fAlpha = 0.0f;

  static int New(platform::Object* self);
  static int Delete(platform::Object* self);
};

struct TZidurClassRecord {
  platform::ClassRecord base;
  platform::Ref<TZidur> (*CreateZidur)(std::int32_t iPosX, std::int32_t iPosY, std::int32_t iColorR,
                                       std::int32_t iColorG, std::int32_t iColorB, std::int32_t iRotation,
                                       std::int32_t iSpeed, float fAlpha, float fScaleX, float fScaleY);
};

struct TFlickClassRecord {
  platform::ClassRecord base;
  platform::Ref<TFlick> (*CreateFlick)();
};

extern const TZidurClassRecord TZidurClass;
extern const TFlickClassRecord TFlickClass;

// Makes both classes known to the runtime: TFlick, then TZidur.
void RegisterRecordTypes();

}  // namespace kittycard
