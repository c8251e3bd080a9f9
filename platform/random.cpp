#include "platform/random.h"

#include <algorithm>
#include <random>

namespace platform {

namespace {

// The Mersenne Twister (MT19937): the same sequence for the same seed with
// every standard library, which keeps seeded runs reproducible.
std::mt19937& Generator() {
  static std::mt19937 generator;
  return generator;
}

}  // namespace

void SeedRandom(std::int32_t seed) { Generator().seed(static_cast<std::uint32_t>(seed)); }

std::int32_t RandomInt(std::int32_t a, std::int32_t b) {
  const std::int64_t lo = std::min(a, b);
  const std::int64_t hi = std::max(a, b);
  const std::uint64_t range = static_cast<std::uint64_t>(hi - lo) + 1;  // 1 to 2^32
  std::mt19937& g = Generator();
  if (range == (std::uint64_t{1} << 32)) return static_cast<std::int32_t>(static_cast<std::uint32_t>(g()));
  // Rejection keeps every value of the range equally likely: draws from the
  // incomplete last block of `range` values are thrown away.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % range);
  std::uint64_t x;
  do {
    x = g();
  } while (x >= limit);
  return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(x % range));
}

}  // namespace platform
