#include "addin/worklog/slot_fields.h"

#include "common/slot_line.h"

namespace {

// The granularizer ends every line with the slot's closing tag; a line
// without it is one still being written.
bool EndsWithSlotClose(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
    line.remove_suffix(1);
  }
  constexpr std::string_view kClose = "</slot>";
  return line.size() >= kClose.size() && line.substr(line.size() - kClose.size()) == kClose;
}

}  // namespace

std::optional<SlotFields> SlotFields::Read(std::string_view line, std::string unknown) {
  if (!EndsWithSlotClose(line)) return std::nullopt;
  SlotMap keys;
  readSlotLine(line, keys, RepeatedKey::kKeepFirst);
  if (keys.empty()) return std::nullopt;
  for (auto& [key, value] : keys) value = xmlUnescape(value);
  return SlotFields(std::move(keys), std::move(unknown));
}

const std::string& SlotFields::Text(const std::string& key) const {
  auto found = keys_.find(key);
  return found == keys_.end() ? unknown_ : found->second;
}
