/*
 * Puts the variables of a started scene into fixed states (reseeded sparkles, the full scene, a
 * forced match) and tears the scene down again.
 */
#include "tests/support/scene.h"

#include "platform/platform.h"

namespace support {

void RemakeSparkles(kittycard::MainVariables& v, std::int32_t seed) {
  platform::SeedRandom(seed);
  // A new list replaces the old one before CreateFlicks runs, so the sparkles come only from the
  // new seed.
  v.lstFlicks = platform::NewObject<platform::TList>(platform::TListClass);
  kittycard::CreateFlicks(v);
}

void SkipToFullScene(kittycard::MainVariables& v) {
  v.iLayerCount = 5;
  v.iFramesToNextLayer = 0;
  v.iAngle = 224;
  for (float* f :
       {&v.fAlphaLayer0, &v.fAlphaLayer1, &v.fAlphaLayer2, &v.fAlphaLayer3, &v.fAlphaLayer4, &v.fAlphaLayer5}) {
    *f = kFullFade;
  }
}

void ForceMatch(kittycard::MainVariables& v) {
  v.bInBonusMode = 1;
  v.bCodeMatched = 1;
  // All four tile images point at the same bonus cat image.
  v.imgTileUp = v.imgTileDown = v.imgTileLeft = v.imgTileRight = v.imgBonusCat;
}

void EndScene(std::unique_ptr<kittycard::MainVariables>& v) {
  if (v) {
    // In the order the card stops them; a test may have taken one away.
    for (const platform::Ref<platform::TTimer>* timer : {&v->tmrSpare, &v->tmrFrame}) {
      // A null timer is skipped, not stopped.
      if (!timer->IsNull()) platform::StopTimer(*timer);
    }
  }
  // The variables are dropped before the display is closed, and the caption font and selected font
  // are let go too.
  v.reset();
  kittycard::fntCaption = nullptr;
  platform::SetImageFont(nullptr);
  platform::CloseGraphics();
}

}  // namespace support
