#include "platform/keyboard.h"

#include <SDL.h>

#include <array>

#include "platform/events.h"
#include "platform/graphics.h"
#include "platform/sdl_display.h"

namespace platform {

namespace {

constexpr int kKeyCount = 256;

struct KeyboardState {
  bool counting = false;
  std::array<int, kKeyCount> hits{};
  std::array<bool, kKeyCount> down{};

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

detail::HeldKeysSource held_keys = KeysDownUnseen;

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
  } else if (!repeat && !keys.down[key]) {
    // Only a press of a key that is up is a hit; auto-repeat adds none, and a
    // key already down when counting started counts after its release.
    keys.down[key] = true;
    ++keys.hits[key];
  }
}

// Marks the keys that are down now as held: a key held since before the
// start, or since before the window got the focus, may first be reported by
// its auto-repeat, looking like a fresh press. It counts only once released.
void MarkHeldKeys() {
  KeyboardState& keys = Keys();
  for (const int scancode : held_keys()) {
    const auto sc = static_cast<SDL_Scancode>(scancode);
    const int key = VirtualKey(SDL_GetKeyFromScancode(sc), sc);
    if (InRange(key) && key > 0) keys.down[key] = true;
  }
}

void HandleFocusGained() {
  if (Keys().counting) MarkHeldKeys();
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
  // Presses already queued happened before the start: let them go uncounted.
  PollSystem();
  KeyboardState& keys = Keys();
  keys.Clear();
  MarkHeldKeys();
  keys.counting = true;
}

void detail::SetHeldKeysSource(HeldKeysSource source) { held_keys = source ? source : KeysDownUnseen; }

void detail::StopKeyboard() {
  KeyboardState& keys = Keys();
  keys.counting = false;
  keys.Clear();
}

void StartKeyboardModule() {
  static bool started = false;
  if (started) return;
  started = true;
  AddEventHandler({.key = HandleKeyEvent, .focus_gained = HandleFocusGained});
  AddDisplayListener(detail::StartKeyboard, detail::StopKeyboard);
}

}  // namespace platform
