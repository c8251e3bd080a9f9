#pragma once

// Immutable UTF-16 text. A counted string holds its code units in its own
// allocation; a StaticString (a literal) lives for the whole run uncounted.

#include <cstdint>
#include <string>
#include <string_view>

#include "object.h"

namespace platform {

class String final : public Object {
 public:
  std::int32_t Length() const { return length_; }
  std::u16string_view View() const { return {units_, static_cast<std::size_t>(length_)}; }
  std::string ToUtf8() const;

  // String.Compare: the first non-zero difference of code units, else the
  // difference of the lengths; 0 means equal.
  static int Compare(const Ref<String>& a, const Ref<String>& b);

 private:
  friend class StaticString;
  friend Ref<String> MakeString(std::u16string_view text);
  String() = default;
  std::int32_t length_ = 0;
  const char16_t* units_ = nullptr;
};

extern const ClassRecord StringClass;

// A new counted string holding a copy of `text`.
Ref<String> MakeString(std::u16string_view text);
Ref<String> StringFromUtf8(std::string_view utf8);
// A new string of first's code units followed by second's.
Ref<String> ConcatStrings(const Ref<String>& first, const Ref<String>& second);

// Registers String; Object.ToString makes its text with StringFromUtf8 from now on.
void StartTextModule();

// A string literal: static, never counted, never freed. Give it static storage
// duration, e.g. `static const StaticString kCode(u"HAPPYKITTEN");`.
class StaticString {
 public:
  explicit StaticString(std::u16string_view text);
  StaticString(const StaticString&) = delete;
  StaticString& operator=(const StaticString&) = delete;
  operator Ref<String>() const { return Ref<String>(const_cast<String*>(&string_)); }
  Ref<String> get() const { return *this; }

 private:
  String string_;
};

}  // namespace platform
