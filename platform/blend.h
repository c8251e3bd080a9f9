#pragma once

// Blend modes: how a drawn pixel meets the one beneath. SetBlend selects
// one; the back ends draw by it.

namespace platform {

constexpr int MASKBLEND = 1;   // shown opaque where alpha reaches one half, elsewhere not at all
constexpr int SOLIDBLEND = 2;  // replaces what is beneath, alpha ignored
constexpr int ALPHABLEND = 3;  // mixed with what is beneath by alpha

}  // namespace platform
