#include "engine/faults.h"

namespace vimra::engine {

// The 6-byte real records its faults itself; installing the trap only
// starts from a clean record.
void InstallFaultTrap() { FaultCode = platform::NoFault; }

}  // namespace vimra::engine
