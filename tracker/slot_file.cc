#include "tracker/slot_file.h"

#include <fstream>
#include <sstream>

#include "common/version.h"

TV_VERSION_RECORD(slot_file_cc)

namespace tracker {
namespace {

struct SlotFile {
  std::ofstream stream;
  std::string day;
};

SlotFile& slotFile() {
  static SlotFile file;
  return file;
}

// A run that was killed while its last line was being written may have left
// that line without its end; the next line must not be glued onto it.
void endTornLine(const std::string& name, std::ofstream& stream) {
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() <= 0) return;
  in.seekg(-1, std::ios::end);
  char last = '\n';
  in.get(last);
  if (last != '\n') stream << '\n' << std::flush;
}

}  // namespace

bool openSlotFile(const std::string& day) {
  SlotFile& file = slotFile();
  if (file.stream.is_open()) file.stream.close();
  file.stream.clear();
  const std::string name = "tracker_slots" + day + ".out";
  file.stream.open(name, std::ios::out | std::ios::app | std::ios::binary);
  if (!file.stream.is_open()) return false;
  endTornLine(name, file.stream);
  return true;
}

const std::string& slotFileDay() { return slotFile().day; }

void setSlotFileDay(const std::string& day) { slotFile().day = day; }

void appendSlotLine(const Slot& slot) {
  std::ostringstream line;
  line << slot << '\n';
  const std::string text = line.str();
  SlotFile& file = slotFile();
  file.stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.stream.flush();
}

void closeSlotFile() {
  SlotFile& file = slotFile();
  if (!file.stream.is_open()) return;
  file.stream.flush();
  file.stream.close();
}

}  // namespace tracker
