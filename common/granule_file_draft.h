// A day's granule file written anew: the new text goes to a draft beside the
// file (its name, a dot and random letters) and takes the file's place with
// one atomic rename, and only when it differs, so that an import reading the
// file meanwhile reads the old text or the new one, whole.
#pragma once

#include <string>

#include "common/version.h"

TV_VERSION_RECORD(granule_file_draft_h)

// A name for a new draft of the granule file `granules`.
std::string granuleFileDraftName(const std::string& granules);

enum class DraftOutcome {
  kSame,      // the draft held what the file holds; the draft is removed
  kReplaced,  // the draft is the file now
  kFailed,    // the rename was refused (*why says why); the draft is removed
};
// Puts `draft` in place of `granules` when their contents differ.
DraftOutcome putGranuleFileDraft(const std::string& draft, const std::string& granules, std::string* why);

// Removes the drafts in the current folder that a tracker left when it
// ended while writing one. For the tracker's start, before it writes any:
// its copies write the day's files one at a time.
void removeLeftGranuleFileDrafts();

// The whole content of a regular file; empty when it cannot be read or is
// something else (a link, a FIFO, a folder).
std::string fileContents(const std::string& name);
