/*
 * Saves and loads the stored bar set as tab-separated text lines. Each bar is one "bar" record of
 * 5 fields, followed by its controls as "control" records of 20 fields, each carrying its depth
 * below the bar. Text fields are percent-escaped, so no tab, line break, comma or percent sign
 * reaches a record. Pictures are kept by path and reloaded on parsing. Loading falls back to the
 * given bars on a missing, unreadable or malformed file, and saving replaces the file through a
 * synced temporary file.
 */
#include "platform/office/stored_bar_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include "platform/office/automation_error.h"
#include "platform/win/readable_file.h"
#include "platform/win/writable_file.h"

namespace platform::office {
namespace {

constexpr char kSpecial[] = "\t\n\r,%";

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(kSpecial).find(c) == std::string_view::npos) {
      out += c;
      continue;
    }
    char code[4];
    // Each special character becomes % and two upper-case hex digits, so "a,b" is written as
    // "a%2Cb".
    std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
    out += code;
  }
  return out;
}

std::string Unescape(const std::string& text, int line) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both hex digits must be present: a trailing "%2" raises, while "%2C" decodes back to a
    // comma.
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      throw AutomationError(kErrInvalidCall, "stored bars line " + std::to_string(line) + ": bad escape");
    }
    out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline drops a last empty field, so it is added back here: a line ending in a tab keeps its
  // empty final field and the record keeps its field count.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

std::string PicturePath(const std::shared_ptr<const Picture>& picture) { return picture ? picture->Path() : ""; }

// A picture file that is gone or no longer valid leaves the control without that picture instead
// of failing the whole load.
std::shared_ptr<const Picture> LoadKeptPicture(const std::string& path) {
  if (path.empty()) return nullptr;
  try {
    return LoadPicture(path);
  } catch (const AutomationError&) {
    return nullptr;
  }
}

void FormatControl(const ControlSpec& c, int depth, std::ostringstream& out) {
  std::string list;
  for (size_t i = 0; i < c.list.size(); ++i) list += (i > 0 ? "," : "") + Escape(c.list[i]);
  // The field order here must match the indices ParseStoredBars reads, 0 to 19. List entries are
  // joined with commas, which Escape keeps out of each entry.
  out << "control\t" << depth << '\t' << c.type << '\t' << c.id << '\t' << c.face_id << '\t' << Escape(c.caption)
      << '\t' << Escape(c.tag) << '\t' << Escape(c.parameter) << '\t' << Escape(c.tooltip_text) << '\t'
      << c.visible << '\t' << c.enabled << '\t' << c.begin_group << '\t' << c.temporary << '\t' << c.width << '\t'
      << c.style << '\t' << Escape(PicturePath(c.picture)) << '\t' << Escape(PicturePath(c.mask)) << '\t'
      << Escape(c.text) << '\t' << list << '\t' << c.list_index << '\n';
  for (const auto& child : c.children) FormatControl(child, depth + 1, out);
}

}  // namespace

std::string FormatStoredBars(const std::vector<BarSpec>& bars) {
  std::ostringstream out;
  for (const auto& bar : bars) {
    // Only the name, visibility, position and built-in flag are kept for a bar; its key is not
    // written.
    out << "bar\t" << Escape(bar.name) << '\t' << bar.visible << '\t' << bar.position << '\t' << bar.built_in << '\n';
    for (const auto& control : bar.controls) FormatControl(control, 1, out);
  }
  return out.str();
}

std::vector<BarSpec> ParseStoredBars(const std::string& text) {
  std::vector<BarSpec> bars;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    auto bad = [&](const std::string& why) {
      return AutomationError(kErrInvalidCall, "stored bars line " + std::to_string(number) + ": " + why);
    };
    const auto fields = Split(line, '\t');
    auto number_at = [&](size_t i) {
      try {
        size_t used = 0;
        const int value = std::stoi(fields.at(i), &used);
        // "12x" stops after two characters, so a field with trailing text is rejected rather than
        // read as 12.
        if (used != fields[i].size()) throw bad("not a number");
        return value;
      } catch (const AutomationError&) {
        throw;
      } catch (const std::exception&) {
        throw bad("not a number");
      }
    };
    if (fields[0] == "bar" && fields.size() == 5) {
      BarSpec bar;
      bar.name = Unescape(fields[1], number);
      bar.visible = number_at(2) != 0;
      bar.position = number_at(3);
      bar.built_in = number_at(4) != 0;
      bars.push_back(std::move(bar));
      continue;
    }
    if (fields[0] != "control" || fields.size() != 20) throw bad("unknown record");
    if (bars.empty()) throw bad("a control before any bar");
    ControlSpec c;
    const int depth = number_at(1);
    c.type = number_at(2);
    c.id = number_at(3);
    c.face_id = number_at(4);
    c.caption = Unescape(fields[5], number);
    c.tag = Unescape(fields[6], number);
    c.parameter = Unescape(fields[7], number);
    c.tooltip_text = Unescape(fields[8], number);
    c.visible = number_at(9) != 0;
    c.enabled = number_at(10) != 0;
    c.begin_group = number_at(11) != 0;
    c.temporary = number_at(12) != 0;
    c.width = number_at(13);
    c.style = number_at(14);
    c.picture = LoadKeptPicture(Unescape(fields[15], number));
    c.mask = LoadKeptPicture(Unescape(fields[16], number));
    c.text = Unescape(fields[17], number);
    if (!fields[18].empty()) {
      for (const auto& entry : Split(fields[18], ',')) c.list.push_back(Unescape(entry, number));
    }
    c.list_index = number_at(19);
    // Walk down to the pop-up this control belongs to.
    std::vector<ControlSpec>* siblings = &bars.back().controls;
    // A depth of 1 means directly on the bar. A depth of 3 walks into the bar's last control and
    // then into that control's last entry, each of which must be a pop-up, so records must come in
    // the order FormatControl writes them.
    for (int level = 1; level < depth; ++level) {
      if (siblings->empty() || siblings->back().type != kControlPopup) throw bad("an entry outside a pop-up");
      siblings = &siblings->back().children;
    }
    if (depth < 1) throw bad("bad depth");
    siblings->push_back(std::move(c));
  }
  return bars;
}

std::vector<BarSpec> LoadStoredBars(const std::string& path, const std::vector<BarSpec>& fallback,
                                    std::string* problem) {
  if (problem != nullptr) problem->clear();
  // Only the user's own regular file is read, and without blocking: a FIFO,
  // a device or a link at its place, or a file another user could have
  // written, is named and left where it is.
  std::string text;
  std::string why;
  // A missing file gives the fallback without naming a problem; any other read failure names its
  // reason.
  if (!platform::win::ReadWholeFile(path, {.refuse_link = true, .own_only = true}, &text, &why)) {
    if (errno != ENOENT && problem != nullptr) *problem = why + "; not read";
    return fallback;
  }
  try {
    return ParseStoredBars(text);
  } catch (const AutomationError& e) {
    // The malformed file is moved aside, so a later save does not overwrite it and it is not
    // parsed again.
    std::rename(path.c_str(), (path + ".bad").c_str());
    if (problem != nullptr) *problem = std::string(e.what()) + "; set aside as " + path + ".bad";
    return fallback;
  }
}

bool SaveStoredBars(const std::string& path, const std::vector<BarSpec>& bars) {
  platform::win::WritableFile temporary;
  std::string why;
  // Everything up to and including the last slash: "dir/bars" gives "dir/", and a path without a
  // slash gives an empty folder because npos + 1 is 0.
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  if (!temporary.CreateTemporary(folder, ".bars-", platform::win::NewFileMode::kOwnerOnly, &why)) return false;
  const std::string name = temporary.Path();
  // Synced before it replaces the stored bars, so that a crash of the
  // machine leaves the old bars or the new ones, never an empty file.
  bool saved = temporary.WriteAll(FormatStoredBars(bars)) && temporary.Sync();
  // The file is closed even after a failed write, and a failed close also counts as a failure.
  saved = temporary.Close() && saved;
  if (!saved || !platform::win::ReplaceFile(name, path, &why)) {
    // The temporary file is removed on any failure, so no half-written copy is left in the folder.
    std::remove(name.c_str());
    return false;
  }
  return true;
}

}  // namespace platform::office
