// The granularizer job, for both of its callers: the console program
// granularize (its own command line) and tlwatch's granularizer thread
// ("granularize" "-f" "10" "-o" "tracker_granules%d.out").
//
// A run reads its options into the granularizer settings (settings.h), opens
// the day's slot file, e-mail record file and granule file, and makes passes:
// each reads the lines added to the input files since the pass before,
// copies e-mail fields into matching slots, anonymizes idle slots, folds the
// slots into granules and writes the complete ones. Without -f one pass
// writes everything; with -f n a pass follows every n seconds, following
// the files across midnight, until terminationPending, a stop request or
// the -F time limit ends it after one more full pass.
//
// Several runs may follow one another in a process (each parses its own
// arguments); one run at a time. Under a shared file clock the passes of a
// following run are paced work (platform/win/paced_work.h) of that name.
#pragma once

#include "common/version.h"

TV_VERSION_RECORD(granularize_h)

inline constexpr char kGranularizePasses[] = "granularizer";

// Which key-information table a run uses.
enum class KeyTableChoice {
  kFromOptions,  // -k's file, else the built-in table (granularize)
  kKeepCurrent,  // the table already current, loaded once by tracker_main
};

// Runs the granularizer. Results: 0 after a normal end; 1 after an error
// that carries a message text ("Failed to open " + name), or after the usage
// text (-h, an unknown or incomplete option, a bad value, more than two
// file arguments), which is written to the standard error stream; 2 after
// any other error (the crash key of -X). Errors are also written to the
// standard error stream and the trace.
int granularize_main(int argc, const char* const argv[],
                     KeyTableChoice keyTable = KeyTableChoice::kFromOptions);

// Makes the running run (and every later one) end after one more full pass,
// cutting its pause short; for the thread that started the run, which then
// waits for it. That pass keeps back the last granule while its period
// runs (the program is ending; its next start writes it), where the end
// through terminationPending writes it. Thread-safe.
void requestGranularizeStop();
// Undoes requestGranularizeStop, so that later runs go on as usual.
void clearGranularizeStop();

// The earliest day (yyyymmdd) whose slots this process's tracker has still
// to write, 0 while it writes none: the day of its open slot file, or one
// it left while writes failed. The writer writes a day's last slot before
// it leaves that day, so a run leaves a day's slot file for another day's
// only once the writer has left it; in a process without a writer a run
// leaves it when the clock has. A monitoring run started while the writer
// is still on a day before today starts on that day. Thread-safe.
void setSlotWriterDay(int day);
int slotWriterDay();
