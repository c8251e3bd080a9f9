#pragma once

// Keyboard polling with Windows virtual-key codes: Space is 32, a letter key
// is the ASCII code of its upper-case letter whatever Shift or Caps Lock say.

#include "platform/server_keys.h"

namespace platform {

constexpr int KEY_SPACE = 32;
constexpr int KEY_A = 65;  // letters: KEY_A + n

// Hits of `key` since the previous query of it (or the last flush), after the
// pending system events are handled; sets the key's count back to 0. A hit is
// a press of a key that was up: auto-repeat adds none.
int KeyHitCount(int key);
// Non-zero while `key` is held down.
int KeyDown(int key);
// Handles the pending system events, then sets every key's hit count and down
// state to 0.
void FlushKeyboard();

// Signs up for the key events, and for the display's opening and closing:
// keys are counted only while a display is open.
void StartKeyboardModule();

namespace detail {

// What the display's opening and closing run. A key held since before
// counting starts, or since before the window got the focus back, is no hit
// until it has been released and pressed again, however its first press is
// reported.
void StartKeyboard();
void StopKeyboard();

// Where the keyboard learns, when counting starts, which keys the display's
// server has down, and at which point of its events: the display's by
// default; tests put in their own, nullptr gives the default back. False
// where no server can be asked: then SDL's own reports decide.
using KeymapSource = bool (*)(ServerKeymapAt& keymap);
void SetKeymapSource(KeymapSource source);

}  // namespace detail

}  // namespace platform
