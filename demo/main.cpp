#include <cstdio>

#include "platform/runtime.h"

namespace {
void Placeholder() {
  std::fprintf(stderr, "kittycard: the scene is not built yet; nothing to show.\n");
}
}  // namespace

int main(int argc, char** argv) {
  (void)KITTYCARD_DEPTH;
  return platform::RunProgram(argc, argv, Placeholder);
}
