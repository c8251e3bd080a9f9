#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Files compiled into the program at build time: every file under fonts/ and
// pictures/, named by its path from the project root ("fonts/WELTRON2.TTF").
struct EmbeddedAsset {
  std::string_view path;
  const unsigned char* data;
  std::size_t size;
};

std::span<const EmbeddedAsset> EmbeddedAssets();

// The asset at `path`, or nullptr when the build found no such file.
const EmbeddedAsset* FindEmbeddedAsset(std::string_view path);
