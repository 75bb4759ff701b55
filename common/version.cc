/*
 * Builds a record's id text and keeps the single registry that static records fill before main.
 */
#include "common/version.h"

TV_VERSION_RECORD(version_cc)

std::string versionIdText(const VersionRecord& record) {
  return std::string("$Id: ") + record.sourcePath + " " + kVcsDescribe + " $";
}

VersionRegistry& VersionRegistry::instance() {
  static VersionRegistry* registry = new VersionRegistry;  // never freed: traced up to exit
  return *registry;
}
