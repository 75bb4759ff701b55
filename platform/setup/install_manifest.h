// The record of an installation: every folder, file, registry key and value
// the install made, in the order it made them, so that removal takes away
// exactly these and nothing else. Kept as installer/<product code>.manifest
// in the system root, one entry per line:
//   folder<TAB>Program Files/Tallyvane
//   file<TAB>Program Files/Tallyvane/tlwatch<TAB><identity>
//   key<TAB>HKEY_LOCAL_MACHINE\Software\...
//   value<TAB>HKEY_LOCAL_MACHINE\Software\...<TAB>Value Name
//   addin<TAB>Program Files/Tallyvane/libX.so<TAB><identity>   (older records: an add-in library it registered)
//   base<TAB>/opt/tools             (outside the root: the folder there before the install)
// Paths inside the system root are written relative to it, so that a root
// copied or moved elsewhere still names its own files and never the
// original's; paths outside it (an installation folder given elsewhere) are
// absolute, and reached only from a recorded base: the installation folder
// given, or the nearest folder above it that was there already. A file's
// identity (FileIdentity) tells removal whether the file is still the one
// installed. An add-in's registration is recorded as the keys and values
// it wrote (under HKEY_CURRENT_USER), so that removal needs none of the
// library's code. Records written before identities and relative paths
// (absolute paths, no identity), and before registrations were recorded
// (an addin entry in their place), are still read.
#pragma once

#include <string>
#include <vector>

namespace platform::setup {

enum class EntryKind { kFolder, kFile, kKey, kValue, kAddIn, kBase };

struct Entry {
  EntryKind kind;
  std::string path;  // a file system path, or a full key name
  std::string name;  // the value name (values only)
  std::string identity;  // files and add-ins: FileIdentity() when installed; empty in older records

  bool operator==(const Entry&) const = default;
};

std::string ManifestPath(const std::string& product_code);

// How `path` is recorded: relative to the system root when inside it, else
// absolute (both lexically normal).
std::string RecordedPath(const std::string& path);

// What the regular file open on `fd` is: its size and a hash of its bytes,
// as "<size>:<hash>", so that a copy of it is the same and a file put in
// its place is not. Empty when it cannot be read.
std::string FileIdentity(int fd);

// FileIdentity of the regular file at `path`, not followed through a final
// link; empty when there is none or it cannot be read.
std::string FileIdentityAt(const std::string& path);

// Writes the manifest of an install in progress, an entry at a time, so an
// install that is cut short still leaves the record of what it made.
class ManifestWriter {
 public:
  ManifestWriter() = default;
  ~ManifestWriter();
  ManifestWriter(const ManifestWriter&) = delete;
  ManifestWriter& operator=(const ManifestWriter&) = delete;

  // Creates the manifest; false (errno EEXIST) when the product has one,
  // false with why() when the installer folder may not be used.
  bool Create(const std::string& path);
  const std::string& why() const { return why_; }
  // False when the entry cannot be written (or holds a tab or line break).
  bool Record(const Entry& entry);
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  int fd_ = -1;
  std::string why_;
  std::vector<Entry> entries_;
};

// Reads a manifest; false with the reason for a missing or damaged one.
bool ReadManifest(const std::string& path, std::vector<Entry>* entries, std::string* why);

// Replaces a manifest with these entries, atomically.
bool WriteManifest(const std::string& path, const std::vector<Entry>& entries);

}  // namespace platform::setup
