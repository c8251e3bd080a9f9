#include "platform/modules.h"

namespace platform {

void StartObjectModule() {}

}  // namespace platform
