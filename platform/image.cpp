/*
 * Builds TImage pictures from pixmaps, applying the mask flag once when the picture is made and
 * leaving textures to the back end. The url overload decodes a pixmap and passes it on. The pixmap
 * overload copies the size, records the flags, and keeps either the same pixmap or a masked copy.
 */
#include "platform/image.h"

namespace platform {

namespace {

constexpr TypeDescription kTImageType{"TImage", nullptr, 0};

// The automatic flags that -1 stands for.
constexpr int kAutoImageFlags = MASKEDIMAGE | FILTEREDIMAGE;

// An empty pixmap counts as opaque, since the loop never runs.
bool FullyOpaque(const TPixmap& pixmap) {
  for (std::size_t i = 3; i < pixmap.pixels.size(); i += 4) {
    if (pixmap.pixels[i] != 255) return false;
  }
  return true;
}

// Masking turns the mask colour (black) transparent, and only in pictures
// that carry no transparency of their own. The caller's pixmap is left alone.
Ref<TPixmap> Masked(const Ref<TPixmap>& pixmap) {
  // A pixmap with any alpha below 255 is returned shared and unchanged.
  if (!FullyOpaque(*pixmap)) return pixmap;
  Ref<TPixmap> copy = CreatePixmap(pixmap->width, pixmap->height);
  copy->pixels = pixmap->pixels;
  std::vector<std::uint8_t>& px = copy->pixels;
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    // Only exact black is cleared: (0, 0, 1) stays opaque.
    if (px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 0) px[i + 3] = 0;
  }
  return copy;
}

}  // namespace

constinit const ClassRecord TImageClass =
    ObjectSubclassRecord(&kTImageType, sizeof(TImage), TImage::New, TImage::Delete);

int TImage::New(Object* self) { return NewInstance<TImage>(self, TImageClass); }

int TImage::Delete(Object* self) { return DeleteInstance<TImage>(self); }

Ref<TImage> LoadImage(const Ref<TPixmap>& pixmap, int flags) {
  // A failed decode arrives here as Null and stays Null.
  if (pixmap.IsNull()) return nullptr;
  // Values other than -1 are used as given, bit by bit.
  if (flags == -1) flags = kAutoImageFlags;
  Ref<TImage> image = NewObject<TImage>(TImageClass);
  image->width = pixmap->width;
  image->height = pixmap->height;
  image->flags = flags;
  image->pixmap = (flags & MASKEDIMAGE) ? Masked(pixmap) : pixmap;
  return image;
}

Ref<TImage> LoadImage(const Ref<String>& url, int flags, std::string* why) {
  return LoadImage(LoadPixmap(url, why), flags);
}

void SetImageHandle(const Ref<TImage>& image, float x, float y) {
  image->handle_x = x;
  image->handle_y = y;
}

void CentreImageHandle(const Ref<TImage>& image) {
  // The handle is not rounded: width 5 gives 2.5.
  image->handle_x = static_cast<float>(image->width) * 0.5f;
  image->handle_y = static_cast<float>(image->height) * 0.5f;
}

int ImageWidth(const Ref<TImage>& image) { return image->width; }
int ImageHeight(const Ref<TImage>& image) { return image->height; }

}  // namespace platform
