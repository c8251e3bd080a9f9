#include "platform/modules.h"

namespace platform {

void StartRandomModule() {}

}  // namespace platform
