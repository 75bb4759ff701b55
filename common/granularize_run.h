// One run of the granularizer after its options were read: the set-up of
// its files and its passes. granularize_main drives it; the benchmark drives
// single passes.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/granularize.h"
#include "common/granularize_options.h"
#include "common/granule.h"
#include "common/slot.h"
#include "common/version.h"
#include "platform/win/file_output_stream.h"

TV_VERSION_RECORD(granularize_run_h)

// A file name that may carry a day: prefix + digits + ".out".
struct DatedName {
  bool dated = false;  // holds ".out"
  int date = 0;        // the digits right before the first ".out"; 0 without
  std::string prefix;  // the text before those digits
};
DatedName parseDatedName(const std::string& name);

class GranularizeRun {
 public:
  GranularizeRun(const GranularizeOptions& options, KeyTableChoice keyTable);
  // Removes a draft of a day's file not yet put in place.
  ~GranularizeRun();

  // The set-up: end time, key table, names, the granule file with its header
  // line (MessageError when it cannot be opened), the slot file (without
  // monitoring, MessageError when missing) and the e-mail record file.
  void start();
  // One pass; true while another one is to follow.
  bool pass();
  // The pause after a pass, then the move of a day-pattern granule file to
  // the new day.
  void pauseAfterPass();

 private:
  void openOutput(const std::string& name,
                  platform::win::WriteStart start = platform::win::WriteStart::kTruncate);
  void beginDayOutput(const std::string& name);
  void startDraft(const std::string& name);
  // heldBack: whether the pass kept back its last granule.
  void putDraft(bool heldBack);
  void dropDraft();
  void cleanupOldGranules();
  void readNewLines(std::ifstream& stream, const std::string& name, SlotList& list, const char* what,
                    const char* plural);
  bool rollInputOver();
  // Whether the granule of the last slot read, and every granule held at a
  // step back in time, has ended by the pass time: its end is past, or its
  // day is. An undated slot file, whose day is not known, counts as ended.
  bool lastGranuleHasEnded() const;
  // Every granule of the slots held, past each step back in time; with
  // hold-back, all but the last one, whose period may still run.
  void writeAllGranules(bool holdBack);
  void refuseLostOutput(const char* what);
  void granularizeCompleteFiles();
  // How far past midnight the clock had gone before it went back into the
  // day of the slots held, from the next day's slot file beside theirs.
  DepthPastMidnight depthPastMidnight() const;
  // The same where no slot of that day reached its end (see
  // depthPastUnseenMidnight in midnight_depth.h).
  DepthPastMidnight depthPastUnseenMidnight() const;
  // The slot file of the day after `day`.
  std::string nextDaySlotFile(int day) const;
  // Whether the slot file of the day after the slot file's own is there:
  // the clock has been on that day.
  bool nextDayBegun() const;
  // For each line of the slots from the stream's position on, the e-mail
  // record its slot takes, or null; the stream is put back where it was.
  std::vector<const Slot*> extrasOfSlotLines(std::istream& slots);

  GranularizeOptions options_;
  KeyTableChoice keyTable_;
  const bool singlePass_;          // no -f: the input files are complete
  int64_t monitorInterval_;        // 0 once the last pass has begun
  std::optional<int64_t> endTime_;  // of -F, real clock seconds

  std::string slotsFileName_;
  DatedName slotsName_;
  int slotsDate_ = 0;
  int heldSlotsDate_ = 0;  // the day of the slots held, which a rollover leaves behind
  std::string extrasFileName_;
  DatedName extrasName_;
  int lastRolloverDate_ = 0;  // the day the input last moved on to
  bool inputHeld_ = false;    // the last pass stayed on a day the writer had not left

  int outputDate_ = 0;
  bool datedOutput_ = false;
  std::string draftOf_;  // the day's granule file that the draft is to replace
  std::string draft_;    // empty without a draft
  platform::win::FileOutputStream outputFile_;
  std::ostream* out_;

  std::ifstream slotStream_;
  std::ifstream extrasStream_;
  SlotList slots_;
  FoldProgress fold_;  // over the slot file read
  SlotList extras_;
  int64_t passTime_ = 0;
};

// Writes "GRANULARIZE TERMINATING" to the standard error stream the first
// time it finds terminationPending set.
void announceTermination();
