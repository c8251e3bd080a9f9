/*
 * Finds a file embedded in the build and registers its bytes with the platform under the same
 * name, so that an "incbin::" URL made from that name opens it.
 */
#include "tests/support/files.h"

#include <string>

#include "platform/embedded.h"

namespace support {

const EmbeddedAsset* CardFile(std::string_view name) {
  const EmbeddedAsset* asset = FindEmbeddedAsset(name);
  if (asset != nullptr) {
    platform::RegisterEmbeddedFile(platform::StringFromUtf8(name), asset->data, static_cast<int>(asset->size));
  }
  return asset;
}

platform::Ref<platform::String> CardFileUrl(std::string_view name) {
  // The lookup is only done for its registration, and the URL is built even when the build has no
  // such file.
  CardFile(name);
  return platform::StringFromUtf8(std::string("incbin::").append(name));
}

}  // namespace support
