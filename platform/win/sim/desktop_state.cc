/*
 * Turns a DesktopState into a line-based text and back, and looks up and changes windows,
 * processes and version resources in it. The text is a header line, then one record per line: a
 * kind, then fields joined by tabs, each escaped so that no field holds a raw tab or line break.
 * SerializeDesktop writes each record through Record; ParseDesktop checks the header and hands
 * each line to ReadRecord, which reads fields in order through Fields and drops a record that is
 * short or has a non-numeric number. An "offered" record belongs to the nearest "unmatched" record
 * before it, so record order carries meaning.
 */
#include "platform/win/sim/desktop_state.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace platform::win::sim {
namespace {

constexpr char kHeader[] = "tallyvane-desktop 1";

// Only the backslash and three control characters are escaped, because a raw tab would split a
// field and a raw newline a record; a tab becomes a backslash then "t", a backslash becomes two.
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// Undoes Escape while splitting. It starts with one empty field, so "" gives one field and
// "a<tab>" gives "a" and "". A backslash before any other character yields that character; a lone
// backslash at the very end stays a backslash.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      char e = line[++i];
      fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Like a record without its kind: no leading tab, fields escaped as Record escapes them, so
// SplitFields gives back the same vector.
std::string JoinFields(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += '\t';
    out += Escape(fields[i]);
  }
  return out;
}

namespace {

// Writes one record: the fields joined by tabs.
class Record {
 public:
  // The kind is written at construction and the newline at destruction, so a temporary such as
  // Record(out, "next") << n writes one whole line at the end of that full expression.
  explicit Record(std::ostringstream& out, const char* kind) : out_(out) { out_ << kind; }
  ~Record() { out_ << '\n'; }
  Record& operator<<(const std::string& s) {
    out_ << '\t' << Escape(s);
    return *this;
  }
  Record& operator<<(const char* s) { return *this << std::string(s); }
  // Any integral or bool value goes out in decimal through long long; bools are written as 0 or 1,
  // which Fields::Flag reads back.
  template <typename N>
  Record& operator<<(N n) {
    out_ << '\t' << static_cast<long long>(n);
    return *this;
  }

 private:
  std::ostringstream& out_;
};

// Reads the fields of one record in order; any missing or non-numeric field
// marks the record bad.
class Fields {
 public:
  explicit Fields(std::vector<std::string> f) : f_(std::move(f)) {}
  bool ok() const { return ok_; }
  std::string Text() {
    if (next_ >= f_.size()) {
      ok_ = false;
      return std::string();
    }
    return f_[next_++];
  }
  // The value is returned even when bad so the caller can read on; callers check ok() once after
  // reading every field. An empty field or trailing characters such as "12x" mark the record bad.
  long long Number() {
    std::string s = Text();
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0') ok_ = false;
    return v;
  }
  bool Flag() { return Number() != 0; }

 private:
  std::vector<std::string> f_;
  // A record with only its kind makes the first Text() fail and marks it bad.
  size_t next_ = 1;  // field 0 is the record kind
  bool ok_ = true;
};

// The rectangle's four numbers are written even when there is none, as zeros after a false flag,
// and the control text as "" after its flag, so every window record has the same field count; the
// order must match ReadWindow exactly.
void WriteWindow(std::ostringstream& out, const Window& w) {
  Record r(out, "window");
  r << w.handle << w.simulated << w.pid << w.pid_start << w.tid << w.owner << w.parent
    << w.rect.has_value();
  RECT rect = w.rect.value_or(RECT{0, 0, 0, 0});
  r << rect.left << rect.top << rect.right << rect.bottom << w.hung << w.title_unreadable
    << w.control_text.has_value() << w.class_name << w.title << w.control_text.value_or("");
}

// Reads fields in WriteWindow's order and keeps the optional parts only when their flags were set.
// Handle 0 and a handle already loaded are refused, so of two records with one handle the first
// wins.
bool ReadWindow(Fields& f, DesktopState& s) {
  Window w;
  w.handle = static_cast<uint32_t>(f.Number());
  w.simulated = f.Flag();
  w.pid = static_cast<DWORD>(f.Number());
  w.pid_start = static_cast<uint64_t>(f.Number());
  w.tid = static_cast<DWORD>(f.Number());
  w.owner = static_cast<uint32_t>(f.Number());
  w.parent = static_cast<uint32_t>(f.Number());
  bool has_rect = f.Flag();
  RECT rect;
  rect.left = static_cast<LONG>(f.Number());
  rect.top = static_cast<LONG>(f.Number());
  rect.right = static_cast<LONG>(f.Number());
  rect.bottom = static_cast<LONG>(f.Number());
  if (has_rect) w.rect = rect;
  w.hung = f.Flag();
  w.title_unreadable = f.Flag();
  bool has_text = f.Flag();
  w.class_name = f.Text();
  w.title = f.Text();
  std::string text = f.Text();
  if (has_text) w.control_text = text;
  if (!f.ok() || w.handle == 0 || s.FindWindow(w.handle) != nullptr) return false;
  s.windows.push_back(std::move(w));
  return true;
}

// Unknown kinds are ignored, so a newer writer's extra records do not spoil a file. A record with
// too few fields or a bad number leaves the state untouched, and one with surplus fields is still
// read.
void ReadRecord(const std::vector<std::string>& fields, DesktopState& s) {
  const std::string& kind = fields[0];
  Fields f(fields);
  if (kind == "next") {
    auto n = f.Number();
    // Zero or a negative value keeps the default next handle.
    if (f.ok() && n > 0) s.next_handle = static_cast<uint32_t>(n);
  } else if (kind == "foreground") {
    auto h = f.Number();
    if (f.ok()) s.foreground = static_cast<uint32_t>(h);
  } else if (kind == "cursor") {
    auto x = f.Number();
    auto y = f.Number();
    if (f.ok()) s.cursor = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
  } else if (kind == "faults") {
    bool hook = f.Flag();
    bool dde = f.Flag();
    if (f.ok()) {
      s.hook_install_fails = hook;
      s.dde_initialize_fails = dde;
    }
  } else if (kind == "window") {
    ReadWindow(f, s);
  } else if (kind == "process") {
    Process p;
    p.pid = static_cast<DWORD>(f.Number());
    p.cannot_open = f.Flag();
    p.path_unreadable = f.Flag();
    p.base_unreadable = f.Flag();
    p.path = f.Text();
    p.base_name = f.Text();
    if (f.ok()) s.processes.push_back(std::move(p));
  } else if (kind == "version") {
    std::string path = f.Text();
    // Creates an empty entry under the lowercased path, so a file with no translations or strings
    // still has its version resource.
    if (f.ok()) s.versions[LowerAscii(path)];
  } else if (kind == "translation") {
    std::string path = f.Text();
    auto lang = f.Number();
    auto cp = f.Number();
    if (f.ok()) {
      s.versions[LowerAscii(path)].translations.emplace_back(static_cast<WORD>(lang),
                                                            static_cast<WORD>(cp));
    }
  } else if (kind == "verstring") {
    std::string path = f.Text();
    std::string table = f.Text();
    std::string name = f.Text();
    std::string value = f.Text();
    if (f.ok()) s.versions[LowerAscii(path)].string_tables[table][name] = value;
  } else if (kind == "dde") {
    DdeServer d;
    d.service = f.Text();
    d.topic = f.Text();
    d.item = f.Text();
    d.silent = f.Flag();
    d.reply = f.Text();
    if (f.ok()) s.dde_servers.push_back(std::move(d));
  } else if (kind == "hook") {
    Hook h;
    h.hwnd = static_cast<uint32_t>(f.Number());
    h.pid = static_cast<DWORD>(f.Number());
    h.pid_start = static_cast<uint64_t>(f.Number());
    if (f.ok()) s.hooks.push_back(h);
  } else if (kind == "tray") {
    TrayIcon t;
    t.hwnd = static_cast<uint32_t>(f.Number());
    t.id = static_cast<UINT>(f.Number());
    t.callback_message = static_cast<UINT>(f.Number());
    t.icon = static_cast<uint32_t>(f.Number());
    t.tip = f.Text();
    if (f.ok()) s.tray_icons.push_back(std::move(t));
  } else if (kind == "choice") {
    MenuChoice c;
    c.by_id = f.Flag();
    c.id = static_cast<UINT>(f.Number());
    c.text = f.Text();
    c.line = static_cast<int>(f.Number());
    if (f.ok()) s.menu_choices.push_back(std::move(c));
  } else if (kind == "shown") {
    MenuEntry e;
    e.depth = static_cast<int>(f.Number());
    e.flags = static_cast<UINT>(f.Number());
    e.id = static_cast<UINT>(f.Number());
    e.text = f.Text();
    if (f.ok()) s.shown_menu.push_back(std::move(e));
  } else if (kind == "unmatched") {
    UnmatchedMenuChoice u;
    u.choice.by_id = f.Flag();
    u.choice.id = static_cast<UINT>(f.Number());
    u.choice.text = f.Text();
    u.choice.line = static_cast<int>(f.Number());
    if (f.ok()) s.unmatched_choices.push_back(std::move(u));
  } else if (kind == "offered" && !s.unmatched_choices.empty()) {
    MenuEntry e;
    e.depth = static_cast<int>(f.Number());
    e.flags = static_cast<UINT>(f.Number());
    e.id = static_cast<UINT>(f.Number());
    e.text = f.Text();
    if (f.ok()) s.unmatched_choices.back().offered.push_back(std::move(e));
  }
}

}  // namespace

// Only A to Z change; bytes outside that range, including those above 127, are kept as they are.
std::string LowerAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

const Window* DesktopState::FindWindow(uint32_t handle) const {
  // Handle 0 means no window and never matches, even if a window record held it.
  if (handle == 0) return nullptr;
  for (const Window& w : windows) {
    if (w.handle == handle) return &w;
  }
  return nullptr;
}

Window* DesktopState::FindWindow(uint32_t handle) {
  return const_cast<Window*>(static_cast<const DesktopState*>(this)->FindWindow(handle));
}

const Process* DesktopState::FindProcess(DWORD pid) const {
  for (const Process& p : processes) {
    if (p.pid == pid) return &p;
  }
  return nullptr;
}

Process* DesktopState::FindProcess(DWORD pid) {
  return const_cast<Process*>(static_cast<const DesktopState*>(this)->FindProcess(pid));
}

const VersionResource* DesktopState::FindVersion(const std::string& path) const {
  auto it = versions.find(LowerAscii(path));
  return it == versions.end() ? nullptr : &it->second;
}

// Hands out next_handle and moves it on, skipping 0 and handles in use. When the counter wraps to
// 0 or passes 0x7FFFFFFF it restarts at 0x10000: with next_handle 0x7FFFFFFF, that handle is
// returned if free and next_handle becomes 0x10000.
uint32_t DesktopState::AllocateHandle() {
  for (;;) {
    uint32_t h = next_handle++;
    if (next_handle == 0 || next_handle > 0x7FFFFFFFu) next_handle = 0x10000;
    if (h != 0 && FindWindow(h) == nullptr) return h;
  }
}

// Collects the window and every descendant by parent links, breadth first; an index is used
// because doomed grows while it is walked. Then the windows, the tray icons and hooks of any of
// them, and the foreground when it was one of them, are removed together.
void DesktopState::RemoveWindowTree(uint32_t handle) {
  std::vector<uint32_t> doomed{handle};
  for (size_t i = 0; i < doomed.size(); ++i) {
    for (const Window& w : windows) {
      if (w.parent == doomed[i]) doomed.push_back(w.handle);
    }
  }
  auto is_doomed = [&](uint32_t h) {
    return std::find(doomed.begin(), doomed.end(), h) != doomed.end();
  };
  std::erase_if(windows, [&](const Window& w) { return is_doomed(w.handle); });
  std::erase_if(tray_icons, [&](const TrayIcon& t) { return is_doomed(t.hwnd); });
  std::erase_if(hooks, [&](const Hook& h) { return is_doomed(h.hwnd); });
  // Foreground 0 is the state for no foreground window.
  if (is_doomed(foreground)) foreground = 0;
}

// Writes the fixed records first, then each collection in turn; each "translation" and "verstring"
// repeats its path so every line can be read alone, and each unmatched choice is followed directly
// by its "offered" entries, which ReadRecord relies on.
std::string SerializeDesktop(const DesktopState& s) {
  std::ostringstream out;
  out << kHeader << '\n';
  Record(out, "next") << s.next_handle;
  Record(out, "foreground") << s.foreground;
  Record(out, "cursor") << s.cursor.x << s.cursor.y;
  Record(out, "faults") << s.hook_install_fails << s.dde_initialize_fails;
  for (const Window& w : s.windows) WriteWindow(out, w);
  for (const Process& p : s.processes) {
    Record(out, "process") << p.pid << p.cannot_open << p.path_unreadable << p.base_unreadable
                           << p.path << p.base_name;
  }
  for (const auto& [path, v] : s.versions) {
    Record(out, "version") << path;
    for (const auto& [lang, cp] : v.translations) Record(out, "translation") << path << lang << cp;
    for (const auto& [table, values] : v.string_tables) {
      for (const auto& [name, value] : values) {
        Record(out, "verstring") << path << table << name << value;
      }
    }
  }
  for (const DdeServer& d : s.dde_servers) {
    Record(out, "dde") << d.service << d.topic << d.item << d.silent << d.reply;
  }
  for (const Hook& h : s.hooks) Record(out, "hook") << h.hwnd << h.pid << h.pid_start;
  for (const TrayIcon& t : s.tray_icons) {
    Record(out, "tray") << t.hwnd << t.id << t.callback_message << t.icon << t.tip;
  }
  for (const MenuChoice& c : s.menu_choices) Record(out, "choice") << c.by_id << c.id << c.text << c.line;
  for (const MenuEntry& e : s.shown_menu) Record(out, "shown") << e.depth << e.flags << e.id << e.text;
  for (const UnmatchedMenuChoice& u : s.unmatched_choices) {
    Record(out, "unmatched") << u.choice.by_id << u.choice.id << u.choice.text << u.choice.line;
    for (const MenuEntry& e : u.offered) Record(out, "offered") << e.depth << e.flags << e.id << e.text;
  }
  return out.str();
}

// The first line must equal the header exactly, so a file with "\r\n" endings or another format
// version loads as an empty desktop. Blank lines are skipped, and a last line without a newline is
// still read.
DesktopState ParseDesktop(const std::string& text) {
  DesktopState s;
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (first) {
      first = false;
      if (line != kHeader) return DesktopState();  // not a desktop file: an empty desktop
      continue;
    }
    if (!line.empty()) ReadRecord(SplitFields(line), s);
  }
  return s;
}

}  // namespace platform::win::sim
