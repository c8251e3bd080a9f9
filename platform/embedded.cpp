#include "platform/modules.h"

namespace platform {

void StartEmbeddedModule() {}

}  // namespace platform
