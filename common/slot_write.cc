// Writing the two text forms of a slot.
#include "common/slot.h"

TV_VERSION_RECORD(slot_write_cc)

namespace {

const std::string kStartTime = "StartTime";
const std::string kEndTime = "EndTime";

// The times first, then every other key in key order that the table does
// not keep internal.
template <typename WritePair>
void writeInOrder(const Slot& slot, WritePair writePair, const SlotExtraPair* extra) {
  KeyInfoPtr table = Slot::keyInfo();
  auto start = slot.find(kStartTime);
  auto finish = slot.find(kEndTime);
  if (start != slot.end()) writePair(start->first, start->second);
  if (finish != slot.end()) writePair(finish->first, finish->second);
  if (extra != nullptr) writePair(extra->first, extra->second);
  for (auto it = slot.begin(); it != slot.end(); ++it) {
    if (it == start || it == finish || table->isInternalOnly(it->first)) continue;
    writePair(it->first, it->second);
  }
}

char pipeSafeChar(char c) { return c == '\n' || c == '|' ? ' ' : c; }

void writePipePair(std::ostream& out, const std::string& key, const std::string& value) {
  out << key << ':';
  std::string safe(value);
  for (char& c : safe) c = pipeSafeChar(c);
  out << safe << '|';
}

void xmlEscape(std::ostream& out, const std::string& value) {
  size_t done = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char* entity = value[i] == '&' ? "&amp;" : value[i] == '<' ? "&lt;" : nullptr;
    if (entity == nullptr) continue;
    out.write(value.data() + done, static_cast<std::streamsize>(i - done));
    out << entity;
    done = i + 1;
  }
  out.write(value.data() + done, static_cast<std::streamsize>(value.size() - done));
}

void writeXmlElement(std::ostream& out, const std::string& key, const std::string& value) {
  out << '<' << key << '>';
  xmlEscape(out, value);
  out << "</" << key << '>';
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Slot& slot) {
  out << '|';
  writeInOrder(slot, [&out](const std::string& k, const std::string& v) { writePipePair(out, k, v); }, nullptr);
  return out;
}

std::ostream& operator<<(std::ostream& out, const SlotList& list) {
  for (const SlotPtr& slot : list) out << *slot << '\n' << std::flush;
  return out;
}

void writeXml(std::ostream& out, const Slot& slot, const SlotExtraPair* extra) {
  out << "<slot>";
  writeInOrder(slot, [&out](const std::string& k, const std::string& v) { writeXmlElement(out, k, v); }, extra);
  out << "</slot>\n" << std::flush;
}
