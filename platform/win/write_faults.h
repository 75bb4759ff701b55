// Test aid: every step of a write the system makes on disk asks the check
// set here first, so that a test's host can fail any one of them as a full
// or failing disk would: a file opened for writing, written, synced,
// closed, moved into place. A step is named by a kind, "File", "Hive" for
// the registry's hive file and its lock, or "Trace" for the trace of the
// tracker's programs, and a member: "Open",
// "Write", "Sync", "Close", "Rename".
//
// A thread's check runs on the thread that set it only (the host's one
// thread). A process's check runs on every thread that has no check of its
// own (the tracker's sampler and granularizer alike). Every step while no
// check applies goes ahead.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace platform::win {

struct WriteCheckAnswer {
  int error = 0;               // the errno the step fails with; 0: it goes ahead
  std::shared_ptr<void> held;  // let go once the step is done
};
using WriteCheck = std::function<WriteCheckAnswer(std::string_view kind, std::string_view member)>;

// Sets the check for the calling thread's steps; an empty one removes it.
void SetWriteCheck(WriteCheck check);

// Sets the check for the steps of every thread but the one whose own check
// is set; an empty one removes it. The check may be called from several
// threads at once.
void SetProcessWriteCheck(WriteCheck check);

// One step of a write, asking the check as it is made; what the check
// holds is let go as the step ends, after the write it guards.
class WriteStep {
 public:
  explicit WriteStep(std::string_view member);
  // True, with errno set to the check's, when the step must fail.
  bool Refused() const;

 private:
  WriteCheckAnswer answer_;
};

// Within its scope the calling thread's steps are of `kind`; with nullptr
// they ask no check at all (the mail program's own bookkeeping, which is
// not the system's to fail).
class WriteKindScope {
 public:
  explicit WriteKindScope(const char* kind);
  ~WriteKindScope();
  WriteKindScope(const WriteKindScope&) = delete;
  WriteKindScope& operator=(const WriteKindScope&) = delete;

 private:
  const char* outer_;
};

}  // namespace platform::win
