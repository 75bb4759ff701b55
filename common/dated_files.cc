#include <cctype>

#include "common/utils.h"
#include "platform/win/clock.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(dated_files_cc)

void openDatedFile(std::ifstream& stream, int day, const std::string& prefix, std::string& name) {
  if (stream.is_open()) stream.close();
  stream.clear();
  name = prefix + intToString(day) + ".out";
  try {
    stream.open(name, std::ios::in | std::ios::binary);
  } catch (...) {
    // A file that cannot be opened is simply not open; the caller retries.
  }
}

bool openNextDatedFile(std::ifstream& stream, int& cursor, const std::string& prefix, std::string& name) {
  const int today = dateOf(platform::win::clock::Time());
  if (cursor < today) {
    int remembered;
    do {
      remembered = cursor;
      cursor = nextDate(cursor);
      openDatedFile(stream, cursor, prefix, name);
    } while (!stream.is_open() && cursor < today);
    if (!stream.is_open()) cursor = remembered;
    return true;
  }
  if (cursor > today) {
    openDatedFile(stream, today, prefix, name);
    cursor = stream.is_open() ? today : previousDate(today);
    return true;
  }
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
  if (name.size() != prefix.size() + 8 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(prefix.size() + 8, suffix.size(), suffix) != 0) {
    return;
  }
  std::string digits = name.substr(prefix.size(), 8);
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return;
  }
  int day = std::stoi(digits);
  if (isValidDate(day) && daysBetween(today, day) > maxAge) DeleteFileA(name.c_str());
}
