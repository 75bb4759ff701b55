#include "common/slot_line.h"

#include <utility>
#include <vector>

#include "platform/locale/utf8.h"

TV_VERSION_RECORD(slot_line_cc)

namespace {

constexpr size_t kEnd = std::string_view::npos;

bool isTagNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Gathers the pairs of one line, then adds them to the slot in key order, so
// that an empty slot is built in one go: each pair at the end, the array
// sized once.
class PairSink : public SlotLineVisitor {
 public:
  using Pair = std::pair<std::string_view, std::string_view>;

  explicit PairSink(std::vector<Pair>& pairs) : pairs_(pairs) { pairs_.clear(); }

  void pair(std::string_view key, std::string_view value) override { pairs_.emplace_back(key, value); }

  // Adds the pairs to the slot; with replace they become the slot's only
  // keys, written over its old ones.
  void addTo(SlotMap& slot, RepeatedKey repeated, bool replace) {
    if (!replace && !slot.empty()) {
      for (const auto& [key, value] : pairs_) {
        if (repeated == RepeatedKey::kKeepLater) {
          slot.insert_or_assign(key, value);
        } else {
          slot.emplace(key, value);
        }
      }
      return;
    }
    // Insertion sort, stable: a line's keys are few and mostly in order, and
    // a key given twice keeps its pairs in line order.
    for (size_t i = 1; i < pairs_.size(); ++i) {
      for (size_t j = i; j > 0 && compareKeys(pairs_[j].first, pairs_[j - 1].first) < 0; --j) {
        std::swap(pairs_[j], pairs_[j - 1]);
      }
    }
    // Each key once, in place.
    size_t kept = 0;
    for (size_t i = 0; i < pairs_.size();) {
      size_t next = i + 1;
      while (next < pairs_.size() && pairs_[next].first == pairs_[i].first) ++next;
      pairs_[kept++] = repeated == RepeatedKey::kKeepLater ? pairs_[next - 1] : pairs_[i];
      i = next;
    }
    pairs_.resize(kept);
    // One pair more: the granularizer gives every slot it folds a Duration.
    slot.reserve(kept + 1);
    slot.assignSorted(pairs_);
  }

 private:
  std::vector<Pair>& pairs_;
};

// At the head of every pair the cursor stands on a '|'. A pair without its
// closing '|' (the line's unterminated end) is dropped.
void readPipePairs(std::string_view line, size_t pos, SlotLineVisitor& sink) {
  const size_t n = line.size();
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
    sink.pair(key, line.substr(pos, valueEnd - pos));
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

// Every "slot" element's inner elements become keys, their text unchanged;
// other elements contribute nothing.
void readXmlElements(std::string_view line, size_t pos, SlotLineVisitor& sink) {
  while (pos < line.size()) {
    std::string_view name = nextTagName(line, pos);
    std::string_view text = readElementText(line, pos, name);
    if (name != "slot") continue;
    size_t inner = 0;
    while (inner < text.size()) {
      std::string_view key = nextTagName(text, inner);
      std::string_view value = readElementText(text, inner, key);
      if (!key.empty()) sink.pair(key, value);
    }
  }
}

// The character a numeric reference's digits ("#65", "#x41") name; false when
// they name none: no digits, a digit of the wrong base, NUL, a surrogate or
// beyond U+10FFFF.
bool numericReference(std::string_view body, char32_t& code) {
  const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
  std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  code = 0;
  for (char c : digits) {
    char32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<char32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<char32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<char32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    code = code * (hex ? 16 : 10) + digit;
    if (code > 0x10FFFF) return false;
  }
  return code != 0 && (code < 0xD800 || code > 0xDFFF);
}

// The text an entity's body (between '&' and ';') stands for; false when it
// is no entity this reader knows.
bool decodeEntity(std::string_view body, std::string& out) {
  struct Named {
    std::string_view name;
    char character;
  };
  static constexpr Named kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const Named& entity : kNamed) {
    if (body == entity.name) {
      out += entity.character;
      return true;
    }
  }
  char32_t code;
  if (body.empty() || body[0] != '#' || !numericReference(body, code)) return false;
  platform::locale::AppendUtf8(out, code);
  return true;
}

}  // namespace

void visitSlotLine(std::string_view line, SlotLineVisitor& visitor) {
  size_t start = line.find_first_of("|<");
  if (start == kEnd) return;
  if (line[start] == '|') {
    readPipePairs(line, start, visitor);
  } else {
    readXmlElements(line, start, visitor);
  }
}

namespace {

void addSlotLine(std::string_view line, SlotMap& slot, RepeatedKey repeated, bool replace) {
  thread_local std::vector<PairSink::Pair> pairs;  // reused from line to line
  PairSink sink(pairs);
  visitSlotLine(line, sink);
  sink.addTo(slot, repeated, replace);
}

}  // namespace

void readSlotLine(std::string_view line, SlotMap& slot, RepeatedKey repeated) {
  addSlotLine(line, slot, repeated, false);
}

void replaceWithSlotLine(std::string_view line, SlotMap& slot) {
  addSlotLine(line, slot, RepeatedKey::kKeepLater, true);
}

std::string xmlUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t done = 0;
  // The ';' after the current '&', found once for a run of '&'s before it.
  size_t semicolon = 0;
  for (size_t amp = text.find('&'); amp != kEnd; amp = text.find('&', amp + 1)) {
    if (semicolon <= amp) semicolon = text.find(';', amp + 1);
    if (semicolon == kEnd) break;
    std::string character;
    if (!decodeEntity(text.substr(amp + 1, semicolon - amp - 1), character)) continue;
    out.append(text.substr(done, amp - done));
    out += character;
    done = semicolon + 1;
    amp = semicolon;
  }
  out.append(text.substr(done));
  return out;
}
