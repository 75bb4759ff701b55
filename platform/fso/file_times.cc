/*
 * Reads a file's creation and modification dates through statx and converts them to local
 * Automation dates. Creation dates set through SetDateCreated live in a process-wide map keyed by
 * a normalised absolute path, and they take precedence over the file system's birth time.
 */
#include "platform/fso/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <map>

#include "platform/fso/fso_error.h"
#include "platform/locale/automation_date.h"

namespace platform::fso {
namespace {

std::map<std::string, double>& recorded() {
  static std::map<std::string, double> dates;
  return dates;
}

// One spelling per file, so that "a/./b" and "a/b" share a recorded date.
std::string Key(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  // If absolute fails, the path as given is normalised instead.
  return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

struct statx StatX(const std::string& path) {
  struct statx stx {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &stx) != 0) {
    RaiseFromErrno(errno, "Reading the dates of a file", path);
  }
  return stx;
}

double FromTimestamp(const struct statx_timestamp& ts) { return DateFromUnixTime(ts.tv_sec, ts.tv_nsec); }

}  // namespace

double DateFromUnixTime(int64_t seconds, int64_t nanoseconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm local {};
  localtime_r(&t, &local);
  return locale::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec) +
         static_cast<double>(nanoseconds) / 86400e9;
}

double DateCreatedOf(const std::string& path) {
  // The stat comes first, so a missing path raises even when a date is recorded for it.
  const struct statx stx = StatX(path);
  auto it = recorded().find(Key(path));
  if (it != recorded().end()) return it->second;
  // stx_mask shows whether the file system supplied a birth time. Without one, the modification
  // time stands in.
  return FromTimestamp((stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_mtime);
}

double DateLastModifiedOf(const std::string& path) { return FromTimestamp(StatX(path).stx_mtime); }

void SetDateCreated(const std::string& path, double date) { recorded()[Key(path)] = date; }

void ClearRecordedDatesCreated() { recorded().clear(); }

void ForgetDateCreated(const std::string& path) { recorded().erase(Key(path)); }

void MoveDateCreated(const std::string& from, const std::string& to) {
  auto node = recorded().extract(Key(from));
  // The destination's old entry is removed even when the source had none. It has to be removed,
  // because insert would not replace an existing key.
  recorded().erase(Key(to));
  if (!node.empty()) {
    node.key() = Key(to);
    recorded().insert(std::move(node));
  }
}

}  // namespace platform::fso
