#include "common/version.h"

TV_VERSION_RECORD(version_cc)

VersionRegistry& VersionRegistry::instance() {
  static VersionRegistry* registry = new VersionRegistry;  // never freed: traced up to exit
  return *registry;
}
