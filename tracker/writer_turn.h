// One tracker writes a day's slot and granule files at a time. A new copy
// asks the running one to close and starts at once (WinMain); the old copy
// still writes its pending slot and its last granules as it ends, and the
// new copy's granularizer rewrites the day's granule file from its start.
// So the new copy begins writing only once the old one has ended: every
// copy holds the desktop's writers' mutex from before it opens its slot
// file until after its granularizer has stopped.
#pragma once

#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(writer_turn_h)

namespace tracker {

// Takes the writers' mutex, waiting while another copy holds it and asking
// that copy again, every second, to close (it may have had no window yet
// when it was first asked). A copy that ended without releasing it (killed,
// crashed) leaves it to the next at once. Returns the mutex to hand to
// endWriterTurn, or null when it cannot be had at all (traced): the tracker
// then runs without it. Null with *refused set when the desktop refuses the
// mutex (its file is another user's or not a regular file, told there): the
// tracker then writes nothing, as without its data folder. Main thread only.
HANDLE waitForWriterTurn(bool* refused);

// Releases and closes what waitForWriterTurn returned; null does nothing.
void endWriterTurn(HANDLE writerMutex);

}  // namespace tracker
