// The desktop's named mutex that a tracker holds from before it opens the
// day's slot file until its granularizer has written its last granule. The
// tracker takes it to write alone; the import takes it, without waiting, to
// know that no tracker can be writing a past day's granule file. Header
// only: the add-in includes it without linking the tracker's core.
#pragma once

inline constexpr char kTrackerWriterMutexName[] = "Local\\TallyvaneTrackerWriter";
