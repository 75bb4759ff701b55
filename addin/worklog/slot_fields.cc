#include "addin/worklog/slot_fields.h"

#include <vector>

#include "common/slot_line.h"
#include "common/value_bound.h"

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

// The values of a line that the bound cuts, where they stand in it.
class LongValues : public SlotLineVisitor {
 public:
  explicit LongValues(std::string_view line) : line_(line) {}
  void pair(std::string_view, std::string_view value) override {
    if (value.size() > kValueBound) spans_.push_back({static_cast<size_t>(value.data() - line_.data()), value.size()});
  }
  struct Span {
    size_t at;
    size_t size;
  };
  const std::vector<Span>& spans() const { return spans_; }

 private:
  std::string_view line_;
  std::vector<Span> spans_;
};

}  // namespace

std::string SlotFields::Bounded(std::string line) {
  if (line.size() <= kValueBound) return line;
  LongValues long_values(line);
  visitSlotLine(line, long_values);
  if (long_values.spans().empty()) return line;
  std::string bounded;
  size_t done = 0;
  for (const LongValues::Span& span : long_values.spans()) {
    bounded.append(line, done, span.at - done);
    bounded += boundedValue(std::string_view(line).substr(span.at, span.size));
    done = span.at + span.size;
  }
  bounded.append(line, done);
  return bounded;
}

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
