#pragma once

// Key events pushed into SDL's queue as SDL delivers them, for the platform's
// keyboard to count when it next pumps events.

#include <SDL.h>

#include <string_view>

namespace support {

// A key as SDL reports it: what the layout makes of it and where it sits.
struct Key {
  SDL_Keycode sym;
  SDL_Scancode scancode;
};

// A letter key (by its letter, either case) or Space (' '), as on a US layout.
Key KeyFor(char c);

// One key event: pressed or released, with these modifiers; a repeat is what
// SDL sends while a key is held.
void PushKeyEvent(Key key, bool down, Uint16 mod = KMOD_NONE, bool repeat = false);
void Press(Key key, Uint16 mod = KMOD_NONE);
void Repeat(Key key);
void Release(Key key, Uint16 mod = KMOD_NONE);
void Hit(Key key, Uint16 mod = KMOD_NONE);  // press and release

// Hits each of `keys` (letters and Space) in turn.
void HitKeys(std::string_view keys, Uint16 mod = KMOD_NONE);

}  // namespace support
