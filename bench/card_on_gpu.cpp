// The card with its GPU back end forced (over the renderer SDL picks), built
// only to measure it against the CPU back end on a machine without graphics
// hardware. The card itself reads no setting for this.
#include "demo/scene.h"
#include "platform/runtime.h"
#include "platform/sdl_display.h"

int main(int argc, char** argv) {
  platform::ForceBackend(platform::BackendChoice::kGpu);
  return platform::RunProgram(argc, argv, [] { kittycard::Main(KITTYCARD_DEPTH); });
}
