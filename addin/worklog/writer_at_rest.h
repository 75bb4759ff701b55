// Whether a writer of the granule files is at rest: one of the desktop's
// named mutexes of common/tracker_writer_mutex.h, taken without waiting.
//
// The writers' mutex: a running tracker holds it until its last granule is
// written; one that was killed wrote its granules whole and left the rest
// in its slot file, which its next start writes as later granules. So
// while no tracker holds it, a granule file only ever gains granules after
// the ones it holds. Held here, it also keeps a tracker that starts
// meanwhile from writing while the file is read.
//
// The append mutex: a granularizer holds it only while it writes a batch
// of whole granules. Held here while a file is read, every granule read
// was written whole, the last one too.
#pragma once

#include "platform/win/win32.h"

class WriterAtRest {
 public:
  // Takes the mutex named `name` when no one holds it, without waiting.
  explicit WriterAtRest(const char* name);
  // Gives it back: a writer waiting for it goes on.
  ~WriterAtRest();
  WriterAtRest(const WriterAtRest&) = delete;
  WriterAtRest& operator=(const WriterAtRest&) = delete;

  // No writer of its kind writes while this is held; false when one does,
  // or when the mutex could not be had at all (then nothing is known).
  bool held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};
