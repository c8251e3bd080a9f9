#pragma once

// The display the tests and the benchmarks run on, and what they call the
// back end that draws it.

#include <string>

namespace support {

// SDL's window-less video driver: no window, the frames read back.
inline constexpr char kWindowlessVideoDriver[] = "dummy";

// Makes SDL open the window-less display from now on: its video driver, SDL's
// software renderer wherever the GPU back end is forced, and no sound device;
// the caller's X or Wayland display and D-Bus session bus are dropped, so
// that the same happens in any session. Every test program starts with it; a
// benchmark when it has no X display.
void UseWindowlessDisplay();

// The back end drawing the open display: "cpu", or "gpu/" and the renderer's
// name; "none" while no display is open.
std::string BackendName();

// The video driver and the back end, as "x11/cpu": what a benchmark ran on.
std::string DisplayLabel();

}  // namespace support
