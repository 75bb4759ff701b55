// Version records: every compile unit registers, before main runs, one record
// per project header it includes and one for itself, so that each trace file
// starts with the list of what the program was built from.
//
// A record's id text names the file and the tree's version-control state
// (`git describe`, "unknown" without git) at build time; its date and time
// are the compiler's for the unit.
#pragma once

#include <string>
#include <vector>

// The tree's `git describe` at configure time. Defined in one generated unit,
// so that a new commit recompiles that unit alone, not every file that
// registers a record.
extern const char kVcsDescribe[];

// One record; every text lives for the whole run.
struct VersionRecord {
  const char* moduleName;  // the file's name with '.' replaced by '_'
  const char* sourcePath;  // relative to the tree
  const char* buildDate;   // "Jun 22 2010"
  const char* buildTime;   // "12:31:25"
};

// "$Id: common/version.h v1.2-3-gabc $": the record's id text.
std::string versionIdText(const VersionRecord& record);

// The records in registration order: headers of a unit in inclusion order,
// then the unit itself; units in link order. Filled during static
// initialisation only, so reading it later needs no lock.
class VersionRegistry {
 public:
  static VersionRegistry& instance();  // created by the first call, never freed
  void add(const VersionRecord& record) { records_.push_back(record); }
  const std::vector<VersionRecord>& records() const { return records_; }

 private:
  std::vector<VersionRecord> records_;
};

// The static registration object of a file.
class registerVersion {
 public:
  registerVersion(const char* moduleName, const char* sourcePath, const char* buildDate,
                  const char* buildTime) {
    VersionRegistry::instance().add({moduleName, sourcePath, buildDate, buildTime});
  }
};

#define TV_VERSION_CONCAT_INNER(a, b) a##b
#define TV_VERSION_CONCAT(a, b) TV_VERSION_CONCAT_INNER(a, b)

// Registers the file it stands in; `module` is the file's name with '.'
// replaced by '_' (slot_cc, version_h).
#define TV_VERSION_RECORD(module)                                                          \
  namespace {                                                                              \
  const registerVersion TV_VERSION_CONCAT(tvVersionRecord_, module)(                       \
      #module, __FILE__, __DATE__, __TIME__);                                             \
  }

TV_VERSION_RECORD(version_h)
