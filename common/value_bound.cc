#include "common/value_bound.h"

namespace {

constexpr size_t kKept = kValueBound - kValueCutMark.size();
// The longest escape a line may hold: a numeric character reference.
constexpr size_t kLongestEscape = 12;

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t valueKeptLength(std::string_view value) {
  if (value.size() <= kValueBound) return value.size();
  size_t kept = kKept;
  while (kept > 0 && isUtf8Continuation(value[kept])) --kept;
  // An '&' not yet closed by ';' before the cut opens an escape the cut
  // would split: the cut moves before it.
  const size_t from = kept > kLongestEscape ? kept - kLongestEscape : 0;
  const size_t amp = value.substr(from, kept - from).rfind('&');
  if (amp != std::string_view::npos && value.substr(from + amp, kept - from - amp).find(';') == std::string_view::npos) {
    kept = from + amp;
  }
  return kept;
}

std::string boundedValue(std::string_view value) {
  const size_t kept = valueKeptLength(value);
  if (kept == value.size()) return std::string(value);
  std::string cut(value.substr(0, kept));
  cut += kValueCutMark;
  return cut;
}

void boundValueAt(std::string& line, size_t from) {
  const size_t kept = valueKeptLength(std::string_view(line).substr(from));
  if (from + kept == line.size()) return;
  line.resize(from + kept);
  line += kValueCutMark;
}
