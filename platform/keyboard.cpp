#include "platform/keyboard.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <utility>

#include "platform/events.h"
#include "platform/graphics.h"
#include "platform/sdl_display.h"

namespace platform {

namespace {

constexpr int kKeyCount = 256;

// Whether a key-down that SDL reports is a hit, as the display's server
// orders its events. SDL knows only the keys it saw go down in its own
// focused window: a key held since before comes first by its auto-repeat,
// looking like a fresh press, and its release is dropped. The server says
// which of its keys are down when counting starts (a keymap query, placed in
// its stream by serial) and after each focus or pointer entry (its keymap
// event); each of its events reaches us just before the SDL events made of
// it. So a key is held from the point where the server said so, never by
// when we happened to look.
class ServerOrder {
 public:
  enum class Verdict {
    kSdlRule,      // nothing from the server: SDL's repeat flag decides
    kHit,          // a press of a key that was up
    kNoHit,        // a key that was down already
    kBeforeStart,  // made before counting started
  };

  // Counting starts at `start`: nothing made before it counts, and the keys
  // it names are held.
  void Start(const ServerKeymapAt& start) {
    *this = {};
    active_ = true;
    start_serial_ = start.serial;
    down_ = start.keymap;
    next_ = Verdict::kBeforeStart;
  }
  void Stop() { *this = {}; }

  void Handle(const ServerKeyEvent& event) {
    if (!active_) return;
    const ServerKeyEvent previous = std::exchange(last_, event);
    once_ = false;
    if (static_cast<long>(event.serial - start_serial_) < 0) {
      next_ = Verdict::kBeforeStart;
      return;
    }
    switch (event.kind) {
      case ServerKeyEvent::Kind::kPress: {
        // Servers without detectable auto-repeat send a repeat as a release
        // and a press at the same moment, as SDL also knows.
        const bool repeat = previous.kind == ServerKeyEvent::Kind::kRelease && previous.keycode == event.keycode &&
                            event.time - previous.time < 2;
        next_ = KeyIn(down_, event.keycode) || repeat ? Verdict::kNoHit : Verdict::kHit;
        once_ = true;
        Set(event.keycode, true);
        break;
      }
      case ServerKeyEvent::Kind::kRelease:
        Set(event.keycode, false);
        next_ = Verdict::kSdlRule;
        break;
      case ServerKeyEvent::Kind::kKeymap:
        down_ = event.keymap;
        // SDL may follow it with presses of the modifiers held.
        next_ = Verdict::kNoHit;
        break;
      case ServerKeyEvent::Kind::kFocusIn:
        next_ = Verdict::kNoHit;  // the same
        break;
      case ServerKeyEvent::Kind::kOther:
        next_ = Verdict::kSdlRule;
        break;
    }
  }

  // What the next key-down that SDL reports is. A press of the server's is
  // one key-down; what SDL makes of a keymap or a focus may be several.
  Verdict Take() {
    const Verdict verdict = next_;
    if (once_) {
      next_ = Verdict::kSdlRule;
      once_ = false;
    }
    return verdict;
  }

 private:
  void Set(unsigned keycode, bool down) {
    if (keycode >= down_.size() * 8) return;
    const auto bit = static_cast<std::uint8_t>(1u << (keycode % 8));
    down_[keycode / 8] = static_cast<std::uint8_t>(down ? down_[keycode / 8] | bit : down_[keycode / 8] & ~bit);
  }

  bool active_ = false;
  unsigned long start_serial_ = 0;
  ServerKeymap down_{};
  ServerKeyEvent last_;
  Verdict next_ = Verdict::kSdlRule;
  bool once_ = false;
};

struct KeyboardState {
  bool counting = false;
  std::array<int, kKeyCount> hits{};
  std::array<bool, kKeyCount> down{};
  ServerOrder server;

  void Clear() {
    hits.fill(0);
    down.fill(false);
  }
};

KeyboardState& Keys() {
  static KeyboardState keys;
  return keys;
}

bool InRange(int key) { return key >= 0 && key < kKeyCount; }

detail::KeymapSource keymap_source = DisplayKeymapNow;

// Keys whose code does not depend on the layout: named keys, the digit row
// (as on Windows, also where the layout types other characters there) and the
// keypad.
int CodeFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_LSHIFT: return 160;
    case SDL_SCANCODE_RSHIFT: return 161;
    case SDL_SCANCODE_LCTRL: return 162;
    case SDL_SCANCODE_RCTRL: return 163;
    case SDL_SCANCODE_LALT: return 164;
    case SDL_SCANCODE_RALT: return 165;
    default: return 0;
  }
}

// Punctuation keys, by the character the layout puts on them.
int CodeFromCharacter(SDL_Keycode sym) {
  switch (sym) {
    case ';': return 186;
    case '=': return 187;
    case ',': return 188;
    case '-': return 189;
    case '.': return 190;
    case '/': return 191;
    case '`': return 192;
    case '[': return 219;
    case '\\': return 220;
    case ']': return 221;
    case '\'': return 222;
    default: return 0;
  }
}

// The Windows virtual-key code of a key, 0 when it has none. A letter key
// gives its upper-case letter whatever Shift or Caps Lock say: the SDL key
// code of a letter is always the lower-case letter of the layout.
int VirtualKey(SDL_Keycode sym, SDL_Scancode sc) {
  if (sym >= 'a' && sym <= 'z') return static_cast<int>(sym - 'a' + 'A');
  if (const int code = CodeFromScancode(sc)) return code;
  if (const int code = CodeFromCharacter(sym)) return code;
  // Layouts of other scripts: the letter key in the Latin letter's place.
  const bool latin_character = sym > 0 && sym < 128;
  if (!latin_character && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  return 0;
}

void HandleKeyEvent(int sdl_keycode, int sdl_scancode, bool pressed, bool repeat) {
  KeyboardState& keys = Keys();
  if (!keys.counting) return;
  const int key = VirtualKey(static_cast<SDL_Keycode>(sdl_keycode), static_cast<SDL_Scancode>(sdl_scancode));
  if (key <= 0 || key >= kKeyCount) return;
  if (!pressed) {
    keys.down[key] = false;
    return;
  }
  // Only a press of a key that was up is a hit, and only a hit makes a key
  // down: a key held since before counting started is not.
  bool hit = false;
  switch (keys.server.Take()) {
    case ServerOrder::Verdict::kBeforeStart:
    case ServerOrder::Verdict::kNoHit:
      break;
    case ServerOrder::Verdict::kHit:
      hit = true;
      break;
    case ServerOrder::Verdict::kSdlRule:
      hit = !repeat && !keys.down[key];  // auto-repeat adds none
      break;
  }
  if (hit) {
    ++keys.hits[key];
    keys.down[key] = true;
  }
}

void HandleServerKeyEvent(const ServerKeyEvent& event) {
  if (Keys().counting) Keys().server.Handle(event);
}

}  // namespace

int KeyHitCount(int key) {
  PollSystem();
  if (!InRange(key)) return 0;
  KeyboardState& keys = Keys();
  const int hits = keys.hits[key];
  keys.hits[key] = 0;
  return hits;
}

int KeyDown(int key) {
  PollSystem();
  return InRange(key) && Keys().down[key] ? 1 : 0;
}

void FlushKeyboard() {
  PollSystem();
  Keys().Clear();
}

void detail::StartKeyboard() {
  KeyboardState& keys = Keys();
  ServerKeymapAt start;
  if (keymap_source(start)) {
    // What the server made before its answer is not counted, whether or not
    // it has been read yet; what it made after is, however soon.
    keys.server.Start(start);
  } else {
    // Presses already queued happened before the start: let them go uncounted.
    keys.server.Stop();
    PollSystem();
  }
  keys.Clear();
  keys.counting = true;
}

void detail::SetKeymapSource(KeymapSource source) { keymap_source = source ? source : DisplayKeymapNow; }

void detail::StopKeyboard() {
  KeyboardState& keys = Keys();
  keys.counting = false;
  keys.server.Stop();
  keys.Clear();
}

void StartKeyboardModule() {
  static bool started = false;
  if (started) return;
  started = true;
  AddEventHandler({.key = HandleKeyEvent, .server_key = HandleServerKeyEvent});
  AddDisplayListener(detail::StartKeyboard, detail::StopKeyboard);
}

}  // namespace platform
