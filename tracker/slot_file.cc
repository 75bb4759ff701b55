#include "tracker/slot_file.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "common/granularize.h"
#include "common/utils.h"
#include "common/version.h"
#include "platform/win/writable_file.h"

TV_VERSION_RECORD(slot_file_cc)

namespace tracker {
namespace {

struct SlotFile {
  platform::win::WritableFile file;
  std::string day;
};

SlotFile& slotFile() {
  static SlotFile file;
  return file;
}

}  // namespace

bool openSlotFile(const std::string& day, std::string* why) {
  SlotFile& slots = slotFile();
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
  if (slots.file.IsOpen()) slots.file.WriteOnce(line.str());
}

void closeSlotFile() {
  slotFile().file.Close();
  setSlotWriterDay(0);
}

}  // namespace tracker
