#include "addin/worklog/slot_fields.h"

#include "common/slot_line.h"

namespace {

constexpr std::string_view kOpen = "<slot>";
constexpr std::string_view kClose = "</slot>";

// The granularizer writes each line as one slot element, from its first
// byte to the closing tag. A line without the closing tag is one still
// being written; one with text before its slot, or with a second slot, was
// written over another (NUL bytes where a file was written from two
// offsets): neither is a slot of the day.
bool IsOneWholeSlot(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
    line.remove_suffix(1);
  }
  return line.starts_with(kOpen) && line.ends_with(kClose) && line.find("<slot", 1) == std::string_view::npos &&
         line.find(kClose) == line.size() - kClose.size();
}

}  // namespace

std::optional<SlotFields> SlotFields::Read(std::string_view line, std::string unknown) {
  if (!IsOneWholeSlot(line)) return std::nullopt;
  SlotMap keys;
  readSlotLine(line, keys, RepeatedKey::kKeepFirst);
  if (keys.empty()) return std::nullopt;
  for (auto& [key, value] : keys) value = xmlUnescape(value);
  return SlotFields(std::move(keys), std::move(unknown));
}

const std::string& SlotFields::Text(std::string_view key) const {
  auto found = keys_.find(key);
  return found == keys_.end() ? unknown_ : found->second;
}
