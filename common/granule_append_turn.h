// A granularizer's turn at the granule files: the desktop's append mutex
// (kGranuleAppendMutexName), held while it writes a batch of whole granules,
// opens, begins or replaces a granule file. An import reads a file while it
// holds the mutex, so that the last granule it finds was written whole.
#pragma once

#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(granule_append_turn_h)

class GranuleAppendTurn {
 public:
  // Waits for the mutex: an import holds it only while it reads a file. A
  // mutex that cannot be had is traced; the writes go ahead without it
  // (an import then finds it unavailable too, and leaves today's last
  // granule for a later run).
  GranuleAppendTurn();
  ~GranuleAppendTurn();
  GranuleAppendTurn(const GranuleAppendTurn&) = delete;
  GranuleAppendTurn& operator=(const GranuleAppendTurn&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};
