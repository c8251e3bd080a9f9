#include "platform/modules.h"

namespace platform {

void StartTimerModule() {}

}  // namespace platform
