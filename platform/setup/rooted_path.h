// Reaching a recorded path (install_manifest.h) one folder at a time from
// the system root, and never through a symbolic link: what removal touches
// is what lies at that path in that root, not wherever a link put in since
// points, and never anything outside the root.
#pragma once

#include <string>
#include <vector>

namespace platform::setup {

// A file descriptor, closed with the object.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd();
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  OwnedFd& operator=(OwnedFd&& other) noexcept;

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

enum class Reach {
  kReached,   // the folder that holds the path's last name is open
  kGone,      // a folder on the way is missing: nothing is left there
  kDiverted,  // outside the root, or a folder on the way is a link or no folder: left alone
  kFailed,    // a folder on the way could not be opened
};

// Opens the folder holding `recorded`'s last name into *parent and puts that
// name in *name. A recorded absolute path inside the system root (older
// records) is taken from the root as well; one outside it is taken from the
// recorded base (install_manifest.h) it lies in, of `bases`. One outside
// them all, or a name that climbs out with "..", is kDiverted. Anything but
// kReached and kGone comes with the reason in *why.
Reach OpenParent(const std::string& recorded, const std::vector<std::string>& bases, OwnedFd* parent,
                 std::string* name, std::string* why);

// True when `name` in `folder` is a symbolic link.
bool IsLink(int folder, const std::string& name);

}  // namespace platform::setup
