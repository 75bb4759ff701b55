// Test aid: switches that make the registry store's writes fail at a chosen
// point, so tests can show that a failed write leaves the hive as it was.
// They affect only the calling process.
#pragma once

namespace platform::win::registry {

enum class WriteFault {
  kNone,
  kWritingNewFile,  // writing the new hive file fails (as on a full disk)
  kBeforeRename,    // the new file is complete but is never renamed into place
};

void SetWriteFault(WriteFault fault);
WriteFault CurrentWriteFault();

}  // namespace platform::win::registry
