// The record of an installation: every folder, file, registry key and value
// the install made, in the order it made them, so that removal takes away
// exactly these and nothing else. Kept as installer/<product code>.manifest
// in the system root, one entry per line:
//   folder<TAB>/path        file<TAB>/path
//   key<TAB>HKEY_LOCAL_MACHINE\Software\...
//   value<TAB>HKEY_LOCAL_MACHINE\Software\...<TAB>Value Name
//   addin<TAB>/path/libX.so      (an add-in library it registered)
#pragma once

#include <string>
#include <vector>

namespace platform::setup {

enum class EntryKind { kFolder, kFile, kKey, kValue, kAddIn };

struct Entry {
  EntryKind kind;
  std::string path;  // a file system path, or a full key name
  std::string name;  // the value name (values only)

  bool operator==(const Entry&) const = default;
};

std::string ManifestPath(const std::string& product_code);

// Writes the manifest of an install in progress, an entry at a time, so an
// install that is cut short still leaves the record of what it made.
class ManifestWriter {
 public:
  ManifestWriter() = default;
  ~ManifestWriter();
  ManifestWriter(const ManifestWriter&) = delete;
  ManifestWriter& operator=(const ManifestWriter&) = delete;

  // Creates the manifest; false (errno EEXIST) when the product has one.
  bool Create(const std::string& path);
  // False when the entry cannot be written (or holds a tab or line break).
  bool Record(const Entry& entry);
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  int fd_ = -1;
  std::vector<Entry> entries_;
};

// Reads a manifest; false with the reason for a missing or damaged one.
bool ReadManifest(const std::string& path, std::vector<Entry>* entries, std::string* why);

// Replaces a manifest with these entries, atomically.
bool WriteManifest(const std::string& path, const std::vector<Entry>& entries);

}  // namespace platform::setup
