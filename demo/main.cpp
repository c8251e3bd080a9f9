// The entry point of both programs; they differ only in the display depth.
#include "demo/scene.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, [] { kittycard::Main(KITTYCARD_DEPTH); });
}
