#include "addin-shared/outlook_version.h"

#include <cctype>

int OutlookMajorVersion(const std::string& version) {
  int major = 0;
  // Only the first two characters count, so a single-digit major version
  // stops at its point ("9." is 9).
  for (size_t i = 0; i < version.size() && i < 2; ++i) {
    unsigned char c = static_cast<unsigned char>(version[i]);
    if (!std::isdigit(c)) break;
    major = major * 10 + (c - '0');
  }
  return major;
}
