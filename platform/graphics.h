#pragma once

// The display and the 2D drawing state and calls.

#include <cstdint>
#include <string>

#include "blend.h"
#include "image.h"
#include "object.h"
#include "pixmap.h"

namespace platform {

class TGraphics final : public Object {
 public:
  int width = 0;
  int height = 0;
  int depth = 0;
  int hertz = 0;
  int flags = 0;

  static int New(Object* self);
  static int Delete(Object* self);
};

extern const ClassRecord TGraphicsClass;

// Opens the display: depth 0 a fixed-size window titled AppTitle(), otherwise
// full screen at the nearest mode to width x height (the scene scaled to fit,
// aspect kept). Sets the drawing defaults (colour 255,255,255, alpha 1,
// rotation 0, clear colour black, blend MASKBLEND), clears to black, then
// tells the display listeners (the font selects the default font, the
// keyboard starts counting key hits). Gives the display, or the Null object
// with the reason in `why` when it is given.
Ref<TGraphics> OpenGraphics(int width, int height, int depth, int hertz, int flags, std::string* why = nullptr);
// Closes the display if one is open (also run as an exit handler), telling
// the display listeners first.
void CloseGraphics();
// Modules whose state follows the display sign up once, when they start:
// `opened` runs when a display has opened, `closing` right before it closes.
// Either may be nullptr.
void AddDisplayListener(void (*opened)(), void (*closing)());
bool GraphicsOpen();
int GraphicsWidth();
int GraphicsHeight();
// The refresh rate the open display was opened with; 0 while none is open.
int GraphicsHertz();
// Hides the pointer while it is over the display's drawing area.
void HideMousePointer();

// Clears the back buffer to the clear colour.
void Cls();
// Presents the back buffer. sync -1: vertical sync in full screen when the
// test flips at opening took one refresh period each, else software pacing.
void Flip(int sync = -1);

void SetBlend(int mode);
int GetBlend();
// Clamped to 0..1; drawn as the 8-bit alpha trunc(alpha * 255).
void SetAlpha(float alpha);
float GetAlpha();
void SetColor(int red, int green, int blue);
void GetColor(int& red, int& green, int& blue);
void SetClsColor(int red, int green, int blue);
// Degrees; a growing angle turns clockwise on the screen.
void SetRotation(float degrees);
float GetRotation();

// Draws `image` with its handle on (x, y), turned about the handle, tinted by
// the colour, at the current alpha and blend.
void DrawImage(const Ref<TImage>& image, float x, float y, int frame = 0);
// A filled rectangle between (x, y) and (x + width, y + height); a negative
// height extends upward, a zero width or height draws nothing.
void DrawRect(float x, float y, float width, float height);

// Reads back a rectangle of the back buffer (for tests and screenshots).
Ref<TPixmap> GrabPixmap(int x, int y, int width, int height);

// Registers TPixmap, TImage and TGraphics.
void StartGraphicsModule();

// The open display's back end (backend.h), nullptr while none is open: tests
// and benchmarks ask for its name.
class Backend;
const Backend* CurrentBackend();

}  // namespace platform
