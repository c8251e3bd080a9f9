#pragma once

#include <cstdint>

namespace platform {

void SeedRandom(std::int32_t seed);
// A uniform integer between the two bounds, both included, given in either order.
std::int32_t RandomInt(std::int32_t a, std::int32_t b);

}  // namespace platform
