// Reading the two text forms of a slot, and slot files.
#include <boost/make_shared.hpp>
#include <cerrno>

#include "common/line_reader.h"
#include "common/message_error.h"
#include "common/slot.h"
#include "common/slot_line.h"
#include "common/trace.h"
#include "platform/win/readable_file.h"

TV_VERSION_RECORD(slot_read_cc)

namespace {

void appendSlotOfLine(std::string_view line, SlotList& list) {
  SlotPtr slot = boost::make_shared<Slot>(line);
  if (!slot->empty()) list.push_back(std::move(slot));
}

}  // namespace

Slot::Slot(std::string_view line) {
  TRACE_FUNCTION("Slot", "Slot");
  TRACE(0, "build slot from line:" << line);
  readSlotLine(line, *this);
}

void Slot::readSlotFile(std::ifstream& stream, SlotList& list, bool takeUnterminatedLine) {
  TRACE_FUNCTION("Slot", "readSlotFile");
  if (!stream.is_open()) {
    TRACE(3, "slot stream is not open");
    throw MessageError("slot stream is not open");
  }
  std::streamoff consumed = 0;
  std::streampos start = stream.tellg();
  // A stream without positions (a pipe) cannot give back a line read in
  // part: all it holds is taken now.
  const bool followable = start != std::streampos(-1);
  consumed = forEachLine(stream, takeUnterminatedLine || !followable,
                         [&list](std::string_view line) { appendSlotOfLine(line, list); });
  TRACE(0, "move to end of file");
  stream.clear();
  if (followable) {
    stream.seekg(start + consumed);
  } else {
    stream.seekg(0, std::ios::end);
  }
}

void Slot::readSlotFile(const std::string& fileName, SlotList& list) {
  TRACE_FUNCTION("Slot", "readSlotFile");
  std::ifstream stream;
  std::string why;
  if (!platform::win::OpenReadStream(stream, fileName, &why)) {
    const bool missing = errno == ENOENT;
    TRACE(3, "Failed to open " << fileName);
    // A missing file says no more; a refused one (a FIFO, a device, a
    // folder) says why.
    throw MessageError("Failed to open " + fileName + (missing ? "" : ": " + why));
  }
  readSlotFile(stream, list, true);
}
