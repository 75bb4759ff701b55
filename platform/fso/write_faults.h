// Test aid: makes every write of a text stream fail with a chosen error
// number, as a full disk (ENOSPC) would, so tests can show that a writer
// leaves nothing half written behind and tells why. It affects only the
// calling process.
#pragma once

namespace platform::fso {

// 0 switches the fault off.
void SetWriteFault(int error_number);
int CurrentWriteFault();

}  // namespace platform::fso
