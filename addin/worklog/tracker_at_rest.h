// Whether a tracker can still write a past day's granule file. A running
// tracker holds the writers' mutex until its last granule is written; one
// that was killed wrote its granules whole and left the rest in its slot
// file, which its next start writes as later granules. So while no tracker
// holds the mutex, a past day's file only ever gains granules after the
// ones it holds: its last granule is whole. Held here, the mutex also keeps
// a tracker that starts meanwhile from writing while the file is read.
#pragma once

#include "platform/win/win32.h"

class TrackerAtRest {
 public:
  // Takes the mutex when no tracker holds it, without waiting.
  TrackerAtRest();
  // Gives it back: a tracker waiting for it starts writing.
  ~TrackerAtRest();
  TrackerAtRest(const TrackerAtRest&) = delete;
  TrackerAtRest& operator=(const TrackerAtRest&) = delete;

  // No tracker writes while this is held; false when one runs, or when the
  // mutex could not be had at all (then nothing is known).
  bool held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};
