#pragma once

// The end of a scene that a test or a benchmark started with
// kittycard::StartUp.

#include <memory>

#include "demo/scene.h"

namespace support {

// Leaves the platform as the next scene needs it: the timers the scene still
// has stopped, its variables dropped, the caption font and the selected font
// let go, the display closed. Also after a start-up that failed part way.
void EndScene(std::unique_ptr<kittycard::MainVariables>& v);

}  // namespace support
