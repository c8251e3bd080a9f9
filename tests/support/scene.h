#pragma once

// A scene that a test or a benchmark started with kittycard::StartUp: what
// they force in it, and its end.

#include <cstdint>
#include <memory>

#include "demo/scene.h"

namespace support {

// The opacity of a layer in its 101st and every later drawn frame: the
// single-precision partial sums of 0.01 stop growing there, past 1.
constexpr float kFullFade = 1.0099994f;

// The scene state as in the frames after frame 224: every layer in and fully
// faded in, the tiles turned by 224 degrees, nothing random drawn yet. The
// tiles stay on their grid.
void SkipToFullScene(kittycard::MainVariables& v);

// Makes the six sparkles anew from `seed`, as start-up does from the clock, so
// that they and the random draws after them come out the same every run.
void RemakeSparkles(kittycard::MainVariables& v, std::int32_t seed);

// The scene as the hidden code leaves it: bonus mode, the match, the bonus cat
// on every tile.
void ForceMatch(kittycard::MainVariables& v);

// Leaves the platform as the next scene needs it: the timers the scene still
// has stopped, its variables dropped, the caption font and the selected font
// let go, the display closed. Also after a start-up that failed part way.
void EndScene(std::unique_ptr<kittycard::MainVariables>& v);

}  // namespace support
