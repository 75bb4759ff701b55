/*
 * Keeps the record of an installation as a text file of tab-separated lines, one per entry.
 * ManifestWriter creates a new record and appends each entry as the install makes it. ReadManifest
 * parses a whole record back into entries. WriteManifest replaces a record by way of a temporary
 * file. Line and ParseLine share the kKinds table, so a kind is written and read under the same
 * name. Paths go in as RecordedPath gives them, and files carry a FileIdentity so removal can tell
 * them from replacements.
 */
#include "platform/setup/install_manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/win/descriptor_io.h"
#include "platform/win/stable_hash.h"
#include "platform/win/system_root.h"
#include "platform/win/writable_file.h"

namespace platform::setup {
namespace {

constexpr const char* kHeader = "# Tallyvane installation: what msiexec /x removes\n";

struct KindName {
  EntryKind kind;
  const char* name;
};
constexpr KindName kKinds[] = {
    {EntryKind::kFolder, "folder"}, {EntryKind::kFile, "file"}, {EntryKind::kKey, "key"}, {EntryKind::kValue, "value"},
    {EntryKind::kAddIn, "addin"}, {EntryKind::kBase, "base"}};

// Only files and add-ins carry a third identity field. Line writes it, and ParseLine allows it,
// for these kinds alone.
bool HasIdentity(EntryKind kind) { return kind == EntryKind::kFile || kind == EntryKind::kAddIn; }

// A tab or line break in a field would split or merge recorded lines, so Record refuses such text.
bool Recordable(const std::string& text) { return text.find_first_of("\t\r\n") == std::string::npos; }

std::string Line(const Entry& e) {
  std::string line;
  for (const KindName& k : kKinds) {
    if (k.kind == e.kind) line = k.name;
  }
  line += "\t" + e.path;
  if (e.kind == EntryKind::kValue) line += "\t" + e.name;
  // An empty identity is left out, so the line has two fields, just as in older records.
  if (HasIdentity(e.kind) && !e.identity.empty()) line += "\t" + e.identity;
  return line + "\n";
}

bool ParseLine(const std::string& line, Entry* e) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  if (fields.size() < 2 || fields[1].empty()) return false;
  for (const KindName& k : kKinds) {
    if (fields[0] != k.name) continue;
    if (k.kind == EntryKind::kValue) {
      if (fields.size() != 3) return false;
      *e = {k.kind, fields[1], fields[2], ""};
      return true;
    }
    // Files and add-ins recorded before identities have none.
    const size_t most = HasIdentity(k.kind) ? 3 : 2;
    // For example, "folder<TAB>X<TAB>abc" is refused because it has too many fields, while
    // "file<TAB>X" is read with an empty identity.
    if (fields.size() > most || (fields.size() == 3 && fields[2].empty())) return false;
    *e = {k.kind, fields[1], "", fields.size() == 3 ? fields[2] : ""};
    return true;
  }
  return false;
}

}  // namespace

std::string ManifestPath(const std::string& product_code) {
  return platform::win::SystemRootPath("installer/" + product_code + ".manifest");
}

std::string RecordedPath(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path full = fs::absolute(path).lexically_normal();
  const fs::path root = fs::absolute(platform::win::SystemRoot()).lexically_normal();
  const fs::path inside = full.lexically_relative(root);
  // With the root at /r, /r/Program Files/T is recorded as "Program Files/T". /opt/tools relates
  // as "../../opt/tools" and stays absolute, and so does the root itself, which relates as ".".
  if (inside.empty() || inside == "." || *inside.begin() == "..") return full.string();
  return inside.string();
}

std::string FileIdentity(int fd) {
  uint64_t hash = platform::win::kStableHashStart;
  uint64_t size = 0;
  char buffer[1 << 16];
  for (;;) {
    // pread reads from offset `size`, so hashing starts at the file's beginning wherever the
    // descriptor stands, and the descriptor's offset is left unmoved.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    // Any read error other than an interruption gives an empty identity, which callers take as
    // unreadable.
    if (n < 0) return "";
    if (n == 0) break;
    hash = platform::win::StableHash(std::string_view(buffer, static_cast<size_t>(n)), hash);
    size += static_cast<uint64_t>(n);
  }
  char text[48];
  std::snprintf(text, sizeof text, "%llu:%016llx", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(hash));
  return text;
}

std::string FileIdentityAt(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO; the S_ISREG check then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  struct stat st;
  const std::string identity = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? FileIdentity(fd) : "";
  ::close(fd);
  return identity;
}

ManifestWriter::~ManifestWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool ManifestWriter::Create(const std::string& path) {
  if (!platform::win::MakePrivateFolder(path.substr(0, path.find_last_of('/')), "the installer folder", &why_)) {
    return false;
  }
  // O_EXCL makes a second Create fail with EEXIST, which Install checks to detect an earlier
  // installation. O_APPEND puts every line at the end.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
  return fd_ >= 0 && platform::win::WriteFully(fd_, kHeader);
}

bool ManifestWriter::Record(const Entry& entry) {
  // An entry joins entries_ only once its line is written, so a rollback removes what the file
  // also holds.
  if (fd_ < 0 || !Recordable(entry.path) || !Recordable(entry.name) || !platform::win::WriteFully(fd_, Line(entry))) return false;
  entries_.push_back(entry);
  return true;
}

bool ReadManifest(const std::string& path, std::vector<Entry>* entries, std::string* why) {
  // Read only as the regular file it was written as: a link or a FIFO put
  // in its place is neither followed nor waited on.
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool read = regular && platform::win::ReadFully(fd, &text);
  // errno is saved before close can change it.
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!read) {
    *why = "cannot read the record of the installation at " + path + ": " +
           (fd >= 0 && !regular ? "it is not a regular file" : error == ELOOP ? "it is a symbolic link" : std::strerror(error));
    return false;
  }
  std::istringstream in(text);
  entries->clear();
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // The header and blank lines are skipped but still counted, so a reported line number matches
    // the file.
    if (line.empty() || line[0] == '#') continue;
    Entry e;
    if (!ParseLine(line, &e)) {
      *why = path + " line " + std::to_string(number) + " is damaged: " + line;
      return false;
    }
    // On a damaged line, entries keeps the lines parsed before it.
    entries->push_back(e);
  }
  return true;
}

bool WriteManifest(const std::string& path, const std::vector<Entry>& entries) {
  std::string text = kHeader;
  for (const Entry& e : entries) text += Line(e);
  platform::win::WritableFile fresh;
  std::string why;
  if (!fresh.CreateTemporary(path.substr(0, path.find_last_of('/')), "manifest.", platform::win::NewFileMode::kOwnerOnly,
                             &why)) {
    return false;
  }
  const std::string fresh_path = fresh.Path();
  bool ok = fresh.WriteAll(text) && fresh.Sync();
  // Close runs even after a failed write, and the temporary file is removed on any failure, so it
  // never takes the record's place half-written.
  ok = fresh.Close() && ok;
  ok = ok && platform::win::ReplaceFile(fresh_path, path, &why);
  if (!ok) std::remove(fresh_path.c_str());
  return ok;
}

}  // namespace platform::setup
