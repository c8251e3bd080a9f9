#pragma once

// The registry of files compiled into the program, opened as "incbin::<name>".
// The registry keeps the caller's pointer: the bytes must stay in place for
// the whole run.

#include <cstdint>
#include <span>
#include <vector>

#include "object.h"
#include "text.h"

namespace platform {

// Gives 1 when the entry was added, 0 when `name` is already registered (the
// first entry stays). Needs no module to be started.
int RegisterEmbeddedFile(const Ref<String>& name, const void* data, int size);

// A read-only stream over bytes that live elsewhere.
class TStream final : public Object {
 public:
  // Reads up to `count` bytes; gives how many were read (0 at the end).
  int Read(void* buffer, int count);
  int Size() const { return static_cast<int>(bytes_.size()); }
  int Pos() const { return pos_; }
  bool Eof() const { return pos_ >= Size(); }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  static int New(Object* self);
  static int Delete(Object* self);

 private:
  friend Ref<TStream> ReadStream(const Ref<String>& url);
  std::span<const std::uint8_t> bytes_;
  int pos_ = 0;
};

extern const ClassRecord TStreamClass;

// Opens `url`. Only "incbin::" (protocol compared without regard to case)
// followed by exactly a registered name is known; anything else gives the Null object.
Ref<TStream> ReadStream(const Ref<String>& url);

// Copies the whole content of `url` into `out`; false when the URL opens nothing.
bool LoadBytes(const Ref<String>& url, std::vector<std::uint8_t>& out);

// Registers TStream.
void StartEmbeddedModule();

}  // namespace platform
