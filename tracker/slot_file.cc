#include "tracker/slot_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "common/granularize.h"
#include "common/trace.h"
#include "common/utils.h"
#include "common/version.h"
#include "platform/win/writable_file.h"

TV_VERSION_RECORD(slot_file_cc)

namespace tracker {
namespace {

struct SlotFile {
  platform::win::WritableFile file;
  std::string day;
  // Lines a failed write left: they go out ahead of the next line, so that
  // a write refused for a moment (a full disk) loses no slot.
  std::string unwritten;
};

SlotFile& slotFile() {
  static SlotFile file;
  return file;
}

// Writes the lines still to go in one write; true when none is left.
bool writeUnwritten(SlotFile& slots) {
  if (slots.unwritten.empty() || !slots.file.IsOpen()) return slots.unwritten.empty();
  if (slots.file.WriteOnce(slots.unwritten)) {
    slots.unwritten.clear();
    return true;
  }
  TRACE_AS("[tracker]", "writeUnwritten", 3,
           "could not write slots to the slot file, kept for the next write: " << std::strerror(errno));
  // A short write left part of a line: the lines kept start on a line of their own.
  if (slots.file.EndsWithLineEnd() == false && !slots.unwritten.starts_with('\n')) slots.unwritten.insert(0, "\n");
  return false;
}

// The day's file is left: lines that still cannot be written are lost, as
// they belong to no other day's file.
void leaveUnwritten(SlotFile& slots) {
  if (writeUnwritten(slots)) return;
  TRACE_AS("[tracker]", "leaveUnwritten", 3, "slots lost: the slot file they belong to could not be written");
  slots.unwritten.clear();
}

}  // namespace

bool openSlotFile(const std::string& day, std::string* why) {
  SlotFile& slots = slotFile();
  leaveUnwritten(slots);
  // By its full path, so that a refusal names the file wherever it is read.
  std::error_code error;
  const std::string path = (std::filesystem::current_path(error) / ("tracker_slots" + day + ".out")).string();
  if (!slots.file.Open(path, platform::win::WriteStart::kAppend, platform::win::NewFileMode::kOwnerOnly, why)) {
    return false;
  }
  // A run that was killed while its last line was being written may have
  // left that line without its end; the next line must not be glued onto it.
  if (slots.file.EndsWithLineEnd() == false) slots.file.WriteOnce("\n");
  // The day before had its last slot written before this file was opened:
  // the granularizer may leave it now.
  setSlotWriterDay(leadingInt(day));
  return true;
}

const std::string& slotFileDay() { return slotFile().day; }

void setSlotFileDay(const std::string& day) { slotFile().day = day; }

void appendSlotLine(const Slot& slot) {
  std::ostringstream line;
  line << slot << '\n';
  SlotFile& slots = slotFile();
  if (!slots.file.IsOpen()) return;
  slots.unwritten += line.str();
  writeUnwritten(slots);
}

void closeSlotFile() {
  SlotFile& slots = slotFile();
  leaveUnwritten(slots);
  slots.file.Close();
  setSlotWriterDay(0);
}

}  // namespace tracker
