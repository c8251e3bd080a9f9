#include "platform/modules.h"

namespace platform {

void StartFontModule() {}

}  // namespace platform
