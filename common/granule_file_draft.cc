#include "common/granule_file_draft.h"

#include <filesystem>
#include <regex>

#include "platform/win/readable_file.h"
#include "platform/win/win32.h"
#include "platform/win/writable_file.h"

TV_VERSION_RECORD(granule_file_draft_cc)

std::string granuleFileDraftName(const std::string& granules) {
  return platform::win::UnguessableName(granules + ".");
}

DraftOutcome putGranuleFileDraft(const std::string& draft, const std::string& granules, std::string* why) {
  if (fileContents(draft) != fileContents(granules)) {
    if (platform::win::ReplaceFile(draft, granules, why)) return DraftOutcome::kReplaced;
    DeleteFile(draft.c_str());
    return DraftOutcome::kFailed;
  }
  DeleteFile(draft.c_str());
  return DraftOutcome::kSame;
}

void removeLeftGranuleFileDrafts() {
  // The day's name, then the letters of granuleFileDraftName.
  static const std::regex draftName(R"(tracker_granules\d{8}\.out\.[a-z0-9]{16})");
  std::error_code error;
  for (std::filesystem::directory_iterator entry(".", error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (std::regex_match(name, draftName)) DeleteFile(name.c_str());
  }
}

std::string fileContents(const std::string& name) {
  // Without blocking, and only a regular file: a FIFO or a link planted at
  // a day's name must not hold the granularizer up.
  std::string text;
  std::string why;
  if (!platform::win::ReadWholeFile(name, platform::win::ReadRules{.refuse_link = true}, &text, &why)) return {};
  return text;
}
