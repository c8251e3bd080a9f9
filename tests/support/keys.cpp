/*
 * Maps characters to SDL keys and pushes synthetic key events onto SDL's queue; Press, Repeat,
 * Release, Hit and HitKeys all go through PushKeyEvent, so every event is built the same way.
 */
#include "tests/support/keys.h"

#include <gtest/gtest.h>

#include <cctype>

namespace support {

Key KeyFor(char c) {
  if (c == ' ') return {SDLK_SPACE, SDL_SCANCODE_SPACE};
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  const int letter = std::tolower(static_cast<unsigned char>(c));
  if (letter < 'a' || letter > 'z') {
    // An unsupported character records a test failure, but the key comes back as unknown and the
    // test goes on.
    ADD_FAILURE() << "no key for '" << c << "'";
    return {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN};
  }
  // SDL's keycode for a letter is its lowercase character, and the letter scancodes run in order:
  // 'c' gives SDL_SCANCODE_A + 2.
  return {static_cast<SDL_Keycode>(letter), static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a'))};
}

void PushKeyEvent(Key key, bool down, Uint16 mod, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = key.sym;
  e.key.keysym.scancode = key.scancode;
  e.key.keysym.mod = mod;
  // A failed push ends only this call, not the test.
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void Press(Key key, Uint16 mod) { PushKeyEvent(key, true, mod); }
void Repeat(Key key) { PushKeyEvent(key, true, KMOD_NONE, true); }
void Release(Key key, Uint16 mod) { PushKeyEvent(key, false, mod); }

void Hit(Key key, Uint16 mod) {
  Press(key, mod);
  Release(key, mod);
}

void HitKeys(std::string_view keys, Uint16 mod) {
  for (char c : keys) Hit(KeyFor(c), mod);
}

}  // namespace support
