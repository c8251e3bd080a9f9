/*
 * Holds the caption font's name and DrawStyledText, which selects a font, works out x, draws an
 * optional shadow and then the text, and restores the colour it found.
 */
#include "demo/scene.h"

namespace kittycard {

using platform::Ref;
using platform::StaticString;
using platform::String;

const StaticString kCaptionFontName(u"wel50");

int DrawStyledText(const Ref<String>& sText, const Ref<String>& sFontName, std::int32_t iRed, std::int32_t iGreen,
                   std::int32_t iBlue, std::int32_t iShadow, std::int32_t iShadowRed, std::int32_t iShadowGreen,
                   std::int32_t iShadowBlue, std::int32_t iX, std::int32_t iY, std::int32_t iAlign) {
  // The empty name, and any name but "wel50", select the default font.
  const bool caption_font =
      String::Compare(sFontName, EmptyText()) != 0 && String::Compare(sFontName, kCaptionFontName) == 0;
  // A default-constructed Ref selects the default font; fntCaption itself may still be the Null
  // object.
  platform::SetImageFont(caption_font ? fntCaption : Ref<platform::TImageFont>());

  std::int32_t x = iX;
  if (iAlign == 1) {
    const std::int32_t w = platform::GraphicsWidth();
    const std::int32_t t = platform::TextWidth(sText);
    // Each half is truncated separately: a 640-pixel display and 301-pixel text give 320 − 150 =
    // 170.
    x = w / 2 - t / 2;
  }

  int savedRed = 0;
  int savedGreen = 0;
  int savedBlue = 0;
  // Saved before the shadow and text change the colour, so the caller's colour is restored on
  // return.
  platform::GetColor(savedRed, savedGreen, savedBlue);

  // Sums taken wide, so that extreme positions cannot overflow.
  if (iShadow == 1) {
    platform::SetColor(iShadowRed, iShadowGreen, iShadowBlue);
    platform::DrawText(sText, static_cast<float>(static_cast<std::int64_t>(x) + 1),
                       static_cast<float>(static_cast<std::int64_t>(iY) + 1));
  }
  platform::SetColor(iRed, iGreen, iBlue);
  platform::DrawText(sText, static_cast<float>(x), static_cast<float>(iY));

  platform::SetColor(savedRed, savedGreen, savedBlue);
  return 0;
}

}  // namespace kittycard
