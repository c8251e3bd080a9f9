#include "platform/modules.h"

namespace platform {

void StartGraphicsModule() {}

}  // namespace platform
