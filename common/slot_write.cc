// Writing the two text forms of a slot.
#include "common/slot.h"

#include <algorithm>

#include "common/value_bound.h"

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

// What a value may hold of the line: a byte more than the bound is enough
// to tell that it is cut, and it is written no further.
std::string_view boundedSource(const std::string& value) {
  return std::string_view(value).substr(0, std::min(value.size(), kValueBound + 1));
}

void appendPipePair(std::string& line, const std::string& key, const std::string& value) {
  line += key;
  line += ':';
  const size_t from = line.size();
  for (char c : boundedSource(value)) line += pipeSafeChar(c);
  boundValueAt(line, from);
  line += '|';
}

void appendXmlEscaped(std::string& line, std::string_view value) {
  size_t done = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char* entity = value[i] == '&' ? "&amp;" : value[i] == '<' ? "&lt;" : nullptr;
    if (entity == nullptr) continue;
    line.append(value, done, i - done);
    line += entity;
    done = i + 1;
  }
  line.append(value, done, value.size() - done);
}

void appendXmlElement(std::string& line, const std::string& key, const std::string& value) {
  line += '<';
  line += key;
  line += '>';
  // The bound holds for the value as written, its escapes included.
  const size_t from = line.size();
  appendXmlEscaped(line, boundedSource(value));
  boundValueAt(line, from);
  line += "</";
  line += key;
  line += '>';
}

// A line is built whole and handed to the stream in one call.
std::string& lineBuffer() {
  thread_local std::string line;
  line.clear();
  return line;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Slot& slot) {
  std::string& line = lineBuffer();
  line += '|';
  writeInOrder(slot, [&line](const std::string& k, const std::string& v) { appendPipePair(line, k, v); }, nullptr);
  return out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

std::ostream& operator<<(std::ostream& out, const SlotList& list) {
  for (const SlotPtr& slot : list) out << *slot << '\n' << std::flush;
  return out;
}

void writeXml(std::ostream& out, const Slot& slot, const SlotExtraPair* extra) {
  std::string& line = lineBuffer();
  line += "<slot>";
  writeInOrder(slot, [&line](const std::string& k, const std::string& v) { appendXmlElement(line, k, v); }, extra);
  line += "</slot>\n";
  out.write(line.data(), static_cast<std::streamsize>(line.size())) << std::flush;
}
