/*
 * Implements the runtime's String type: an immutable UTF-16 object whose header and code units
 * share one allocation, and a StaticString form that points at literal text with a reference count
 * of -1. StringFromUtf8 and ConcatStrings first build a std::u16string and then hand it to
 * MakeString, which makes the counted string. Conversion to and from UTF-8 turns malformed
 * sequences and lone surrogates into U+FFFD. StringClass connects the create, delete, ToString and
 * Compare hooks to the object runtime. StartTextModule registers the class once and makes
 * StringFromUtf8 the runtime's string maker.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/runtime.h"

namespace platform {

namespace {

constexpr TypeDescription kStringType{"String", nullptr, 0};
// U+FFFD, written once for each malformed UTF-8 sequence and for each lone surrogate.
constexpr char16_t kReplacement = 0xFFFD;

// The base constructor runs first. The class pointer is then set to StringClass, so dispatch
// reaches String's hooks.
int StringNew(Object* self) {
  Object::New(self);
  self->clas = &StringClass;
  return 0;
}

// The class is set back to ObjectClass before the base deletion, so that deletion sees a plain
// Object.
int StringDelete(Object* self) {
  self->clas = &ObjectClass;
  return Object::Delete(self);
}

Ref<String> StringToString(Object* self) { return Ref<String>(static_cast<String*>(self)); }

// When other is not a String, the downcast yields the Null object and the base comparison decides.
// Otherwise both sides are compared by code units.
int StringCompare(Object* self, Object* other) {
  if (DowncastObject(other, &StringClass) == NullObject()) return Object::Compare(self, other);
  return String::Compare(Ref<String>(static_cast<String*>(self)), Ref<String>(static_cast<String*>(other)));
}

// A Null string reads as the empty string.
std::u16string_view ViewOf(const Ref<String>& s) {
  const String* p = s.get();
  return p ? p->View() : std::u16string_view{};
}

// Encodes one code point as 1 to 4 bytes, chosen by its range. For example, U+00E9 is below 0x800,
// so it becomes 0xC0|0x03 = 0xC3 followed by 0x80|0x29 = 0xA9. ToUtf8 only ever passes values up
// to 0x10FFFF that are not surrogates.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A code point above 0xFFFF becomes a surrogate pair. For example, U+1F600 minus 0x10000 is
// 0xF600, which gives 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

constinit const ClassRecord StringClass{
    &ObjectClass, FreeObject,     &kStringType,  sizeof(String),      StringNew,
    StringDelete, StringToString, StringCompare, Object::SendMessage, {nullptr, nullptr, nullptr}};

Ref<String> MakeString(std::u16string_view text) {
  // The text is capped at half of INT32_MAX code units. This keeps the count within length_ and
  // also keeps its byte size (two bytes a unit) within int32.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2)) {
    throw RuntimeError("String too long");
  }
  // Header and code units in one block; FreeObject returns it whole.
  void* memory = ::operator new(sizeof(String) + text.size() * sizeof(char16_t));
  // The header is constructed in place at the start of the block. The code units follow it at
  // offset sizeof(String).
  String* s = ::new (memory) String;
  s->clas = &StringClass;
  s->refs = 0;
  auto* units = reinterpret_cast<char16_t*>(static_cast<unsigned char*>(memory) + sizeof(String));
  // The copy is skipped for empty text, whose data pointer may be null.
  if (!text.empty()) std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
  s->units_ = units;
  s->length_ = static_cast<std::int32_t>(text.size());
  return Ref<String>(s);
}

// The lead byte gives the sequence length and the smallest code point that length may carry.
// Overlong forms, values above 0x10FFFF and surrogates are rejected. For example, the overlong C0
// 80 decodes to c = 0, which is below min 0x80, so one U+FFFD replaces both bytes.
Ref<String> StringFromUtf8(std::string_view utf8) {
  std::u16string out;
  // Every byte yields at most one code unit, and a 4-byte sequence yields two, so this reserve is
  // always enough.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
      // A byte that cannot lead a sequence (a stray continuation byte, or 0xF8 and up) is replaced
      // on its own.
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    // The loop stops at the end of the input or at the first byte that is not a continuation; j is
    // left pointing there.
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= utf8.size() || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) break;
      c = (c << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    }
    if (j - i != static_cast<std::size_t>(extra) + 1 || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // A broken sequence stands for one replacement character.
      out += kReplacement;
      // Decoding resumes at the byte that stopped the sequence. So E2 82 41 gives U+FFFD followed
      // by 'A'.
      i = j > i + 1 ? j : i + 1;
      continue;
    }
    AppendUtf16(out, c);
    i = j;
  }
  return MakeString(out);
}

std::string String::ToUtf8() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(length_));
  const std::u16string_view v = View();
  for (std::size_t i = 0; i < v.size(); ++i) {
    char32_t c = v[i];
    // A high surrogate combines with a following low surrogate into one code point, and both units
    // are consumed.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < v.size() && v[i + 1] >= 0xDC00 && v[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (v[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // a lone surrogate has no UTF-8 form
    }
    AppendUtf8(out, c);
  }
  return out;
}

// ViewOf reads Null as empty, so Null and an empty string compare equal. Differences are taken
// between unsigned code units. For example, u"b" against u"a" gives 1, and u"ab" against u"a"
// gives 1 from the lengths.
int String::Compare(const Ref<String>& a, const Ref<String>& b) {
  const std::u16string_view x = ViewOf(a);
  const std::u16string_view y = ViewOf(b);
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return static_cast<int>(x[i]) - static_cast<int>(y[i]);
  }
  return static_cast<int>(x.size()) - static_cast<int>(y.size());
}

// Either side may be Null, which reads as empty. A new counted string is made even when one side
// is empty.
Ref<String> ConcatStrings(const Ref<String>& first, const Ref<String>& second) {
  std::u16string joined;
  const std::u16string_view a = ViewOf(first);
  const std::u16string_view b = ViewOf(second);
  joined.reserve(a.size() + b.size());
  joined.append(a).append(b);
  return MakeString(joined);
}

// The string points at text's own storage, so text must outlive the StaticString. refs is -1
// rather than a count.
StaticString::StaticString(std::u16string_view text) {
  string_.clas = &StringClass;
  string_.refs = -1;
  string_.units_ = text.data();
  string_.length_ = static_cast<std::int32_t>(text.size());
}

// The static flag makes repeat calls do nothing, so the class is registered and the string maker
// is set only once.
void StartTextModule() {
  static bool started = false;
  if (started) return;
  started = true;
  RegisterType(&StringClass);
  SetStringMaker(StringFromUtf8);
}

}  // namespace platform
