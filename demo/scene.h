#pragma once

// The greeting card: Main's variables, its start-up, one frame, the loop and
// the end, and the text routine.

#include <cstdint>

#include "demo/records.h"
#include "platform/platform.h"

namespace kittycard {

// The caption font; the Null object until it loads (and for good if it does
// not: the captions then use the default font).
extern platform::Ref<platform::TImageFont> fntCaption;

// "", the static literal.
platform::Ref<platform::String> EmptyText();

// "wel50": the font name that makes DrawStyledText use the caption font.
extern const platform::StaticString kCaptionFontName;

// Main's variables, each with the value it has when the frame loop starts.
struct MainVariables {
  platform::Ref<platform::TImage> imgBackground;
  platform::Ref<platform::TImage> imgFrame;
  platform::Ref<platform::TImage> imgStar;
  platform::Ref<platform::TImage> imgTileRight;
  platform::Ref<platform::TImage> imgTileLeft;
  platform::Ref<platform::TImage> imgTileDown;
  platform::Ref<platform::TImage> imgTileUp;
  platform::Ref<platform::TImage> imgBonusCat;
  platform::Ref<platform::TImage> imgFlick1;
  platform::Ref<platform::TImage> imgFlick2;
  platform::Ref<platform::TImage> imgFlick3;
  platform::Ref<platform::TImage> imgFlick4;
  platform::Ref<platform::TImage> imgBubble;

  platform::Ref<platform::TTimer> tmrSpare;
  platform::Ref<platform::TTimer> tmrFrame;
  std::int32_t iSavedRed = 0;
  std::int32_t iSavedGreen = 0;
  std::int32_t iSavedBlue = 0;
  platform::Ref<platform::TList> lstTilesRight;
  platform::Ref<platform::TList> lstTilesLeft;
  platform::Ref<platform::TList> lstTilesDown;
  platform::Ref<platform::TList> lstTilesUp;
  platform::Ref<platform::TList> lstFlicks;

  // Layer schedule and fade-in.
  std::int32_t iLayerCount = 0;
  std::int32_t iFramesToNextLayer = 0;
  std::int32_t iAngle = 0;
  float fAlphaLayer0 = 0.0f;
  float fAlphaLayer1 = 0.0f;
  float fAlphaLayer2 = 0.0f;
  float fAlphaLayer3 = 0.0f;
  float fAlphaLayer4 = 0.0f;
  float fAlphaLayer5 = 0.0f;

  // The star's eyelid.
  std::uint8_t bStarBlinking = 0;
  std::int32_t iBlinkPos = 0;
  std::int32_t iBlinkStep = 0;

  // Captions.
  std::int32_t iCaptionFrame = 0;
  std::int32_t iCaptionIndex = 0;

  // Bonus mode and the hidden code.
  std::uint8_t bInBonusMode = 0;
  std::int32_t iSlideX = -65;
  platform::Ref<platform::String> sTypedKeys = EmptyText();
  std::uint8_t bCodeMatched = 0;
};

// Directions of the four tile layers, in drawing order.
enum class TileDirection { Right, Left, Down, Up };

// Start-up: registers the embedded files, starts the platform, opens the
// display at `iDepth` (0 a window), loads the pictures and builds the scene.
// A picture, the display or a timer that cannot be made ends it with a
// RuntimeError naming what failed (and why, when the platform says).
void StartUp(MainVariables& v, int iDepth);
// One frame, all but the wait for the tick and the flip.
void FrameStep(MainVariables& v);
// Plays frames until Space is hit (tested before every frame).
void RunFrameLoop(MainVariables& v);
// Stops both timers.
void StopTimers(MainVariables& v);
// The card: start-up, the loop, the end. Never returns.
[[noreturn]] void Main(int iDepth);

// Draws `sText` in the font named `sFontName` ("wel50" the caption font, any
// other name the default font), centred on the display when `iAlign` is 1,
// with a shadow one pixel right and down when `iShadow` is 1; puts the
// drawing colour back. Gives 0.
int DrawStyledText(const platform::Ref<platform::String>& sText, const platform::Ref<platform::String>& sFontName,
                   std::int32_t iRed, std::int32_t iGreen, std::int32_t iBlue, std::int32_t iShadow,
                   std::int32_t iShadowRed, std::int32_t iShadowGreen, std::int32_t iShadowBlue, std::int32_t iX,
                   std::int32_t iY, std::int32_t iAlign);

// Steps of the scene, each run by StartUp or FrameStep at its place.
void FillTileLayers(MainVariables& v);
void CreateFlicks(MainVariables& v);
// Moves a tile one step in the layer's direction and wraps it past the edge.
void MoveTile(TZidur& zidur, TileDirection direction);

// The caption shown for `iCaptionIndex` 1 to 3.
platform::Ref<platform::String> Caption(std::int32_t iCaptionIndex);

}  // namespace kittycard
