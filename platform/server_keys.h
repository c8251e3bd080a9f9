#pragma once

// What a display server says of its keys, in the order it says it: beside
// SDL's key events, it tells which keys were down at a given point of its
// stream, even those pressed while another window had the focus. Only X11
// says so (x11_input.h); the types carry no X11 of their own.

#include <array>
#include <cstdint>

namespace platform {

// One bit a key code, set while the key is down: the X server's keymap.
using ServerKeymap = std::array<std::uint8_t, 32>;

// One event of the server, as SDL passed it on, just before the SDL events
// made of it.
struct ServerKeyEvent {
  enum class Kind {
    kPress,    // a key went down, or its auto-repeat
    kRelease,  // a key went up
    kKeymap,   // the keys down now: follows each focus or pointer entry
    kFocusIn,  // a window got the focus: SDL reports the modifiers held as pressed
    kOther,    // anything else
  };
  Kind kind = Kind::kOther;
  // The last request of ours the server had handled when it made the event:
  // it places the event before or after a keymap query.
  unsigned long serial = 0;
  unsigned keycode = 0;     // kPress, kRelease
  unsigned long time = 0;   // kPress, kRelease: the server's clock, ms
  ServerKeymap keymap{};    // kKeymap
};

// The keys down at one point of the server's stream: every event made
// before it has a serial below `serial`, every one made after it has
// `serial` or more.
struct ServerKeymapAt {
  unsigned long serial = 0;
  ServerKeymap keymap{};
};

inline bool KeyIn(const ServerKeymap& keymap, unsigned keycode) {
  return keycode < keymap.size() * 8 && (keymap[keycode / 8] & (1u << (keycode % 8))) != 0;
}

}  // namespace platform
