/*
 * Keeps a process-wide list of byte blocks registered under names and opens them as read-only
 * streams through "incbin::" URLs. RegisterEmbeddedFile adds entries under the registry's mutex
 * and refuses a name already present. ReadStream splits the URL at the first "::", checks the
 * protocol ignoring ASCII case, and wraps the matching entry's bytes in a new TStream without
 * copying them. LoadBytes copies a stream's whole span into a vector. StartEmbeddedModule only
 * registers the TStream type; registering files works without it.
 */
#include "platform/embedded.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

constexpr TypeDescription kTStreamType{"TStream", nullptr, 0};

struct EmbeddedFile {
  Ref<String> name;
  const std::uint8_t* data = nullptr;
  int size = 0;
};

// Built on first use, so files can be registered before any module starts.
struct EmbeddedRegistry {
  std::mutex mutex;
  std::vector<EmbeddedFile> files;
};

EmbeddedRegistry& Registry() {
  static EmbeddedRegistry registry;
  return registry;
}

// Folds only ASCII A to Z to lower case and compares every other code unit exactly, so "INCBIN"
// matches "incbin" but accented letters are not folded.
bool SameLetters(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

constinit const ClassRecord TStreamClass =
    ObjectSubclassRecord(&kTStreamType, sizeof(TStream), TStream::New, TStream::Delete);

int RegisterEmbeddedFile(const Ref<String>& name, const void* data, int size) {
  // Nothing to open under a missing name, nor behind a negative size or no bytes.
  if (name.IsNull() || size < 0 || (data == nullptr && size > 0)) return 0;
  EmbeddedRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const std::u16string_view wanted = name->View();
  for (const EmbeddedFile& f : registry.files) {
    // Names compare exactly, unlike the protocol: "Font" and "font" are two separate entries.
    if (f.name->View() == wanted) return 0;
  }
  registry.files.push_back({name, static_cast<const std::uint8_t*>(data), size});
  return 1;
}

int TStream::New(Object* self) { return NewInstance<TStream>(self, TStreamClass); }

int TStream::Delete(Object* self) { return DeleteInstance<TStream>(self); }

int TStream::Read(void* buffer, int count) {
  if (count <= 0 || Eof()) return 0;
  // Clamped to what remains: with Size 10, pos_ 7 and count 8, n is 3 and pos_ becomes 10, so Eof
  // then holds.
  const int n = std::min(count, Size() - pos_);
  std::memcpy(buffer, bytes_.data() + pos_, static_cast<std::size_t>(n));
  pos_ += n;
  return n;
}

Ref<TStream> ReadStream(const Ref<String>& url) {
  if (url.IsNull()) return nullptr;
  const std::u16string_view text = url->View();
  const std::size_t sep = text.find(u"::");
  if (sep == std::u16string_view::npos || !SameLetters(text.substr(0, sep), u"incbin")) return nullptr;
  const std::u16string_view name = text.substr(sep + 2);

  EmbeddedRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  for (const EmbeddedFile& f : registry.files) {
    if (f.name->View() == name) {
      Ref<TStream> stream = NewObject<TStream>(TStreamClass);
      // The stream points at the registered bytes themselves, so every stream opened on one name
      // shares them, each with its own position.
      stream->bytes_ = {f.data, static_cast<std::size_t>(f.size)};
      return stream;
    }
  }
  return nullptr;
}

bool LoadBytes(const Ref<String>& url, std::vector<std::uint8_t>& out) {
  Ref<TStream> stream = ReadStream(url);
  if (stream.IsNull()) return false;
  const std::span<const std::uint8_t> bytes = stream->Bytes();
  out.assign(bytes.begin(), bytes.end());
  return true;
}

void StartEmbeddedModule() {
  static bool started = false;
  if (started) return;
  started = true;
  RegisterType(&TStreamClass);
}

}  // namespace platform
