#include "tests/support/scene.h"

#include "platform/platform.h"

namespace support {

void RemakeSparkles(kittycard::MainVariables& v, std::int32_t seed) {
  platform::SeedRandom(seed);
  v.lstFlicks = platform::NewObject<platform::TList>(platform::TListClass);
  kittycard::CreateFlicks(v);
}

void ForceMatch(kittycard::MainVariables& v) {
  v.bInBonusMode = 1;
  v.bCodeMatched = 1;
  v.imgTileUp = v.imgTileDown = v.imgTileLeft = v.imgTileRight = v.imgBonusCat;
}

void EndScene(std::unique_ptr<kittycard::MainVariables>& v) {
  if (v) {
    // In the order the card stops them; a test may have taken one away.
    for (const platform::Ref<platform::TTimer>* timer : {&v->tmrSpare, &v->tmrFrame}) {
      if (!timer->IsNull()) platform::StopTimer(*timer);
    }
  }
  v.reset();
  kittycard::fntCaption = nullptr;
  platform::SetImageFont(nullptr);
  platform::CloseGraphics();
}

}  // namespace support
