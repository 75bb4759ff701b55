#include "common/granularize_run.h"

#include <algorithm>
#include <atomic>
#include <boost/make_shared.hpp>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/granule.h"
#include "common/granule_append_turn.h"
#include "common/granule_file_draft.h"
#include "common/line_reader.h"
#include "common/midnight_depth.h"
#include "common/slot_pool.h"
#include "common/message_error.h"
#include "common/settings.h"
#include "common/trace.h"
#include "common/utils.h"
#include "platform/win/clock.h"
#include "platform/win/paced_work.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(granularize_run_cc)

// The run's statements belong to granularize_main's trace scope.
#define RUN_TRACE(level, message) TRACE_AS("[granularize]", "granularize_main", level, message)

namespace {

namespace clock = platform::win::clock;

// How often a pause looks at terminationPending, which a signal handler
// sets without waking anyone.
constexpr int64_t kPauseSliceMicros = 100'000;

// How many slots a single pass reads before it folds them into granules: the
// slots of written granules then leave memory.
constexpr size_t kSlotsPerFold = 256;

struct StopRequest {
  std::mutex mu;
  std::condition_variable cv;
  std::atomic<bool> requested{false};
};

StopRequest& stopRequest() {
  static StopRequest* stop = new StopRequest;  // the tracker's thread may outlive statics
  return *stop;
}

int64_t now() { return clock::Time(); }

std::atomic<int>& writerDay() {
  static std::atomic<int> day{0};
  return day;
}

// Same device and inode, so that links and other spellings of the name are
// caught too; or, for an input that does not exist yet (a monitoring run
// waits for it), the same path.
bool sameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::equivalent(a, b, error) && !error) return true;
  std::error_code errorA, errorB;
  const fs::path pathA = fs::weakly_canonical(a, errorA);
  const fs::path pathB = fs::weakly_canonical(b, errorB);
  return !errorA && !errorB && pathA == pathB;
}

void refuseInputAsOutput(const std::string& output, const std::string& input, const char* what) {
  if (sameFile(output, input)) {
    throw MessageError("Refusing to write granules to " + output + ": it is the " + what + " " + input);
  }
}

std::string expandDayPattern(const std::string& pattern, int day) {
  std::string name = pattern;
  size_t at = name.find("%d");
  if (at != std::string::npos) name.replace(at, 2, intToString(day));
  return name;
}

}  // namespace

void requestGranularizeStop() {
  StopRequest& stop = stopRequest();
  {
    std::lock_guard<std::mutex> g(stop.mu);
    stop.requested = true;
  }
  stop.cv.notify_all();
}

void clearGranularizeStop() { stopRequest().requested = false; }

void setSlotWriterDay(int day) { writerDay().store(day, std::memory_order_release); }

int slotWriterDay() { return writerDay().load(std::memory_order_acquire); }

void announceTermination() {
  static std::atomic<bool> announced{false};
  if (terminationPending && !announced.exchange(true)) std::cerr << "GRANULARIZE TERMINATING" << std::endl;
}

DatedName parseDatedName(const std::string& name) {
  DatedName dated;
  size_t out = name.find(".out");
  if (out == std::string::npos) return dated;
  size_t digits = out;
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  dated.dated = true;
  dated.date = leadingInt(name.substr(digits, out - digits));
  dated.prefix = name.substr(0, digits);
  return dated;
}

GranularizeRun::GranularizeRun(const GranularizeOptions& options, KeyTableChoice keyTable)
    : options_(options),
      keyTable_(keyTable),
      singlePass_(options.monitorInterval < 1),
      monitorInterval_(options.monitorInterval),
      out_(&std::cout) {}

void GranularizeRun::start() {
  const GranularizerSettings& settings = granularizerSettings;
  if (options_.monitorMaxTime != -1) endTime_ = now() + options_.monitorMaxTime;
  RUN_TRACE(2, "start granularize");
  if (!settings.crashKey.empty()) {
    RUN_TRACE(3, "Warning: will induce deliberate crash when key " << settings.crashKey << " encountered");
  }
  if (keyTable_ == KeyTableChoice::kFromOptions) Slot::setKeyFile(options_.keyFileName);

  // A run started again after midnight while the writer still has slots of
  // the day before to write (its writes failed) keeps to that day, as the
  // run that saw midnight would have: the day's last granule is written
  // once its slots are all in.
  const int today = dateOf(now());
  const int writer = slotWriterDay();
  const int startDate = monitorInterval_ > 0 && writer != 0 && writer < today ? writer : today;
  const std::string startDay = intToString(startDate);
  slotsFileName_ = options_.slotsFileName.value_or("tracker_slots" + startDay + ".out");
  slotsName_ = parseDatedName(slotsFileName_);
  slotsDate_ = slotsName_.date;
  // An extras file is held against the slot file's day only when that name
  // carries one. The name is settled before the output opens, which must
  // not be either input.
  const std::string extrasAsNamed = options_.extrasFileName.value_or("tracker_email" + startDay + ".out");
  extrasName_ = parseDatedName(extrasAsNamed);
  const bool extrasOfSlotsDay = extrasName_.dated && slotsName_.dated;
  const bool extrasMoved = extrasOfSlotsDay && extrasName_.date != slotsDate_;
  extrasFileName_ = extrasMoved ? extrasName_.prefix + intToString(slotsDate_) + ".out" : extrasAsNamed;
  outputDate_ = startDate;

  if (options_.outputFileName) {
    datedOutput_ = options_.outputFileName->find("%d") != std::string::npos;
    const std::string name = expandDayPattern(*options_.outputFileName, outputDate_);
    const GranuleAppendTurn turn;
    // A day before today is begun as at an output rollover: its file keeps
    // the granules it holds until the draft, from the day's whole slot
    // file, takes its place. So is a day the clock came back to from the
    // next one: its file may hold the day's last granule, written once the
    // day was over, which the passes keep back while the clock is in it
    // again.
    if (datedOutput_ && monitorInterval_ > 0 && (startDate != today || nextDayBegun())) {
      beginDayOutput(name);
    } else {
      openOutput(name);
      *out_ << "<header></header>" << std::endl;
    }
    if (datedOutput_ && monitorInterval_ > 0) cleanupOldGranules();
    RUN_TRACE(2, "output filename is " << *options_.outputFileName);
  } else {
    *out_ << "<header></header>" << std::endl;
  }

  RUN_TRACE(2, "slots filename is " << slotsFileName_);
  if (slotsName_.dated) {
    RUN_TRACE(2, "Slots file looks to be for date " << slotsDate_ << " with prefix " << slotsName_.prefix);
  }
  std::string why;
  if (!openInputFile(slotStream_, slotsFileName_, "slot", &why)) {
    if (monitorInterval_ < 1) {
      RUN_TRACE(3, "Failed to open " << slotsFileName_);
      // A missing file is the common case and says no more; a refused one
      // says why.
      throw MessageError("Failed to open " + slotsFileName_ + (errno == ENOENT ? "" : ": " + why));
    }
    RUN_TRACE(2, "Failed to open " << slotsFileName_ << ", try again later");
  }

  RUN_TRACE(2, "extras file name is " << extrasAsNamed);
  if (extrasOfSlotsDay) {
    if (extrasMoved) {
      RUN_TRACE(3, "Extra info file is for a different date, extra=" << extrasName_.date << ", slots=" << slotsDate_);
    }
    RUN_TRACE(2, "Extras file looks to be for date " << slotsDate_ << " with prefix " << extrasName_.prefix);
  }
  if (!openInputFile(extrasStream_, extrasFileName_, "e-mail record")) {
    RUN_TRACE(2, "No extra info file of name " << extrasFileName_ << " found, continuing without for now");
  }
}

GranularizeRun::~GranularizeRun() { dropDraft(); }

void GranularizeRun::openOutput(const std::string& name, platform::win::WriteStart start) {
  // Opening truncates: a forgotten option value (-o tracker_slots20240311.out)
  // would wipe the day's record before a line of it was read.
  refuseInputAsOutput(name, slotsFileName_, "slot file");
  refuseInputAsOutput(name, extrasFileName_, "e-mail record file");
  std::string why;
  // Granules written to a file that did not open would be lost unnoticed.
  if (!outputFile_.Open(name, start, platform::win::NewFileMode::kOwnerOnly, &why)) {
    throw MessageError("Failed to open " + name + ": " + why);
  }
  out_ = &outputFile_;
  // A file written from its start (a run started again, a new day's file)
  // holds no granule yet: its first one repeats none.
  if (start != platform::win::WriteStart::kAppend) forgetLastWrittenGranule();
}

void GranularizeRun::cleanupOldGranules() {
  const int threshold = granularizerSettings.cleanupGranulesThreshold;
  cleanupOldFiles(outputDate_, threshold, "tracker_granules");
  cleanupOldFiles(outputDate_, threshold, "tracker_granules(done)");
}

void GranularizeRun::readNewLines(std::ifstream& stream, const std::string& name, SlotList& list,
                                  const char* what, const char* plural) {
  if (!stream.is_open()) {
    RUN_TRACE(1, "try to open " << what << " file " << name);
    openInputFile(stream, name, what == std::string_view("slot") ? "slot" : "e-mail record");
  }
  if (!stream.is_open()) return;
  const size_t before = list.size();
  Slot::readSlotFile(stream, list, singlePass_);
  if (list.size() > before) RUN_TRACE(1, "Read in " << list.size() - before << " new " << plural);
}

bool GranularizeRun::pass() {
  announceTermination();
  const bool trackerEnding = stopRequest().requested;
  if (terminationPending || trackerEnding) {
    RUN_TRACE(2, "termination pending, so set timeout to zero to force end on this loop...");
    monitorInterval_ = 0;
  }
  if (endTime_ && now() > *endTime_) {
    RUN_TRACE(2, "time is now after endtime of " << *endTime_ << " so force end on this loop...");
    monitorInterval_ = 0;
  }
  RUN_TRACE(0, "-----------------------");
  if (singlePass_) {
    const GranuleAppendTurn turn;
    granularizeCompleteFiles();
    out_->flush();
    refuseLostOutput("granules");
    return false;
  }

  // Taken before the read: a writer that had left the day by then had
  // written all of the day's slots, and this read takes them to the end.
  const int writerDay = slotWriterDay();
  const bool slotsWereOpen = slotStream_.is_open();
  readNewLines(slotStream_, slotsFileName_, slots_, "slot", "slots");
  // A day's file opened by name, after the input moved on to a day whose
  // file did not exist yet, is now the file of its own day.
  if (!slotsWereOpen && slotStream_.is_open() && slotsName_.dated) slotsDate_ = parseDatedName(slotsFileName_).date;
  heldSlotsDate_ = slotsDate_;
  readNewLines(extrasStream_, extrasFileName_, extras_, "extras", "extras");

  if (!extras_.empty()) Slot::addExtraInfo(slots_, extras_, granularizerSettings.extraInfoKey);
  if (granularizerSettings.dropIdle) Slot::anonymizeIdle(slots_);
  passTime_ = now();
  // The tracker's end keeps back a granule whose period still runs: an
  // import before the next start would take it, unfinished, for the whole
  // granule. Its slots stay in the slot file, and the next start writes it.
  bool holdBack = monitorInterval_ > 0 || (trackerEnding && !lastGranuleHasEnded());
  // Past midnight (or after the clock was set) the writer may still write
  // the day's last slot: its file is not left before the writer has left it.
  inputHeld_ = slotsName_.dated && writerDay != 0 && writerDay == slotsDate_;
  bool rolledOver = false;
  // The tracker's end follows the writer to the day it went on to, as a
  // pass while it ran would have: what the day's file holds once the tracker
  // ended is then the same whenever the last pass came before.
  if ((monitorInterval_ > 0 || trackerEnding) && !inputHeld_) {
    // The old day's last granule is written when that day is over. After
    // the clock went back to an earlier day its period is still to come:
    // written now it would be taken, unfinished, for the whole granule.
    const bool oldDayOver = lastGranuleHasEnded();
    rolledOver = rollInputOver();
    if (rolledOver) holdBack = !oldDayOver;
  }
  const GranuleAppendTurn turn;
  writeAllGranules(holdBack);
  // The slots of the day moved to fold from that day's own first granule,
  // and its granules repeat none of the old day's, also where both days go
  // to one file.
  if (rolledOver) {
    fold_ = FoldProgress();
    forgetLastWrittenGranule();
  }
  refuseLostOutput("granules");
  if (!draft_.empty()) {
    if (slotStream_.is_open() && slotsDate_ == outputDate_) {
      putDraft(holdBack);
    } else if (monitorInterval_ == 0) {
      dropDraft();  // the day's slots were never read: its file stays as it is
    }
  }
  return monitorInterval_ > 0 || rolledOver;
}

// Granules written are gone from the slots held, also when the write
// failed (a full disk): the run ends as failed rather than go on without
// them, and the next run writes the day again from its slot file.
void GranularizeRun::refuseLostOutput(const char* what) {
  if (*out_) return;
  const std::string name = !draft_.empty() ? draft_
                           : options_.outputFileName ? expandDayPattern(*options_.outputFileName, outputDate_)
                                                     : "the standard output";
  RUN_TRACE(3, "could not write the " << what << " to " << name);
  throw MessageError("Failed to write the " + std::string(what) + " to " + name);
}

bool GranularizeRun::lastGranuleHasEnded() const {
  int64_t end = 0;
  const bool slotEnds = !slots_.empty() && slots_.back()->findEndTime(end);
  if ((!slotEnds && fold_.held.empty()) || !slotsName_.dated) return true;
  const int today = dateOf(passTime_);
  if (slotsDate_ != today) return slotsDate_ < today;
  const int64_t G = granularizerSettings.granuleSize;
  int64_t granuleEnd = !slotEnds ? 0 : end <= 0 ? G : (end + G - 1) / G * G;
  if (!fold_.held.empty()) granuleEnd = std::max(granuleEnd, fold_.held.rbegin()->first + G);
  return granuleEnd <= secondsSinceMidnight(passTime_);
}

// Moves the slot file on towards today's; true when this pass must write the
// old day's last granule. A day whose file is still missing is moved to once:
// later passes keep trying its file by name without moving again.
bool GranularizeRun::rollInputOver() {
  if (!slotsName_.dated || !isValidDate(slotsDate_)) return false;
  if (!openNextDatedFile(slotStream_, slotsDate_, slotsName_.prefix, slotsFileName_)) return false;
  const int newDate = parseDatedName(slotsFileName_).date;
  if (newDate == lastRolloverDate_) return false;
  // Once its file is open the day may be moved to again, after the clock
  // went back and forth across midnight.
  lastRolloverDate_ = slotStream_.is_open() ? 0 : newDate;
  RUN_TRACE(2, "INPUT ROLLOVER: next loop will read slots from file for " << newDate);
  if (extrasName_.dated) {
    RUN_TRACE(2, "INPUT ROLLOVER: next loop will read extras from file for " << newDate);
    openDatedFile(extrasStream_, newDate, extrasName_.prefix, extrasFileName_, "e-mail record");
    extras_.clear();
  }
  return true;
}

// A step back in time ends a granulator; the slots from the step on are
// folded by the next one, in the same pass: a granule lived again after the
// clock went back is written as soon as it has ended, also in the pass
// that writes the day anew from its slot file at a start. A granule held
// at a step back is written also when no slot is left.
void GranularizeRun::writeAllGranules(bool holdBack) {
  bool steppedBack = true;
  while ((!slots_.empty() || !fold_.held.empty()) && steppedBack) {
    steppedBack = !granularize(slots_, granularizerSettings.granuleSize, holdBack, *out_, &fold_,
                               depthPastMidnight(), depthPastUnseenMidnight());
  }
}

// The files are complete: the pass holds neither the day's text nor its
// slots. Each slot is read when the granules reach it, given its extra and
// made anonymous if idle just as the whole list would be, and leaves memory
// with its granule.
void GranularizeRun::granularizeCompleteFiles() {
  const GranularizerSettings& settings = granularizerSettings;
  readNewLines(extrasStream_, extrasFileName_, extras_, "extras", "extras");
  // The e-mail records are lined up over the whole file before its slots are
  // read again from the start. Input that cannot be read twice (a pipe) is
  // held in memory for that.
  std::istream* slots = &slotStream_;
  std::stringstream held;
  if (!extras_.empty() && slotStream_.tellg() == std::streampos(-1)) {
    slotStream_.clear();
    held << slotStream_.rdbuf();
    held.clear();  // an empty pipe leaves the copy failed
    slots = &held;
  }
  const std::vector<const Slot*> extraOf = extrasOfSlotLines(*slots);
  const KeyInfoPtr table = Slot::keyInfo();
  passTime_ = now();

  heldSlotsDate_ = slotsDate_;
  std::optional<Granulator> granulator(std::in_place, slots_, settings.granuleSize, false, *out_, &fold_,
                                       depthPastMidnight(), depthPastUnseenMidnight());
  // A step back in time ends a granulator; the slots from the step on start
  // the next one, as another call of granularize would.
  auto foldSlotsRead = [&] {
    while (!granulator->advance()) {
      granulator.emplace(slots_, settings.granuleSize, false, *out_, &fold_, depthPastMidnight(),
                         depthPastUnseenMidnight());
    }
  };
  size_t line = 0, read = 0;
  forEachLine(*slots, true, [&](std::string_view text) {
    const size_t lineNumber = line++;
    SlotPtr slot = slot_pool::fromLine(text);
    if (slot->empty()) return;
    // Lines written after the extras were lined up have none.
    if (lineNumber < extraOf.size() && extraOf[lineNumber] != nullptr) slot->giveExtraInfo(*extraOf[lineNumber]);
    if (settings.dropIdle) slot->anonymizeIfIdle(*table);
    slots_.push_back(std::move(slot));
    if (++read % kSlotsPerFold == 0) foldSlotsRead();
  });
  RUN_TRACE(1, "Read in " << read << " new slots");
  foldSlotsRead();
  granulator->finish();
}

// Read when asked: while the clock is back in the day before, the next
// day's file still grows. The console program and a day written again at a
// start read it as the running tracker does, so all write the same day.
DepthPastMidnight GranularizeRun::depthPastMidnight() const {
  if (!slotsName_.dated || !isValidDate(heldSlotsDate_)) return {};
  const std::string nextDay = nextDaySlotFile(heldSlotsDate_);
  return [nextDay] { return depthPastMidnightOf(nextDay); };
}

// The clock is still back while it reads the day held, or one before it.
DepthPastMidnight GranularizeRun::depthPastUnseenMidnight() const {
  if (!slotsName_.dated || !isValidDate(heldSlotsDate_)) return {};
  const std::string nextDay = nextDaySlotFile(heldSlotsDate_);
  const int day = heldSlotsDate_;
  return [nextDay, day] { return depthPastUnseenMidnightOf(nextDay, dateOf(now()) <= day); };
}

std::string GranularizeRun::nextDaySlotFile(int day) const {
  return slotsName_.prefix + intToString(nextDate(day)) + ".out";
}

bool GranularizeRun::nextDayBegun() const {
  std::error_code error;
  return slotsName_.dated && isValidDate(slotsDate_) && std::filesystem::exists(nextDaySlotFile(slotsDate_), error);
}

// Lining up walks the slots from the last to the first, so it reads the whole
// slot file once before the pass that builds the slots reads it again.
std::vector<const Slot*> GranularizeRun::extrasOfSlotLines(std::istream& slots) {
  if (extras_.empty()) return {};
  const std::streampos start = slots.tellg();
  std::vector<const Slot*> extraOf = lineUpExtraInfo(slots, extras_, granularizerSettings.extraInfoKey);
  slots.clear();
  if (!slots.seekg(start)) throw MessageError("Failed to read " + slotsFileName_ + " a second time");
  return extraOf;
}

void GranularizeRun::pauseAfterPass() {
  StopRequest& stop = stopRequest();
  const int64_t deadline = clock::ElapsedMicros() + monitorInterval_ * 1'000'000;
  platform::win::ReportWorkDue(kGranularizePasses, deadline);
  {
    std::unique_lock<std::mutex> lock(stop.mu);
    while (!stop.requested && clock::ElapsedMicros() < deadline) {
      clock::WaitUntil(lock, stop.cv, std::min(deadline, clock::ElapsedMicros() + kPauseSliceMicros),
                       [&stop] { return stop.requested.load(); });
      announceTermination();
    }
  }
  const int passDate = dateOf(passTime_);
  // The output follows the input to the new day, so that a slot of the old
  // day read late still goes into the old day's file.
  if (!datedOutput_ || passDate == outputDate_ || inputHeld_) return;
  const GranuleAppendTurn turn;
  int nextDate = passDate;
  if (passDate > outputDate_) {
    writeAllGranules(false);
    refuseLostOutput("day's last granules");
    // An input more than a day behind the clock (the writer kept a day's
    // slots while writes failed over more than one midnight) reads each
    // day's slot file in turn: each goes to its own day's granule file.
    if (slotStream_.is_open() && slotsDate_ > outputDate_ && slotsDate_ < passDate) nextDate = slotsDate_;
  } else {
    // The clock went back to an earlier day. The slots held belong to the
    // later day's granule still to come; they stay in that day's slot file,
    // from which the later day is written again when the clock reaches it
    // or at the next start.
    slots_.clear();
  }
  // A draft of a day the input has read to its end and left holds the
  // whole day.
  if (!draft_.empty() && passDate > outputDate_ && slotsDate_ > outputDate_) {
    putDraft(false);
  } else {
    dropDraft();
  }
  outputDate_ = nextDate;
  const std::string name = expandDayPattern(*options_.outputFileName, outputDate_);
  beginDayOutput(name);
  RUN_TRACE(2, "OUTPUT ROLLOVER: now outputting to " << name);
  cleanupOldGranules();
}

// Another day's output: a file begun with its header, or a draft where the
// day's granule file is there already.
void GranularizeRun::beginDayOutput(const std::string& name) {
  if (slotsName_.dated && std::filesystem::exists(name)) {
    startDraft(name);
  } else {
    openOutput(name);
    *out_ << "<header></header>" << std::endl;
  }
}

// A day whose granule file is there already (the clock went back, or forth
// again, across midnight) is written anew from the start of its slot file,
// to a draft; the day's file stays as it is until the draft takes its place.
// The day's first granule continues nothing written before.
void GranularizeRun::startDraft(const std::string& name) {
  draftOf_ = name;
  draft_ = granuleFileDraftName(name);
  openOutput(draft_, platform::win::WriteStart::kCreateNew);
  *out_ << "<header></header>" << std::endl;
  forgetPreviousGranules();
}

// The pass has written the draft from the day's slot file. The draft takes
// the file's place unless that would take a granule from it: a granule held
// back now that the file holds already (written when its day was over) is
// written whole, and a file that still holds more lines stays as it is.
// Either way the next passes add to the day's file.
void GranularizeRun::putDraft(bool heldBack) {
  const std::string old = fileContents(draftOf_);
  std::string drafted = fileContents(draft_);
  if (heldBack && old.size() > drafted.size() && old.starts_with(drafted)) {
    writeAllGranules(false);
    refuseLostOutput("granules");
    drafted = fileContents(draft_);
  }
  DraftOutcome outcome = DraftOutcome::kSame;
  std::string why;
  if (std::count(old.begin(), old.end(), '\n') > std::count(drafted.begin(), drafted.end(), '\n')) {
    RUN_TRACE(2, "kept " << draftOf_ << ", which holds more than its slot file gives");
    DeleteFile(draft_.c_str());
  } else {
    outcome = putGranuleFileDraft(draft_, draftOf_, &why);
  }
  if (outcome == DraftOutcome::kFailed) {
    // The granules drafted are no longer held: the next run writes the day again.
    RUN_TRACE(3, "could not write " << draftOf_ << " anew: " << why);
    throw MessageError("Failed to write " + draftOf_ + " anew: " + why);
  }
  // A draft put in place is the day's file, still open for the next passes.
  if (outcome != DraftOutcome::kReplaced) openOutput(draftOf_, platform::win::WriteStart::kAppend);
  draft_.clear();
  draftOf_.clear();
}

void GranularizeRun::dropDraft() {
  if (draft_.empty()) return;
  outputFile_.Close();
  DeleteFile(draft_.c_str());
  draft_.clear();
  draftOf_.clear();
}
