#include "platform/modules.h"

namespace platform {

void StartEventsModule() {}

}  // namespace platform
