/*
 * Opens, walks and prunes the day-numbered files named prefix, date, then ".out".
 * openNextDatedFile moves a caller-held date cursor toward today and opens the first file it finds
 * through openDatedFile and openInputFile. openInputFile reports unreadable files other than
 * missing ones. cleanupOldFiles scans the current directory and hands each name to removeIfOld,
 * which deletes well-formed names past the age limit.
 */
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "common/trace.h"
#include "common/utils.h"
#include "platform/win/clock.h"
#include "platform/win/readable_file.h"
#include "platform/win/tell_once.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(dated_files_cc)

bool openInputFile(std::ifstream& stream, const std::string& name, const char* what, std::string* why) {
  std::string reason;
  if (platform::win::OpenReadStream(stream, name, &reason)) return true;
  // Saved at once because the path lookup and reporting below may change errno; it is restored
  // before returning so callers can still test for ENOENT.
  const int err = errno;
  // A missing file is returned quietly, with no trace or message.
  if (err != ENOENT) {
    // Named with the full path: the run's folder is not the reader's.
    std::error_code error;
    const std::string path = std::filesystem::absolute(name, error).string();
    if (!error && !name.empty() && name.front() != '/') reason.replace(0, name.size(), path);
    TRACE_AS("[granularize]", "granularize_main", 3, "Refusing the " << what << " file: " << reason);
    platform::win::TellOnceAsProgram("the " + std::string(what) + " file cannot be read: " + reason);
  }
  if (why != nullptr) *why = reason;
  errno = err;
  return false;
}

void openDatedFile(std::ifstream& stream, int day, const std::string& prefix, std::string& name, const char* what) {
  name = prefix + intToString(day) + ".out";
  // A file that cannot be opened is simply not open; the caller retries.
  openInputFile(stream, name, what);
}

bool openNextDatedFile(std::ifstream& stream, int& cursor, const std::string& prefix, std::string& name) {
  const int today = dateOf(platform::win::clock::Time());
  if (cursor < today) {
    int remembered;
    // Steps one day at a time, so days without a file are passed over until one opens or today is
    // reached.
    do {
      remembered = cursor;
      cursor = nextDate(cursor);
      openDatedFile(stream, cursor, prefix, name);
    } while (!stream.is_open() && cursor < today);
    // If nothing opened, the cursor is set to the day before the last date tried, so the next call
    // tries that date again.
    if (!stream.is_open()) cursor = remembered;
    return true;
  }
  // A cursor ahead of the clock is pulled back: today if today's file opens, otherwise the day
  // before, so the next call retries today.
  if (cursor > today) {
    openDatedFile(stream, today, prefix, name);
    cursor = stream.is_open() ? today : previousDate(today);
    return true;
  }
  // The cursor already equals today, so there is nothing newer to open.
  return false;
}

void cleanupOldFiles(int today, int maxAge, const std::string& prefix) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("*", &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    removeIfOld(found.cFileName, today, maxAge, prefix);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

void removeIfOld(const std::string& name, int today, int maxAge, const std::string& prefix) {
  const std::string suffix = ".out";
  // Accepts only the prefix, exactly eight characters, then ".out". The eight are checked for
  // digits next, so stoi never sees letters.
  if (name.size() != prefix.size() + 8 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(prefix.size() + 8, suffix.size(), suffix) != 0) {
    return;
  }
  std::string digits = name.substr(prefix.size(), 8);
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return;
  }
  int day = std::stoi(digits);
  // Names holding an invalid date are left alone.
  if (isValidDate(day) && daysBetween(today, day) > maxAge) DeleteFileA(name.c_str());
}
