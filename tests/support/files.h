#pragma once

// The card's embedded files, for tests and benchmarks that want one of them
// without starting the whole card: by the name the card registers it under
// ("./pictures/catgold.png").

#include <string_view>

#include "embedded_assets.h"
#include "platform/text.h"

namespace support {

// The file's bytes as the build embedded them, registered under `name` as the
// card registers it (a second registration changes nothing); nullptr when the
// build has no such file.
const EmbeddedAsset* CardFile(std::string_view name);

// The URL that opens the file: "incbin::" and `name`, the file registered.
platform::Ref<platform::String> CardFileUrl(std::string_view name);

}  // namespace support
