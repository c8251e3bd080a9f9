/*
 * Keeps a single process-wide display and drawing state, and turns the drawing calls into calls on
 * the display's Backend. OpenGraphics closes any open display, opens a back end, resets the
 * drawing state, clears and presents once, tests vertical sync in full screen, and sets up
 * software pacing when a rate is given. It then tells the display listeners and returns a
 * TGraphics record of the parameters. Drawing calls throw RuntimeError without an open display,
 * while the setters work at any time and keep their values until the next open. CloseGraphics
 * tells listeners before deleting the display, and it is added as an exit handler on the first
 * open.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/pacing.h"
#include "platform/runtime.h"
#include "platform/sdl_display.h"

namespace platform {

namespace {

constexpr TypeDescription kTGraphicsType{"TGraphics", nullptr, 0};

// The drawing state. Kept while no display is open; opening one resets it.
struct DrawState {
  // Colours are kept unclamped as given. Alpha is kept both as the float that GetAlpha returns and
  // as the 8-bit value that drawing uses.
  int red = 255, green = 255, blue = 255;
  float alpha = 1.0f;
  std::uint8_t alpha8 = 255;
  float rotation = 0.0f;
  int blend = MASKBLEND;
  int cls_red = 0, cls_green = 0, cls_blue = 0;
};

DrawState state;

// Out-of-range channels are clamped at draw time: 300 gives 255, -5 gives 0.
std::uint8_t ClampChannel(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Each draw takes a fresh snapshot, so changing the state afterwards never alters what was drawn.
Paint CurrentPaint() {
  return {ClampChannel(state.red), ClampChannel(state.green), ClampChannel(state.blue), state.alpha8, state.blend};
}

std::int64_t NowMs() { return MonotonicNanoseconds() / 1'000'000; }

[[noreturn]] void Fail(const std::string& what) { throw RuntimeError(what); }

struct Display {
  std::unique_ptr<Backend> backend;
  int width = 0;
  int height = 0;
  int hertz = 0;
  bool vsync_settled = false;  // vertical sync kept after the test flips
  // Present only when the display was opened with a positive rate.
  std::optional<FlipPacer> pacer;
};

// Closed only by CloseGraphics (an exit handler), never by a static
// destructor: when the X server goes away, Xlib calls exit() from inside a
// request, and tearing the window down then would spin on the dead connection.
Display* display = nullptr;

struct DisplayListener {
  void (*opened)();
  void (*closing)();
};

// A function-local static is built on first use. Modules can add listeners during their start-up
// without relying on static initialization order.
std::vector<DisplayListener>& Listeners() {
  static std::vector<DisplayListener> listeners;
  return listeners;
}

// The Null object, with `reason` for whoever asked why.
Ref<TGraphics> Refused(std::string* why, const std::string& reason) {
  // `why` may be nullptr, in which case the reason is dropped.
  if (why) *why = reason;
  return nullptr;
}

Display& Require(const char* operation) {
  if (!display) Fail(std::string(operation) + ": no display is open (OpenGraphics first)");
  return *display;
}

}  // namespace

constinit const ClassRecord TGraphicsClass =
    ObjectSubclassRecord(&kTGraphicsType, sizeof(TGraphics), TGraphics::New, TGraphics::Delete);

int TGraphics::New(Object* self) { return NewInstance<TGraphics>(self, TGraphicsClass); }

int TGraphics::Delete(Object* self) { return DeleteInstance<TGraphics>(self); }

Ref<TGraphics> OpenGraphics(int width, int height, int depth, int hertz, int flags, std::string* why) {
  // The size is checked before CloseGraphics, so a refused size leaves an open display as it was.
  // A back end failure comes after the close, so afterwards no display is open.
  if (width <= 0 || height <= 0) {
    return Refused(why, "no display can have " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  CloseGraphics();

  const bool fullscreen = depth != 0;
  std::string reason;
  std::unique_ptr<Backend> backend = OpenBackend({width, height, fullscreen, hertz}, reason);
  if (!backend) return Refused(why, reason);
  display = new Display{std::move(backend), width, height, hertz, false, std::nullopt};
  Display& d = *display;

  // Reset only after the back end opened, so a failed open keeps the previous drawing state.
  state = DrawState{};
  d.backend->Clear(0, 0, 0);
  d.backend->Present();

  // A window never tests vertical sync, so Flip paces it in software when a rate was given.
  d.vsync_settled = fullscreen && d.backend->SettleVSync(hertz);
  if (hertz > 0) {
    d.pacer.emplace(hertz, NowMs, [](std::int64_t ms) {
      // The pacer may ask for zero or negative waits; those return at once.
      if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
  }

  // Run after `display` is set, so listeners can query and draw on the new display.
  for (const DisplayListener& listener : Listeners()) {
    if (listener.opened) listener.opened();
  }
  // Registered once per process, however many times a display is opened.
  static bool exit_handler_added = false;
  if (!exit_handler_added) {
    exit_handler_added = true;
    AddExitHandler(CloseGraphics);
  }

  Ref<TGraphics> graphics = NewObject<TGraphics>(TGraphicsClass);
  graphics->width = width;
  graphics->height = height;
  graphics->depth = depth;
  graphics->hertz = hertz;
  graphics->flags = flags;
  return graphics;
}

void CloseGraphics() {
  if (!display) return;
  // Listeners run while the display is still open. The display pointer is cleared before the
  // delete runs the back end's destructor.
  for (const DisplayListener& listener : Listeners()) {
    if (listener.closing) listener.closing();
  }
  delete std::exchange(display, nullptr);
}

void AddDisplayListener(void (*opened)(), void (*closing)()) { Listeners().push_back({opened, closing}); }

bool GraphicsOpen() { return display != nullptr; }
int GraphicsWidth() { return display ? display->width : 0; }
int GraphicsHeight() { return display ? display->height : 0; }
int GraphicsHertz() { return display ? display->hertz : 0; }

void HideMousePointer() {
  if (display) display->backend->HidePointer();
}

void Cls() {
  Backend& backend = *Require("Cls").backend;
  backend.Clear(ClampChannel(state.cls_red), ClampChannel(state.cls_green), ClampChannel(state.cls_blue));
}

// Sync 0 turns vertical sync off and skips pacing. Any other value turns sync back on if it was
// settled at opening, else uses the pacer if there is one, else presents at once.
void Flip(int sync) {
  Display& d = Require("Flip");
  if (sync == 0) {
    d.backend->SetVSync(false);
  } else if (d.vsync_settled) {
    d.backend->SetVSync(true);
  } else if (d.pacer) {
    d.pacer->Pace();
  }
  d.backend->Present();
}

void SetBlend(int mode) { state.blend = mode; }
int GetBlend() { return state.blend; }

void SetAlpha(float alpha) {
  // NaN becomes 0. For example, 0.5 gives 127.5 * ... truncated to 127, and 1 gives 255.
  const float a = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  state.alpha = a;
  state.alpha8 = static_cast<std::uint8_t>(static_cast<double>(a) * 255.0);
}
float GetAlpha() { return state.alpha; }

void SetColor(int red, int green, int blue) {
  // Kept as given; a channel outside 0..255 is clamped when drawn.
  state.red = red;
  state.green = green;
  state.blue = blue;
}
void GetColor(int& red, int& green, int& blue) {
  red = state.red;
  green = state.green;
  blue = state.blue;
}
void SetClsColor(int red, int green, int blue) {
  state.cls_red = red;
  state.cls_green = green;
  state.cls_blue = blue;
}

void SetRotation(float degrees) { state.rotation = degrees; }
float GetRotation() { return state.rotation; }

void DrawImage(const Ref<TImage>& image, float x, float y, int frame) {
  TImage& picture = *image;
  Display& d = Require("DrawImage");
  // Only frame 0 exists; any other frame throws.
  if (frame != 0) Fail("DrawImage: the picture has no frame " + std::to_string(frame));
  if (picture.width <= 0 || picture.height <= 0) return;
  // Guards the upload, which reads exactly width * height * 4 bytes from the pixmap.
  if (picture.pixmap.IsNull() ||
      static_cast<std::size_t>(picture.width) * picture.height * 4 != picture.pixmap->pixels.size()) {
    Fail("DrawImage: the picture's size does not match its pixmap");
  }
  // Moving back by the handle puts the handle on (x, y). The handle also serves as the pivot.
  d.backend->DrawPicture(picture, x - picture.handle_x, y - picture.handle_y, picture.handle_x, picture.handle_y,
                         state.rotation, CurrentPaint());
}

void DrawRect(float x, float y, float width, float height) {
  Display& d = Require("DrawRect");
  if (width == 0.0f || height == 0.0f) return;
  // Corners are what count: a negative extent reaches back from (x, y).
  if (state.rotation == 0.0f) {
    if (width < 0.0f) x += width, width = -width;
    if (height < 0.0f) y += height, height = -height;
  }
  d.backend->FillRect(x, y, width, height, state.rotation, CurrentPaint());
}

Ref<TPixmap> GrabPixmap(int x, int y, int width, int height) {
  Display& d = Require("GrabPixmap");
  // A non-positive size gives an empty pixmap without touching the back end.
  if (width <= 0 || height <= 0) return CreatePixmap(0, 0);
  return d.backend->Read(x, y, width, height);
}

const Backend* CurrentBackend() { return display ? display->backend.get() : nullptr; }

void StartGraphicsModule() {
  static bool started = false;
  // Repeated starts register nothing twice.
  if (started) return;
  started = true;
  RegisterType(&TPixmapClass);
  RegisterType(&TImageClass);
  RegisterType(&TGraphicsClass);
  // Waits watch the display's connection for input.
  AddEventHandler({.input_fd = DisplayInputFd});
}

}  // namespace platform
