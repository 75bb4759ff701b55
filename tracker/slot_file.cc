#include "tracker/slot_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/granularize.h"
#include "common/trace.h"
#include "common/utils.h"
#include "common/version.h"
#include "platform/win/tell_once.h"
#include "platform/win/writable_file.h"

TV_VERSION_RECORD(slot_file_cc)

namespace tracker {
namespace {

// A day's slot file and the lines a failed write left for it: they go out
// ahead of the next line, so that a write refused for a while (a full disk)
// loses no slot.
struct DayFile {
  platform::win::WritableFile file;
  std::string day;  // eight digits; empty when there is none
  std::string unwritten;
  // The start of the line a short write cut, in the file while its rest
  // waits in `unwritten`.
  std::string cut;
  // Its file may not be written (a folder or a link in its place, no
  // permission): its lines wait for that to change, not for free space.
  bool refused = false;
};

struct SlotFile {
  DayFile current;
  // The days the sampler left with lines still to write, each day once:
  // they belong to that day's file alone. More than one after a second
  // change of day while writes fail (midnight, or the clock set back).
  std::vector<DayFile> left;
  std::string day;  // the sampler's day
};

SlotFile& slotFile() {
  static SlotFile file;
  return file;
}

std::string pathOf(const std::string& day) {
  // By its full path, so that a refusal names the file wherever it is read.
  std::error_code error;
  return (std::filesystem::current_path(error) / ("tracker_slots" + day + ".out")).string();
}

// Writes the lines still to go in one write; true when none is left. A
// short write leaves the rest of its line, never the line again: the file
// holds only whole lines once the rest is out.
bool writeUnwritten(DayFile& slots) {
  if (slots.unwritten.empty() || !slots.file.IsOpen()) return slots.unwritten.empty();
  size_t written = 0;
  if (slots.file.WriteOnce(slots.unwritten, &written)) {
    slots.unwritten.clear();
    slots.cut.clear();
    return true;
  }
  const int error = errno;
  // What went out of a line cut short: what follows the last line end sent.
  const std::string_view sent(slots.unwritten.data(), written);
  const size_t lineEnd = sent.rfind('\n');
  if (lineEnd != std::string_view::npos) {
    slots.cut.assign(sent.substr(lineEnd + 1));
  } else {
    slots.cut.append(sent);
  }
  slots.unwritten.erase(0, written);
  TRACE_AS("[tracker]", "writeUnwritten", 3,
           "could not write slots to tracker_slots" << slots.day << ".out, kept for the next write: "
                                                     << std::strerror(error));
  return false;
}

// The granularizer may leave a day once its last slot is in the file: the
// earliest day with slots still to write is announced. A later day left
// when the clock was set back is written anew from its slot file once the
// clock reaches it again, so it holds the granularizer nowhere. Nor does a
// day left whose file may not be written: held there, the granularizer
// would write no granule of today for as long as the tracker runs.
void announceWriterDay(const SlotFile& slots) {
  int earliest = slots.current.day.empty() ? 0 : leadingInt(slots.current.day);
  for (const DayFile& left : slots.left) {
    const int day = leadingInt(left.day);
    if (!left.refused && (earliest == 0 || day < earliest)) earliest = day;
  }
  setSlotWriterDay(earliest);
}

// Opens the day's file for appending. A run that was killed while its last
// line was being written may have left that line without its end; the next
// line must not be glued onto it.
bool openDayFile(DayFile& slots, const std::string& day, std::string* why) {
  const bool opened = slots.file.Open(pathOf(day), platform::win::WriteStart::kAppend,
                                      platform::win::NewFileMode::kOwnerOnly, why);
  // A kind of file that may not be written is refused as "permission denied".
  slots.refused = !opened && errno == EACCES;
  if (!opened) return false;
  if (slots.file.EndsWithLineEnd() == false) slots.unwritten.insert(0, "\n");
  return true;
}

// Writes the day's lines still to go, opening its file first where an
// earlier open was refused; true when none is left.
bool writeDayLines(DayFile& slots) {
  if (slots.unwritten.empty()) return true;
  if (!slots.file.IsOpen()) {
    std::string why;
    if (!openDayFile(slots, slots.day, &why)) {
      TRACE_AS("[tracker]", "writeDayLines", 3, "slots kept for the next write: " << why);
      return false;
    }
  }
  return writeUnwritten(slots);
}

// Writes what the days left still hold; a day whose lines are all out is
// closed, and the granularizer may leave it, as it may a day whose file
// was found to be one that may not be written.
void writeLeftDays(SlotFile& slots) {
  if (slots.left.empty()) return;
  for (auto left = slots.left.begin(); left != slots.left.end();) {
    left = writeDayLines(*left) ? slots.left.erase(left) : std::next(left);
  }
  announceWriterDay(slots);
}

std::string timeOfDay(int64_t seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

// What the user loses with a day's lines that could not be written: the
// time from the first slot's start to the last one's end. The first line
// may be the rest of one cut short, which holds no time.
std::string lostTime(const std::string& unwritten) {
  int64_t first = -1, last = -1;
  std::istringstream lines(unwritten);
  for (std::string line; std::getline(lines, line);) {
    const Slot slot(line);
    int64_t start = 0, end = 0;
    if (first < 0 && slot.findStartTime(start)) first = start;
    if (slot.findEndTime(end)) last = std::max(last, end);
  }
  if (first < 0 || last < 0) return "slots";
  return "the slots from " + timeOfDay(first) + " to " + timeOfDay(last);
}

}  // namespace

bool openSlotFile(const std::string& day, std::string* why) {
  SlotFile& slots = slotFile();
  writeLeftDays(slots);
  if (!writeUnwritten(slots.current)) slots.left.push_back(std::move(slots.current));
  // The day may have been left with lines still to write (the clock set
  // back across midnight and forward again): they go out ahead of its new
  // ones, through the file already open.
  DayFile next;
  next.day = day;
  const auto kept = std::find_if(slots.left.begin(), slots.left.end(), [&day](const DayFile& left) {
    return left.day == day;
  });
  if (kept != slots.left.end()) {
    next = std::move(*kept);
    slots.left.erase(kept);
  }
  slots.current = std::move(next);
  const bool opened = slots.current.file.IsOpen() || openDayFile(slots.current, day, why);
  writeUnwritten(slots.current);
  announceWriterDay(slots);
  return opened;
}

const std::string& slotFileDay() { return slotFile().day; }

void setSlotFileDay(const std::string& day) { slotFile().day = day; }

void appendSlotLine(const Slot& slot) {
  SlotFile& slots = slotFile();
  if (slots.current.day.empty()) return;
  std::ostringstream line;
  line << slot << '\n';
  slots.current.unwritten += line.str();
  writeKeptSlotLines();
}

void writeKeptSlotLines() {
  SlotFile& slots = slotFile();
  writeLeftDays(slots);
  writeDayLines(slots.current);
}

void closeSlotFile() {
  SlotFile& slots = slotFile();
  writeLeftDays(slots);
  writeUnwritten(slots.current);
  slots.left.push_back(std::move(slots.current));
  for (DayFile& day : slots.left) {
    if (!day.unwritten.empty()) {
      // The file keeps whole lines only: a line it holds the start of would
      // be read as a slot that ends where its text was cut.
      const int64_t size = day.file.IsOpen() ? day.file.Size() : -1;
      if (!day.cut.empty() && size >= static_cast<int64_t>(day.cut.size())) {
        day.file.CutBack(size - static_cast<int64_t>(day.cut.size()));
        day.unwritten.insert(0, day.cut);
      }
      TRACE_AS("[tracker]", "closeSlotFile", 3,
               "slots lost: tracker_slots" << day.day << ".out could not be written before the end");
      // The trace may lie on the disk that refused them: said where the
      // user sees it too.
      platform::win::TellOnceAsProgram(lostTime(day.unwritten) + " of " + day.day + " could not be written to " +
                                       pathOf(day.day) + " before the end, and are lost");
    }
    day.file.Close();
  }
  slots.left.clear();
  slots.current = DayFile();
  setSlotWriterDay(0);
}

}  // namespace tracker
