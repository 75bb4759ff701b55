// A counter in a small file that every process of the desktop maps into
// memory: writers of the desktop bump it after they replace the state, and
// readers compare it with the value they last loaded. Noticing that nothing
// changed thus costs no system call, which keeps a tracker tick cheap.
// Not thread-safe: the owner's lock guards it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform::win::sim {

class ChangeCounter {
 public:
  ChangeCounter() = default;
  ~ChangeCounter() { Unmap(); }
  ChangeCounter(const ChangeCounter&) = delete;
  ChangeCounter& operator=(const ChangeCounter&) = delete;

  // Maps the counter at `path`, making the file when `create`. False when
  // it does not exist (and `create` is false) or cannot be mapped.
  bool Map(const std::string& path, bool create);
  void Unmap();
  bool mapped() const { return value_ != nullptr; }

  uint64_t Read() const;
  void Bump();

  // Whether `path` still names the mapped file: false after the folder was
  // removed and made again, when the mapping shows a counter nobody bumps.
  bool StillNames(const std::string& path) const;

 private:
  uint64_t* value_ = nullptr;
  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

}  // namespace platform::win::sim
