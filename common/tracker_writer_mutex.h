// The desktop's named mutexes of the granule files' writers. Header only:
// the add-in includes it without linking the tracker's core.
#pragma once

// Held by a tracker from before it opens the day's slot file until its
// granularizer has written its last granule. The tracker takes it to write
// alone; the import takes it, without waiting, to know that no tracker can
// be writing a past day's granule file.
inline constexpr char kTrackerWriterMutexName[] = "Local\\TallyvaneTrackerWriter";

// Held by a granularizer only while it writes a batch of whole granules to
// a granule file (or opens, replaces or begins one); the import takes it,
// without waiting, while it reads a file: every granule the file then holds
// was written whole, its last one too.
inline constexpr char kGranuleAppendMutexName[] = "Local\\TallyvaneGranuleAppend";
