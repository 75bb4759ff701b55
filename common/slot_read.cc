// Reading the two text forms of a slot, and slot files.
#include <boost/make_shared.hpp>

#include "common/message_error.h"
#include "common/slot.h"
#include "common/trace.h"

TV_VERSION_RECORD(slot_read_cc)

namespace {

constexpr size_t kEnd = std::string_view::npos;

bool isTagNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Keys mostly come in key order: each is placed after the one before.
void assign(Slot& slot, Slot::iterator& hint, std::string_view key, std::string_view value) {
  hint = std::next(slot.insert_or_assign(hint, std::string(key), std::string(value)));
}

// At the head of every pair the cursor stands on a '|'. A pair without its
// closing '|' (the line's unterminated end) is dropped.
void readPipePairs(std::string_view line, size_t pos, Slot& slot) {
  const size_t n = line.size();
  Slot::iterator hint = slot.end();
  for (;;) {
    if (++pos >= n) return;
    size_t colon = line.find(':', pos);
    if (colon == kEnd) return;
    std::string_view key = line.substr(pos, colon - pos);
    pos = colon + 1;
    if (pos >= n) return;
    while (pos < n && line[pos] == ' ') ++pos;
    size_t bar = line.find('|', pos);
    if (bar == kEnd) return;
    size_t valueEnd = bar;
    while (valueEnd > pos && line[valueEnd - 1] == ' ') --valueEnd;
    assign(slot, hint, key, line.substr(pos, valueEnd - pos));
    pos = bar;
  }
}

// Moves past the next '<', takes the run of ASCII letters and digits after
// it as the name, and moves past the next '>'.
std::string_view nextTagName(std::string_view text, size_t& pos) {
  size_t lt = text.find('<', pos);
  if (lt == kEnd) {
    pos = text.size();
    return {};
  }
  size_t start = lt + 1;
  pos = start;
  while (pos < text.size() && isTagNameChar(text[pos])) ++pos;
  std::string_view name = text.substr(start, pos - start);
  size_t gt = text.find('>', pos);
  pos = gt == kEnd ? text.size() : gt + 1;
  return name;
}

// The text up to "</" + name (a prefix match); the cursor moves past the
// next '>' after it. Without a closing tag: empty text, cursor at the end.
std::string_view readElementText(std::string_view text, size_t& pos, std::string_view name) {
  std::string closing = "</";
  closing.append(name);
  size_t close = text.find(closing, pos);
  if (close == kEnd) {
    pos = text.size();
    return {};
  }
  std::string_view element = text.substr(pos, close - pos);
  size_t gt = text.find('>', close);
  pos = gt == kEnd ? text.size() : gt + 1;
  return element;
}

// Every "slot" element's inner elements become keys, their text unchanged
// (no entity is decoded); other elements contribute nothing.
void readXmlElements(std::string_view line, size_t pos, Slot& slot) {
  Slot::iterator hint = slot.end();
  while (pos < line.size()) {
    std::string_view name = nextTagName(line, pos);
    std::string_view text = readElementText(line, pos, name);
    if (name != "slot") continue;
    size_t inner = 0;
    while (inner < text.size()) {
      std::string_view key = nextTagName(text, inner);
      std::string_view value = readElementText(text, inner, key);
      if (!key.empty()) assign(slot, hint, key, value);
    }
  }
}

void appendSlotOfLine(std::string_view line, SlotList& list) {
  SlotPtr slot = boost::make_shared<Slot>(line);
  if (!slot->empty()) list.push_back(std::move(slot));
}

}  // namespace

Slot::Slot(std::string_view line) {
  TRACE_FUNCTION("Slot", "Slot");
  TRACE(0, "build slot from line:" << line);
  size_t start = line.find_first_of("|<");
  if (start == kEnd) return;
  if (line[start] == '|') {
    readPipePairs(line, start, *this);
  } else {
    readXmlElements(line, start, *this);
  }
}

void Slot::readSlotFile(std::ifstream& stream, SlotList& list, bool takeUnterminatedLine) {
  TRACE_FUNCTION("Slot", "readSlotFile");
  if (!stream.is_open()) {
    TRACE(3, "slot stream is not open");
    throw MessageError("slot stream is not open");
  }
  std::streamoff consumed = 0;
  std::streampos start = stream.tellg();
  if (start != std::streampos(-1)) {
    // Read in chunks; only complete lines are taken, the rest carries over.
    std::string pending;
    char chunk[1 << 16];
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
      pending.append(chunk, static_cast<size_t>(stream.gcount()));
      size_t lineStart = 0;
      for (size_t lf; (lf = pending.find('\n', lineStart)) != std::string::npos; lineStart = lf + 1) {
        appendSlotOfLine(std::string_view(pending).substr(lineStart, lf - lineStart), list);
      }
      consumed += static_cast<std::streamoff>(lineStart);
      pending.erase(0, lineStart);
    }
    if (takeUnterminatedLine && !pending.empty()) {
      appendSlotOfLine(pending, list);
      consumed += static_cast<std::streamoff>(pending.size());
    }
  }
  TRACE(0, "move to end of file");
  stream.clear();
  if (start != std::streampos(-1)) {
    stream.seekg(start + consumed);
  } else {
    stream.seekg(0, std::ios::end);
  }
}

void Slot::readSlotFile(const std::string& fileName, SlotList& list) {
  TRACE_FUNCTION("Slot", "readSlotFile");
  std::ifstream stream(fileName, std::ios::in | std::ios::binary);
  if (!stream.is_open()) {
    TRACE(3, "Failed to open " << fileName);
    throw MessageError("Failed to open " + fileName);
  }
  readSlotFile(stream, list, true);
}
