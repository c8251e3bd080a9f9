/*
 * Builds and plays the greeting card. StartUp registers the embedded files, starts the platform,
 * opens the display, loads the pictures, makes the timers and lists, and fills the tile layers and
 * sparkles. Each call to FrameStep clears the screen and advances the layer schedule, which adds a
 * layer every 25 frames up to 5. It also advances the shared rotation angle. It then draws the
 * fading background, each tile layer shown so far, and finally layer 5: frame, star and eyelid,
 * bonus cat, sparkles, hidden code, bubble and captions. All state lives in one MainVariables
 * passed by reference. RunFrameLoop paces frames on the 50 Hz timer until Space is hit.
 */
#include "demo/scene.h"

#include <string>
#include <string_view>

#include "embedded_assets.h"

namespace kittycard {

using platform::Ref;
using platform::RuntimeError;
using platform::StaticString;
using platform::String;
using platform::TImage;
using platform::TList;

// Global because DrawStyledText in text.cpp reads it.
Ref<platform::TImageFont> fntCaption;

namespace {

// One file compiled into the program: the name it is registered under and
// the URL that opens it, both pointing into `text`.
struct EmbeddedFile {
  // Example: "./fonts/WELTRON2.TTF" gives the url "incbin::./fonts/WELTRON2.TTF" and the name from
  // index 8, the length of "incbin::". text is declared before name and url, so it is built before
  // they are made from views of it.
  explicit EmbeddedFile(std::u16string_view registered_name)
      : text(std::u16string(u"incbin::").append(registered_name)),
        name(std::u16string_view(text).substr(8)),
        url(text) {}
  const std::u16string text;
  const StaticString name;
  const StaticString url;
};

// Each name matches the asset table's form: "./" and the path from the project root.
const EmbeddedFile kFontFile(u"./fonts/WELTRON2.TTF");
const EmbeddedFile kBackgroundFile(u"./pictures/pink-purple-circle.png");
const EmbeddedFile kFrameFile(u"./pictures/purple_frame1.png");
const EmbeddedFile kStarFile(u"./pictures/big_yellow_star_left.png");
const EmbeddedFile kWholeStarFile(u"./pictures/big_yellow_star.png");  // registered, never loaded
const EmbeddedFile kTileRightFile(u"./pictures/catess2-transparency.png");
const EmbeddedFile kTileLeftFile(u"./pictures/catess3-transparency.png");
const EmbeddedFile kTileDownFile(u"./pictures/catess4-transparency.png");
const EmbeddedFile kTileUpFile(u"./pictures/catess5-transparency.png");
const EmbeddedFile kBonusCatFile(u"./pictures/catgold.png");
const EmbeddedFile kFlick1File(u"./pictures/flick1.png");
const EmbeddedFile kFlick2File(u"./pictures/flick2.png");
const EmbeddedFile kFlick3File(u"./pictures/flick3.png");
const EmbeddedFile kFlick4File(u"./pictures/flick4.png");
const EmbeddedFile kBubbleFile(u"./pictures/i_have_got_the_midas_touch.png");

// In the order they are registered.
const EmbeddedFile* const kEmbeddedFiles[] = {
    &kFontFile,      &kBackgroundFile, &kFrameFile,    &kStarFile,   &kWholeStarFile,
    &kTileRightFile, &kTileLeftFile,   &kTileDownFile, &kTileUpFile, &kBonusCatFile,
    &kFlick1File,    &kFlick2File,     &kFlick3File,   &kFlick4File, &kBubbleFile,
};

// Both EmptyText and the default of MainVariables::sTypedKeys give this literal.
const StaticString kEmpty(u"");
const StaticString kCaption1(u"Tout c'ki faut \u00e0 un minou...");
const StaticString kCaption2(u"...c'est des croquettes...");
const StaticString kCaption3(u"...et des bisous !");

const StaticString kCode(u"HAPPYKITTEN");

// The letter keys polled for the code, in polling order: the code's distinct
// letters in the order of their first occurrence.
struct PolledLetter {
  int iKey;  // the letter key's code: its upper-case ASCII code
  StaticString sLetter;
};
// Each frame, every listed key is tested once and its letter appended at most once, in list order.
// So letters hit within the same frame enter in this order, not typed order, and the doubled P and
// T of the code need separate frames.
const PolledLetter kPollingList[] = {
    {'H', StaticString(u"H")}, {'A', StaticString(u"A")}, {'P', StaticString(u"P")},
    {'Y', StaticString(u"Y")}, {'K', StaticString(u"K")}, {'I', StaticString(u"I")},
    {'T', StaticString(u"T")}, {'E', StaticString(u"E")}, {'N', StaticString(u"N")},
};

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kRefreshRate = 60;

// Grid of every tile layer: 11 columns 66 apart, 10 rows 56 apart.
constexpr int kGridLeft = -66;
// x runs -66, 0, …, 594 and y runs -56, …, 448, giving 110 tiles per layer, with the first column
// and row off screen.
constexpr int kGridRight = 594;
constexpr int kGridTop = -56;
constexpr int kGridBottom = 448;
constexpr int kColumnStep = 66;
constexpr int kRowStep = 56;
// A tile wraps once it passes these (strictly).
constexpr int kWrapLeft = -66;
// With speed 1, a tile at 660 moves to 661 and is set to -66; a tile at -66 moving left goes to
// -67 and is set to 660. Vertical wrapping works the same way between -56 and 504.
constexpr int kWrapRight = 660;
constexpr int kWrapTop = -56;
constexpr int kWrapBottom = 504;

// The number of sparkles CreateFlicks adds.
constexpr int kFlickCount = 6;

// The eyelid over the star's eyes, in the star's own yellow.
constexpr int kEyelidRed = 255;
constexpr int kEyelidGreen = 204;
constexpr int kEyelidBlue = 0;
constexpr float kEyelidX = 530.0f;
constexpr int kEyelidTop = 364;
constexpr float kEyelidWidth = 61.0f;
constexpr int kBlinkStep = 8;
// The eyelid's lower edge runs 372, 380, … 428, then back 420, … 356. At 356 the blink ends, and
// that frame still moves it to 348 and draws it.
constexpr int kBlinkTurn = 421;
constexpr int kBlinkEnd = 363;

constexpr float kBonusCatY = 426.0f;
// A sparkle picture lasts 8 frames; the four pictures and the hidden step make a 40-frame cycle.
constexpr int kFramesPerFlickStep = 8;

std::string Utf8(const Ref<String>& text) { return text->ToUtf8(); }

// Pictures are part of the program; one that does not decode is a broken
// build, so start-up ends there, saying which and why.
Ref<TImage> LoadPicture(const StaticString& url) {
  // Filled by LoadImage with the reason when the picture fails.
  std::string why;
  Ref<TImage> image = platform::LoadImage(url, 0, &why);
  if (image.IsNull()) throw RuntimeError("cannot load the picture \"" + Utf8(url) + "\": " + why);
  return image;
}

Ref<platform::TTimer> MakeTimer(float hz) {
  Ref<platform::TTimer> timer = platform::CreateTimer(hz);
  if (timer.IsNull()) {
    // Example: 25.0f gives "cannot create a periodic timer of 25 Hz".
    throw RuntimeError("cannot create a periodic timer of " + std::to_string(static_cast<int>(hz)) + " Hz");
  }
  return timer;
}

// A layer's opacity grows by 0.01 a drawn frame, in single precision, until it
// reaches 1.
void FadeStep(float& fAlpha) {
  // Tested before adding, so the value can end slightly above 1, such as 0.995 becoming 1.005.
  if (fAlpha < 1.0f) fAlpha = fAlpha + 0.01f;
}

// The count rises on frames 25, 50, … 125. FrameStep draws a new layer on the same frame its count
// is reached, and counting stops at 5.
void AdvanceLayerSchedule(MainVariables& v) {
  if (v.iLayerCount < 5) {
    ++v.iFramesToNextLayer;
    if (v.iFramesToNextLayer == 25) {
      ++v.iLayerCount;
      v.iFramesToNextLayer = 0;
    }
  }
}

// Runs 1 to 360, then 0, so both 0 and 360 are drawn: 361 angles per turn, shared by every tile.
void AdvanceAngle(MainVariables& v) {
  ++v.iAngle;
  if (v.iAngle > 360) v.iAngle = 0;
}

// Drawn at the layer-5 alpha that FrameStep has set.
void FrameAndStarStep(const MainVariables& v) {
  platform::DrawImage(v.imgFrame, 0.0f, 0.0f, 0);
  platform::DrawImage(v.imgStar, 0.0f, 0.0f, 0);
}

// The eyelid is drawn after the star so it covers it. The colour put back is the one saved at
// start-up, not whatever colour is current.
void BlinkStep(MainVariables& v) {
  if (v.bStarBlinking == 0 && platform::RandomInt(400, 1) > 395) {
    v.bStarBlinking = 1;
    v.iBlinkPos = kEyelidTop;
    v.iBlinkStep = kBlinkStep;
  }
  if (v.bStarBlinking == 1) {
    if (v.iBlinkPos >= kBlinkTurn) {
      v.iBlinkStep = -kBlinkStep;
    } else if (v.iBlinkPos <= kBlinkEnd) {
      v.bStarBlinking = 0;  // this frame still draws
    }
    v.iBlinkPos += v.iBlinkStep;
    platform::SetColor(kEyelidRed, kEyelidGreen, kEyelidBlue);
    platform::DrawRect(kEyelidX, static_cast<float>(kEyelidTop), kEyelidWidth,
                       static_cast<float>(v.iBlinkPos - kEyelidTop));
    platform::SetColor(v.iSavedRed, v.iSavedGreen, v.iSavedBlue);
  }
}

// Nothing in this file clears bInBonusMode, so once started the bonus mode runs for the rest of
// the program.
void BonusEventStep(MainVariables& v) {
  if (v.bInBonusMode == 0 && platform::RandomInt(1000, 1) > 999) {
    // Keys hit before the event must not count toward the code.
    platform::FlushKeyboard();
    v.bInBonusMode = 1;
  }
}

// iSlideX starts at -65 and gains 1 a frame, so the cat slides in over 65 frames and then stays at
// 0.
void BonusCatStep(MainVariables& v) {
  if (v.iSlideX < 0) ++v.iSlideX;
  // Drawn by its top-left corner here; the tile layers need it centred.
  platform::SetImageHandle(v.imgBonusCat, 0.0f, 0.0f);
  platform::DrawImage(v.imgBonusCat, static_cast<float>(v.iSlideX), kBonusCatY, 0);
  // Recentred every frame, because once the code matches, the tile layers draw this same picture
  // and turn it about its centre.
  platform::CentreImageHandle(v.imgBonusCat);
}

void FlicksStep(MainVariables& v) {
  // Maps steps 1 to 4 to their pictures; step 0 draws nothing.
  const Ref<TImage>* pictures[] = {&v.imgFlick1, &v.imgFlick2, &v.imgFlick3, &v.imgFlick4};
  Ref<platform::TListEnum> flicks = v.lstFlicks->ObjectEnumerator();
  while (flicks->HasNext()) {
    Ref<TFlick> flick = platform::DowncastObject<TFlick>(flicks->NextObject(), TFlickClass.base);
    // List entries that are not TFlick are skipped.
    if (flick.IsNull()) continue;
    ++flick->iFramesToGoForNextCurrentAnimationStep;
    if (flick->iFramesToGoForNextCurrentAnimationStep == kFramesPerFlickStep) {
      ++flick->iCurrentAnimationStep;
      if (flick->iCurrentAnimationStep > 4) flick->iCurrentAnimationStep = 0;
      flick->iFramesToGoForNextCurrentAnimationStep = 0;
    }
    const int step = flick->iCurrentAnimationStep;
    if (step >= 1 && step <= 4) {
      platform::DrawImage(*pictures[step - 1], static_cast<float>(flick->iPosX), static_cast<float>(flick->iPosY), 0);
    }
  }
}

// Only a full match clears sTypedKeys, and the whole string is compared, so a letter typed out of
// place stays in it. A match turns all four tile layers into the bonus cat and keeps the bubble
// showing.
void CodeStep(MainVariables& v) {
  for (const PolledLetter& letter : kPollingList) {
    if (platform::KeyHitCount(letter.iKey) != 0) v.sTypedKeys = platform::ConcatStrings(v.sTypedKeys, letter.sLetter);
  }
  if (String::Compare(v.sTypedKeys, kCode) == 0) {
    v.sTypedKeys = kEmpty;
    v.imgTileUp = v.imgBonusCat;
    v.imgTileDown = v.imgBonusCat;
    v.imgTileLeft = v.imgBonusCat;
    v.imgTileRight = v.imgBonusCat;
    v.bCodeMatched = 1;
  }
}

// bCodeMatched is set only by CodeStep, so the bubble appears only after a match in bonus mode.
void BubbleStep(const MainVariables& v) {
  if (v.bCodeMatched == 1) platform::DrawImage(v.imgBubble, 0.0f, 0.0f, 0);
}

// Frames 1–100 show caption 1, 101–200 caption 2 and 201–300 caption 3. Frame 301 resets to 0 and
// draws nothing, so the cycle is 301 frames. The caption is white, unshadowed, centred and drawn
// at y 5 in the caption font.
void CaptionStep(MainVariables& v) {
  ++v.iCaptionFrame;
  if (v.iCaptionFrame == 1) {
    v.iCaptionIndex = 1;
  } else if (v.iCaptionFrame == 101) {
    v.iCaptionIndex = 2;
  } else if (v.iCaptionFrame == 201) {
    v.iCaptionIndex = 3;
  } else if (v.iCaptionFrame == 301) {
    v.iCaptionFrame = 0;
    v.iCaptionIndex = 0;
  }
  if (v.iCaptionIndex >= 1 && v.iCaptionIndex <= 3) {
    DrawStyledText(Caption(v.iCaptionIndex), kCaptionFontName, 255, 255, 255, 0, 0, 0, 0, 0, 5, 1);
  }
}

// Layers 1 to 4: which variables each one draws from, and where it moves.
struct TileLayer {
  // Pointers to members let one loop in FrameStep drive all four layers; n is the iLayerCount a
  // layer needs before it is drawn.
  int n;
  float MainVariables::*fAlpha;
  Ref<TList> MainVariables::*lstTiles;
  Ref<TImage> MainVariables::*imgTile;
  TileDirection direction;
};
// The table's order is the drawing order, so later layers cover earlier ones.
constexpr TileLayer kTileLayers[] = {
    {1, &MainVariables::fAlphaLayer1, &MainVariables::lstTilesRight, &MainVariables::imgTileRight,
     TileDirection::Right},
    {2, &MainVariables::fAlphaLayer2, &MainVariables::lstTilesLeft, &MainVariables::imgTileLeft, TileDirection::Left},
    {3, &MainVariables::fAlphaLayer3, &MainVariables::lstTilesDown, &MainVariables::imgTileDown, TileDirection::Down},
    {4, &MainVariables::fAlphaLayer4, &MainVariables::lstTilesUp, &MainVariables::imgTileUp, TileDirection::Up},
};

// The order sets the stacking: frame and star, the eyelid over them, the bonus cat and sparkles,
// the bubble, and the caption on top. Keys are read only in bonus mode.
void Layer5Steps(MainVariables& v) {
  FrameAndStarStep(v);
  BlinkStep(v);
  BonusEventStep(v);
  if (v.bInBonusMode == 1) {
    BonusCatStep(v);
    FlicksStep(v);
    CodeStep(v);
  }
  BubbleStep(v);
  CaptionStep(v);
}

}  // namespace

Ref<String> EmptyText() { return kEmpty; }

// Any index outside 1 to 3 gives the empty literal.
Ref<String> Caption(std::int32_t iCaptionIndex) {
  switch (iCaptionIndex) {
    case 1: return kCaption1;
    case 2: return kCaption2;
    case 3: return kCaption3;
    default: return kEmpty;
  }
}

namespace {

// The asset table holds narrow names, so each name is converted to UTF-8 before lookup; the size
// is passed on as an int.
void RegisterEmbeddedFiles() {
  for (const EmbeddedFile* file : kEmbeddedFiles) {
    // A file missing from the build stays unregistered; loading it then says so.
    const EmbeddedAsset* asset = FindEmbeddedAsset(Utf8(file->name));
    if (asset == nullptr) continue;
    platform::RegisterEmbeddedFile(file->name, asset->data, static_cast<int>(asset->size));
  }
}

// Pictures load in this order, and the first one that fails ends start-up. The whole-star file is
// never loaded. The four tile pictures and the bonus cat are centred so the tile layers can turn
// them about their middle.
void LoadFontAndPictures(MainVariables& v) {
  // A font that does not load leaves the Null object: captions then use the
  // default font.
  fntCaption = platform::LoadImageFont(kFontFile.url, 50, platform::SMOOTHFONT);
  v.imgBackground = LoadPicture(kBackgroundFile.url);
  v.imgFrame = LoadPicture(kFrameFile.url);
  v.imgStar = LoadPicture(kStarFile.url);
  v.imgTileUp = LoadPicture(kTileUpFile.url);
  v.imgTileDown = LoadPicture(kTileDownFile.url);
  v.imgTileLeft = LoadPicture(kTileLeftFile.url);
  v.imgTileRight = LoadPicture(kTileRightFile.url);
  v.imgBonusCat = LoadPicture(kBonusCatFile.url);
  v.imgFlick1 = LoadPicture(kFlick1File.url);
  v.imgFlick2 = LoadPicture(kFlick2File.url);
  v.imgFlick3 = LoadPicture(kFlick3File.url);
  v.imgFlick4 = LoadPicture(kFlick4File.url);
  v.imgBubble = LoadPicture(kBubbleFile.url);
  platform::CentreImageHandle(v.imgTileUp);
  platform::CentreImageHandle(v.imgTileDown);
  platform::CentreImageHandle(v.imgTileLeft);
  platform::CentreImageHandle(v.imgTileRight);
  platform::CentreImageHandle(v.imgBonusCat);
}

}  // namespace

// Each list gets its own 110 tiles at speed 1. Of their fields, the code here reads only the
// position and speed.
void FillTileLayers(MainVariables& v) {
  for (const Ref<TList>* list : {&v.lstTilesRight, &v.lstTilesLeft, &v.lstTilesDown, &v.lstTilesUp}) {
    for (int x = kGridLeft; x <= kGridRight; x += kColumnStep) {
      for (int y = kGridTop; y <= kGridBottom; y += kRowStep) {
        (*list)->AddLast(TZidurClass.CreateZidur(x, y, 0, 0, 0, 0, 1, 1.0f, 1.0f, 1.0f));
      }
    }
  }
}

void CreateFlicks(MainVariables& v) {
  for (int i = 0; i < kFlickCount; ++i) v.lstFlicks->AddLast(TFlickClass.CreateFlick());
}

// Moves by the tile's own iSpeed, then wraps against the kWrap limits; a tile exactly on a limit
// does not wrap.
void MoveTile(TZidur& zidur, TileDirection direction) {
  switch (direction) {
    case TileDirection::Right:
      zidur.iPosX += zidur.iSpeed;
      if (zidur.iPosX > kWrapRight) zidur.iPosX = kWrapLeft;
      break;
    case TileDirection::Left:
      zidur.iPosX -= zidur.iSpeed;
      if (zidur.iPosX < kWrapLeft) zidur.iPosX = kWrapRight;
      break;
    case TileDirection::Down:
      zidur.iPosY += zidur.iSpeed;
      if (zidur.iPosY > kWrapBottom) zidur.iPosY = kWrapTop;
      break;
    case TileDirection::Up:
      zidur.iPosY -= zidur.iSpeed;
      if (zidur.iPosY < kWrapTop) zidur.iPosY = kWrapBottom;
      break;
  }
}

namespace {

// Each tile is drawn before it moves, so the first frame shows the grid positions. Every tile of a
// pass shares iAngle.
void TileLayerPass(const Ref<TList>& lstTiles, const Ref<TImage>& imgTile, std::int32_t iAngle,
                   TileDirection direction) {
  Ref<platform::TListEnum> tiles = lstTiles->ObjectEnumerator();
  while (tiles->HasNext()) {
    Ref<TZidur> zidur = platform::DowncastObject<TZidur>(tiles->NextObject(), TZidurClass.base);
    if (zidur.IsNull()) continue;
    // Turned about its own centre; everything drawn after it stays upright.
    platform::SetRotation(static_cast<float>(iAngle));
    platform::DrawImage(imgTile, static_cast<float>(zidur->iPosX), static_cast<float>(zidur->iPosY), 0);
    platform::SetRotation(0.0f);
    MoveTile(*zidur, direction);
  }
}

}  // namespace

// The colour is saved only after the display opens, and BlinkStep later restores it. Seeding comes
// before CreateFlicks because CreateFlick draws random positions and steps.
void StartUp(MainVariables& v, int iDepth) {
  RegisterEmbeddedFiles();
  platform::InitPlatform();
  RegisterRecordTypes();
  std::string why;
  if (platform::OpenGraphics(kScreenWidth, kScreenHeight, iDepth, kRefreshRate, 0, &why).IsNull()) {
    throw RuntimeError("cannot open the " + std::to_string(kScreenWidth) + " x " + std::to_string(kScreenHeight) +
                       (iDepth == 0 ? std::string(" window") : " display at depth " + std::to_string(iDepth)) + ": " +
                       why);
  }
  platform::HideMousePointer();
  platform::SetBlend(platform::ALPHABLEND);
  LoadFontAndPictures(v);
  v.tmrSpare = MakeTimer(25.0f);
  // The timer that RunFrameLoop waits on, pacing frames at 50 a second.
  v.tmrFrame = MakeTimer(50.0f);
  v.lstTilesRight = platform::NewObject<TList>(platform::TListClass);
  v.lstTilesLeft = platform::NewObject<TList>(platform::TListClass);
  v.lstTilesDown = platform::NewObject<TList>(platform::TListClass);
  v.lstTilesUp = platform::NewObject<TList>(platform::TListClass);
  v.lstFlicks = platform::NewObject<TList>(platform::TListClass);
  platform::GetColor(v.iSavedRed, v.iSavedGreen, v.iSavedBlue);
  platform::SeedRandom(platform::Milliseconds());
  FillTileLayers(v);
  CreateFlicks(v);
}

// Alpha goes back to 1 after each layer so that no layer's fade carries into the next draw.
void FrameStep(MainVariables& v) {
  platform::Cls();
  AdvanceLayerSchedule(v);
  AdvanceAngle(v);

  FadeStep(v.fAlphaLayer0);
  platform::SetAlpha(v.fAlphaLayer0);
  platform::DrawImage(v.imgBackground, 0.0f, 0.0f, 0);
  platform::SetAlpha(1.0f);

  for (const TileLayer& layer : kTileLayers) {
    // Layers appear in table order, so the first one not yet reached ends the loop.
    if (v.iLayerCount < layer.n) break;
    float& fAlpha = v.*layer.fAlpha;
    FadeStep(fAlpha);
    platform::SetAlpha(fAlpha);
    TileLayerPass(v.*layer.lstTiles, v.*layer.imgTile, v.iAngle, layer.direction);
    platform::SetAlpha(1.0f);
  }

  if (v.iLayerCount >= 5) {
    FadeStep(v.fAlphaLayer5);
    platform::SetAlpha(v.fAlphaLayer5);
    Layer5Steps(v);
    platform::SetAlpha(1.0f);
  }
}

void RunFrameLoop(MainVariables& v) {
  // Space is tested before each frame, so a hit during a frame ends the loop before the next one
  // starts.
  while (platform::KeyHitCount(platform::KEY_SPACE) == 0) {
    FrameStep(v);
    platform::WaitTimer(v.tmrFrame);
    platform::Flip(-1);
  }
}

void StopTimers(MainVariables& v) {
  platform::StopTimer(v.tmrSpare);
  platform::StopTimer(v.tmrFrame);
}

// The variables live on this stack frame for the whole card. A RuntimeError from StartUp is not
// caught here.
void Main(int iDepth) {
  MainVariables v;
  StartUp(v, iDepth);
  RunFrameLoop(v);
  StopTimers(v);
  platform::EndProgram();
}

}  // namespace kittycard
