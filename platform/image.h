#pragma once

// Pictures: a pixmap with a handle, drawn by DrawImage. The drawable form
// (the back end's texture or prepared pixels) is made on the first draw.

#include <memory>
#include <string>

#include "object.h"
#include "pixmap.h"
#include "text.h"

namespace platform {

// Picture flags (bits).
constexpr int MASKEDIMAGE = 1;
constexpr int FILTEREDIMAGE = 2;
constexpr int MIPMAPPEDIMAGE = 4;

// What a back end keeps with a picture to draw it again cheaply (its texture,
// its prepared pixels). Each back end derives its own.
class ImageDrawable {
 public:
  virtual ~ImageDrawable() = default;
};

class TImage final : public Object {
 public:
  int width = 0;
  int height = 0;
  float handle_x = 0.0f;
  float handle_y = 0.0f;
  int flags = 0;
  Ref<TPixmap> pixmap;  // frame 0
  // Made by the back end on the first draw, kept while it can be drawn again.
  std::unique_ptr<ImageDrawable> drawable;

  static int New(Object* self);
  static int Delete(Object* self);
};

extern const ClassRecord TImageClass;

// Loads a picture from `url` with handle (0, 0); the Null object when it
// cannot be decoded, with the decoder's reason in `why` when it is given.
// flags -1 means the automatic flags, MASKEDIMAGE | FILTEREDIMAGE.
Ref<TImage> LoadImage(const Ref<String>& url, int flags, std::string* why = nullptr);
// A picture of `pixmap` (shared, not copied), handle (0, 0).
Ref<TImage> LoadImage(const Ref<TPixmap>& pixmap, int flags);

void SetImageHandle(const Ref<TImage>& image, float x, float y);
// Handle to half the width and half the height.
void CentreImageHandle(const Ref<TImage>& image);
int ImageWidth(const Ref<TImage>& image);
int ImageHeight(const Ref<TImage>& image);

}  // namespace platform
