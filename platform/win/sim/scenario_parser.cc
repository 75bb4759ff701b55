// Reading scenario files into steps. Every line is checked in full; a bad
// line is reported with its number and the scenario is not played.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <sstream>
#include <utility>

#include "platform/win/readable_file.h"
#include "platform/win/sim/scenario.h"
#include "platform/win/sim/scenario_tokens.h"

namespace platform::win::sim::scenario {
namespace {

// Largest count of one input step: bad input, not a day's typing.
constexpr long long kMaxCount = 100000;
// Process ids must leave room for the process handle's tag bit.
constexpr long long kMaxPid = 0x3FFFFFFF;

struct LineError {
  std::string message;
};

// Throws a LineError that Parse catches per line, so a helper at any depth can abandon just the
// current line.
[[noreturn]] void Fail(const std::string& message) { throw LineError{message}; }

// Rejects empty text, trailing characters, overflow and values outside [min, max], naming `what`
// in the message.
long long Number(const std::string& text, long long min, long long max, const char* what) {
  errno = 0;
  char* end = nullptr;
  // Only a "0x" or "0X" prefix selects base 16: "0x1F" gives 31, while "1F" fails at the F and
  // "010" is ten.
  int base = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 16 : 10;
  long long v = std::strtoll(text.c_str(), &end, base);
  if (text.empty() || *end != '\0' || errno == ERANGE || v < min || v > max) {
    Fail(std::string("bad ") + what + " '" + text + "'");
  }
  return v;
}

uint32_t Handle(const std::string& text) {
  return static_cast<uint32_t>(Number(text, 1, 0xFFFFFFFFLL, "window handle"));
}

// Exact and case-sensitive: "Yes" or "on" fails the line.
bool Flag(const std::string& text) {
  if (text == "yes" || text == "true" || text == "1") return true;
  if (text == "no" || text == "false" || text == "0") return false;
  Fail("bad yes/no value '" + text + "'");
}

// "HH:MM:SS" into seconds since midnight.
int TimeOfDay(const std::string& text) {
  int h, m, s;
  char extra;
  // The trailing %c catches leftovers: "09:30:00x" converts four items and fails. %d needs no
  // fixed width, so "9:5:0" passes; "09:30:15" gives 34215.
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra) != 3 || h < 0 || h > 23 || m < 0 ||
      m > 59 || s < 0 || s > 59) {
    Fail("bad time '" + text + "' (want HH:MM:SS)");
  }
  return h * 3600 + m * 60 + s;
}

// "YYYY-MM-DD" into a local-time struct at midnight.
std::tm Date(const std::string& text) {
  std::tm tm{};
  char extra;
  // Same trailing %c check; the day only has to lie in 1..31 here, and the calendar check follows.
  if (std::sscanf(text.c_str(), "%d-%d-%d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &extra) != 3 ||
      tm.tm_year < 1970 || tm.tm_year > 9999 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 ||
      tm.tm_mday > 31) {
    Fail("bad date '" + text + "' (want YYYY-MM-DD)");
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // mktime normalises an impossible day on a copy: 2023-02-30 becomes March 2, its tm_mday changes
  // from 30 to 2, and the date is rejected; the returned struct keeps only the date fields.
  std::tm check = tm;
  check.tm_isdst = -1;
  std::mktime(&check);
  if (check.tm_mday != tm.tm_mday) Fail("no such date '" + text + "'");
  return tm;
}

// Seconds since the epoch of a local date and time of day.
int64_t Moment(const std::tm& day, int seconds) {
  std::tm tm = day;
  tm.tm_hour = seconds / 3600;
  tm.tm_min = seconds / 60 % 60;
  tm.tm_sec = seconds % 60;
  // -1 lets mktime decide whether daylight saving applies at that local moment.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

// The words after the command: positional ones in order, keyed ones taken
// by name; keys left over are an error.
class Args {
 public:
  Args(const std::vector<Token>& tokens, size_t from) {
    for (size_t i = from; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      // Positional words keep their order; a key given twice fails the whole line.
      if (!t.has_key) {
        positional_.push_back(t);
      } else if (!keyed_.emplace(t.key, t.value).second) {
        Fail("field '" + t.key + "' given twice");
      }
    }
  }
  size_t count() const { return positional_.size(); }
  const Token& at(size_t i) const { return positional_.at(i); }
  void ExpectCount(size_t min, size_t max, const char* usage) const {
    if (positional_.size() < min || positional_.size() > max) Fail(std::string("usage: ") + usage);
  }
  // A taken key is removed, so ExpectNoneLeft later reports only the fields no command used.
  std::optional<std::string> Take(const std::string& key) {
    auto it = keyed_.find(key);
    if (it == keyed_.end()) return std::nullopt;
    std::string v = it->second;
    keyed_.erase(it);
    return v;
  }
  // Hands over every keyed field still unused and leaves none behind.
  std::map<std::string, std::string> TakeAll() { return std::exchange(keyed_, {}); }
  void ExpectNoneLeft() const {
    // std::map order, so the alphabetically first leftover key is named.
    if (!keyed_.empty()) Fail("unknown field '" + keyed_.begin()->first + "'");
  }

 private:
  std::vector<Token> positional_;
  std::map<std::string, std::string> keyed_;
};

RECT Rectangle(const std::string& text) {
  long long v[4];
  char extra;
  if (std::sscanf(text.c_str(), "%lld,%lld,%lld,%lld%c", &v[0], &v[1], &v[2], &v[3], &extra) != 4) {
    Fail("bad rectangle '" + text + "' (want left,top,right,bottom or none)");
  }
  // Checked while still long long, before narrowing to LONG.
  for (long long x : v) {
    if (x < -1000000 || x > 1000000) Fail("rectangle out of range '" + text + "'");
  }
  return RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]), static_cast<LONG>(v[3])};
}

Action WindowCommand(Args& a) {
  a.ExpectCount(1, 1, "window HWND [class=..] [title=..] [text=..] [owner=HWND] [parent=HWND] "
                      "[pid=N] [tid=N] [rect=L,T,R,B|none] [hung=yes|no] [title-unreadable=yes|no]");
  WindowStep w;
  w.handle = Handle(a.at(0).value);
  // A field not given leaves its optional empty, so the step changes only the fields written on
  // the line.
  w.class_name = a.Take("class");
  w.title = a.Take("title");
  w.text = a.Take("text");
  // "none" becomes 0 (no owner, or top-level); a literal 0 fails, because Handle accepts only 1
  // and above.
  if (auto v = a.Take("owner")) w.owner = v == "none" ? 0 : Handle(*v);
  if (auto v = a.Take("parent")) w.parent = v == "none" ? 0 : Handle(*v);
  if (auto v = a.Take("pid")) w.pid = static_cast<DWORD>(Number(*v, 0, kMaxPid, "pid"));
  if (auto v = a.Take("tid")) w.tid = static_cast<DWORD>(Number(*v, 0, 0xFFFFFFFFLL, "tid"));
  // rect=none sets the outer optional with an empty inner one (unreadable); no rect= leaves the
  // outer one empty (unchanged).
  if (auto v = a.Take("rect")) w.rect = *v == "none" ? std::optional<RECT>() : std::optional<RECT>(Rectangle(*v));
  if (auto v = a.Take("hung")) w.hung = Flag(*v);
  if (auto v = a.Take("title-unreadable")) w.title_unreadable = Flag(*v);
  // Only a direct self-parent is caught; longer cycles through other windows are not checked here.
  if (w.parent && *w.parent == w.handle) Fail("a window cannot be its own parent");
  return w;
}

Action ProcessCommand(Args& a) {
  a.ExpectCount(1, 1, "process PID path=.. [base=..] [cannot-open=yes|no] [path-unreadable=yes|no] "
                      "[base-unreadable=yes|no]");
  ProcessStep p;
  p.process.pid = static_cast<DWORD>(Number(a.at(0).value, 1, kMaxPid, "pid"));
  auto path = a.Take("path");
  if (!path) Fail("a process needs path=");
  p.process.path = *path;
  // No base= leaves the name empty, which the Process model reads as the last part of the path.
  p.process.base_name = a.Take("base").value_or("");
  if (auto v = a.Take("cannot-open")) p.process.cannot_open = Flag(*v);
  if (auto v = a.Take("path-unreadable")) p.process.path_unreadable = Flag(*v);
  if (auto v = a.Take("base-unreadable")) p.process.base_unreadable = Flag(*v);
  return p;
}

WORD Hex16(const std::string& text) {
  if (text.size() != 4) Fail("bad language or code page '" + text + "' (want 4 hex digits)");
  // The "0x" prefix makes Number read hex: "00ff" gives 255. Exactly four characters are required,
  // so "ff" fails.
  return static_cast<WORD>(Number("0x" + text, 0, 0xFFFF, "hex number"));
}

Action VersionCommand(Args& a) {
  const char* usage = "version PATH translations=LLLL:CCCC,.. | version PATH table=LLLLCCCC NAME=VALUE.. | "
                      "version PATH none";
  a.ExpectCount(1, 2, usage);
  VersionStep v;
  v.path = a.at(0).value;
  if (a.count() == 2) {
    // Only an unquoted none is the keyword; a quoted "none" is an error here.
    if (a.at(1).value != "none" || a.at(1).quoted) Fail(std::string("usage: ") + usage);
    v.remove = true;
    a.ExpectNoneLeft();
    return v;
  }
  if (auto t = a.Take("translations")) {
    // Engaged before splitting, so an empty "translations=" yields an empty table, not a missing
    // one.
    v.translations.emplace();
    std::stringstream list(*t);
    std::string pair;
    while (std::getline(list, pair, ',')) {
      if (pair.size() != 9 || pair[4] != ':') Fail("bad translation '" + pair + "' (want LLLL:CCCC)");
      v.translations->emplace_back(Hex16(pair.substr(0, 4)), Hex16(pair.substr(5)));
    }
  }
  if (auto t = a.Take("table")) {
    if (t->size() != 8) Fail("bad table '" + *t + "' (want LLLLCCCC)");
    // Both halves are checked as hex, but the table key is stored as written, in its original
    // case.
    Hex16(t->substr(0, 4));
    Hex16(t->substr(4));
    v.table = *t;
    // With table= every remaining keyed field is a NAME=VALUE pair, so none is left to count as
    // unknown.
    v.values = a.TakeAll();
    if (v.values.empty()) Fail("a table needs NAME=VALUE fields");
  }
  // translations= and table= may share one step; at least one of them is required.
  if (!v.translations && v.table.empty()) Fail(std::string("usage: ") + usage);
  return v;
}

Action DdeCommand(Args& a) {
  const char* usage = "dde SERVICE TOPIC ITEM \"REPLY\" | dde SERVICE TOPIC ITEM silent | dde SERVICE TOPIC off";
  a.ExpectCount(3, 4, usage);
  DdeStep d;
  d.server.service = a.at(0).value;
  d.server.topic = a.at(1).value;
  if (a.count() == 3) {
    // Three words are valid only as an unquoted off, which stops every item of that service and
    // topic.
    if (a.at(2).value != "off" || a.at(2).quoted) Fail(std::string("usage: ") + usage);
    d.stop = true;
    return d;
  }
  d.server.item = a.at(2).value;
  // A quoted fourth word is always a reply, even "silent"; only the unquoted word means silence.
  if (a.at(3).quoted) {
    d.server.reply = a.at(3).value;
  } else if (a.at(3).value == "silent") {
    d.server.silent = true;
  } else {
    Fail(std::string("usage: ") + usage);
  }
  return d;
}

Action InputCommand(Args& a, InputKind kind) {
  InputStep s;
  s.kind = kind;
  if (kind == InputKind::kMove) {
    a.ExpectCount(1, 3, "move N [X Y]");
    // An X without a Y.
    if (a.count() == 2) Fail("usage: move N [X Y]");
    if (a.count() == 3) {
      s.to = POINT{static_cast<LONG>(Number(a.at(1).value, -100000, 100000, "x")),
                   static_cast<LONG>(Number(a.at(2).value, -100000, 100000, "y"))};
    }
  } else {
    a.ExpectCount(1, 1, kind == InputKind::kKey ? "type N" : "click N");
  }
  // Checked last, after the usage checks; a count of 0 fails the line.
  s.count = static_cast<int>(Number(a.at(0).value, 1, kMaxCount, "count"));
  return s;
}

Action MenuCommand(Args& a) {
  a.ExpectCount(2, 2, "menu choose ID | menu choose \"TEXT\"");
  if (a.at(0).value != "choose") Fail("usage: menu choose ID | menu choose \"TEXT\"");
  const Token& t = a.at(1);
  MenuStep m;
  // Unquoted digits are an id and anything else is text: 42 is an id, "42" is matched by item
  // text, and 0 fails instead of falling back to text.
  bool numeric = !t.quoted && !t.value.empty() && t.value.find_first_not_of("0123456789") == std::string::npos;
  if (numeric) {
    m.choice = MenuChoice{true, static_cast<UINT>(Number(t.value, 1, 0xFFFF, "menu id")), std::string()};
  } else {
    m.choice = MenuChoice{false, 0, t.value};
  }
  return m;
}

Action PowerCommand(Args& a) {
  a.ExpectCount(1, 1, "power suspend|resume|resume-critical|resume-automatic|CODE");
  static const std::map<std::string, WPARAM> kNames = {
      {"suspend", PBT_APMSUSPEND},
      {"resume", PBT_APMRESUMESUSPEND},
      {"resume-critical", PBT_APMRESUMECRITICAL},
      {"resume-automatic", PBT_APMRESUMEAUTOMATIC},
  };
  auto it = kNames.find(a.at(0).value);
  // Known names first; otherwise a number from 0 to 0xFFFF.
  WPARAM code = it != kNames.end() ? it->second : static_cast<WPARAM>(Number(a.at(0).value, 0, 0xFFFF, "power code"));
  return PowerStep{code};
}

Action TrayCommand(Args& a) {
  a.ExpectCount(1, 1, "tray rclick|dblclick");
  if (a.at(0).value == "rclick") return TrayStep{WM_RBUTTONDOWN};
  if (a.at(0).value == "dblclick") return TrayStep{WM_LBUTTONDBLCLK};
  Fail("usage: tray rclick|dblclick");
}

// The parser's position in the timeline.
struct Timeline {
  // Set by day lines and by clock steps that carry a date; later times of day are taken on this
  // date.
  std::optional<std::tm> day;
  // The latest reading: a step's own time, or a clock step's target.
  int64_t clock = 0;  // the clock reading the steps so far have reached
  // False until the first step, so that step's time is never compared with the zero start.
  bool started = false;
};

Action ClockCommand(Args& a, Timeline& t) {
  a.ExpectCount(1, 2, "clock [YYYY-MM-DD] HH:MM:SS");
  if (a.count() == 2) t.day = Date(a.at(0).value);
  // ParseLine rejects any step before the first day line, so *t.day is set here; a date given
  // replaces the day for later lines too.
  return ClockStep{Moment(*t.day, TimeOfDay(a.at(a.count() - 1).value))};
}

Action Command(const std::string& name, Args& a, Timeline& t) {
  if (name == "window") return WindowCommand(a);
  if (name == "process") return ProcessCommand(a);
  if (name == "version") return VersionCommand(a);
  if (name == "menu") return MenuCommand(a);
  if (name == "clock") return ClockCommand(a, t);
  if (name == "close" || name == "foreground") {
    a.ExpectCount(1, 1, name == "close" ? "close HWND" : "foreground HWND|none");
    if (name == "close") return CloseStep{Handle(a.at(0).value)};
    return ForegroundStep{a.at(0).value == "none" ? 0 : Handle(a.at(0).value)};
  }
  if (name == "cursor") {
    a.ExpectCount(2, 2, "cursor X Y");
    return CursorStep{POINT{static_cast<LONG>(Number(a.at(0).value, -100000, 100000, "x")),
                            static_cast<LONG>(Number(a.at(1).value, -100000, 100000, "y"))}};
  }
  if (name == "dde") return DdeCommand(a);
  if (name == "type") return InputCommand(a, InputKind::kKey);
  if (name == "move") return InputCommand(a, InputKind::kMove);
  if (name == "click") return InputCommand(a, InputKind::kClick);
  if (name == "idle") {
    a.ExpectCount(0, 0, "idle");
    return IdleStep{};
  }
  if (name == "power") return PowerCommand(a);
  if (name == "tray") return TrayCommand(a);
  Fail("unknown step '" + name + "'");
}

// One line: nothing (blank or comment), a `day` line, or a timed step.
std::optional<Step> ParseLine(std::string_view line, int number, Timeline& t) {
  std::vector<Token> tokens;
  std::string error;
  if (!Tokenize(line, &tokens, &error)) Fail(error);
  // Only an unquoted first word starting with # makes a comment; a quoted "#" does not.
  if (tokens.empty() || (!tokens[0].quoted && tokens[0].value.rfind('#', 0) == 0)) return std::nullopt;
  if (tokens[0].has_key || tokens[0].quoted) Fail("a line starts with a time or 'day'");
  if (tokens[0].value == "day") {
    if (tokens.size() != 2) Fail("usage: day YYYY-MM-DD");
    t.day = Date(tokens[1].value);
    return std::nullopt;
  }
  int seconds = TimeOfDay(tokens[0].value);
  if (!t.day) Fail("a 'day YYYY-MM-DD' line must come before the first step");
  if (tokens.size() < 2 || tokens[1].has_key || tokens[1].quoted) Fail("a time needs a step after it");
  Step step;
  step.line = number;
  step.at = Moment(*t.day, seconds);
  // After "09:00 clock 12:00:00", a line "10:00 type 5" fails: 10:00 is earlier than the 12:00 the
  // clock now reads. A clock step back to 08:00 lets 08:30 follow.
  if (t.started && step.at < t.clock) {
    Fail("time goes back (a 'clock' step sets the clock back)");
  }
  Args args(tokens, 2);
  step.action = Command(tokens[1].value, args, t);
  // Every keyed field the command left unused fails the line.
  args.ExpectNoneLeft();
  // Reached only when the whole line parsed, so a bad line never moves the timeline.
  t.started = true;
  t.clock = step.at;
  if (auto* jump = std::get_if<ClockStep>(&step.action)) t.clock = jump->to;
  return step;
}

}  // namespace

ParseResult Parse(std::string_view text) {
  ParseResult result;
  Timeline timeline;
  int number = 0;
  size_t start = 0;
  // <= also visits the text after the last newline: "a\n" gives two lines, the second empty and
  // skipped. Blank lines are counted too, so numbers match the file.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Drops the carriage return of CRLF line endings.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    start = end + 1;
    try {
      if (auto step = ParseLine(line, number, timeline)) result.scenario.steps.push_back(std::move(*step));
    } catch (const LineError& e) {
      result.errors.push_back(ParseError{number, e.message});
    }
  }
  return result;
}

ParseResult ParseFile(const std::string& path) {
  std::string text;
  std::string why;
  if (!ReadWholeFile(path, {}, &text, &why)) {
    ParseResult r;
    r.errors.push_back(ParseError{0, "cannot read " + why});
    return r;
  }
  return Parse(text);
}

}  // namespace platform::win::sim::scenario
