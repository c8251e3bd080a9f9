#pragma once

// Everything the card calls: our runtime and module library.

#include "embedded.h"
#include "events.h"
#include "font.h"
#include "graphics.h"
#include "image.h"
#include "keyboard.h"
#include "list.h"
#include "object.h"
#include "pixmap.h"
#include "random.h"
#include "runtime.h"
#include "text.h"
#include "timer.h"

namespace platform {

// Starts every platform module, each exactly once (later calls do nothing).
void InitPlatform();

}  // namespace platform
