#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Files compiled into the program at build time: every file under fonts/ and
// pictures/, named as the card registers it: "./" and its path from the
// project root ("./fonts/WELTRON2.TTF").
struct EmbeddedAsset {
  std::string_view name;
  const unsigned char* data;
  std::size_t size;
};

std::span<const EmbeddedAsset> EmbeddedAssets();

// The asset named `name`, or nullptr when the build found no such file.
const EmbeddedAsset* FindEmbeddedAsset(std::string_view name);
