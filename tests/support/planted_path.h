// What another user could plant at the place of a file the system writes:
// a link to a file of the user's, a link to nothing, a FIFO. Each writer is
// tried against every one of them; afterwards the planted thing must be as
// it was: the linked file unchanged, the missing target still missing, the
// FIFO still a FIFO with nothing written into it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace testing_support {

enum class Planted { kLinkToFile, kDanglingLink, kFifo };

inline const char* PlantedName(Planted planted) {
  switch (planted) {
    case Planted::kLinkToFile:
      return "link to a file of the user's";
    case Planted::kDanglingLink:
      return "link to a missing file";
    case Planted::kFifo:
      return "FIFO";
  }
  return "?";
}

inline constexpr Planted kEveryPlanted[] = {Planted::kLinkToFile, Planted::kDanglingLink, Planted::kFifo};

// Plants `planted` at `path`; the link targets live in `aside`, a folder
// outside the data folder.
class PlantedPath {
 public:
  static constexpr char kPrecious[] = "the user's own text\n";

  PlantedPath(Planted planted, const std::string& path, const std::string& aside)
      : planted_(planted), path_(path), target_(aside + "/planted-target-" + std::to_string(++serial())) {
    std::filesystem::remove_all(path_);
    std::filesystem::remove(target_);
    switch (planted) {
      case Planted::kLinkToFile:
        std::ofstream(target_, std::ios::binary) << kPrecious;
        std::filesystem::create_symlink(target_, path_);
        break;
      case Planted::kDanglingLink:
        std::filesystem::create_symlink(target_, path_);
        break;
      case Planted::kFifo:
        ::mkfifo(path_.c_str(), 0600);
        break;
    }
  }
  // Removes what it planted; a file the writer put in its place stays.
  ~PlantedPath() {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || S_ISFIFO(st.st_mode))) {
      std::filesystem::remove(path_);
    }
    std::filesystem::remove(target_);
  }

  // Whether the planted thing is as it was planted, nothing written. A
  // writer that sets a file it cannot read aside may have moved the link
  // itself away and written a file of its own in its place (`moved_aside`),
  // never touching what the link points at.
  void ExpectUntouched(bool moved_aside = false) const {
    SCOPED_TRACE(PlantedName(planted_));
    struct stat st {};
    if (moved_aside && (::lstat(path_.c_str(), &st) != 0 || S_ISREG(st.st_mode))) {
      st.st_mode = planted_ == Planted::kFifo ? S_IFIFO : S_IFLNK;
    } else {
      ASSERT_EQ(::lstat(path_.c_str(), &st), 0) << path_ << " is gone";
    }
    switch (planted_) {
      case Planted::kLinkToFile: {
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        std::ifstream in(target_, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), kPrecious);
        break;
      }
      case Planted::kDanglingLink:
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target_))) << target_ << " was created";
        break;
      case Planted::kFifo: {
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        if (moved_aside) break;
        // Nothing waits in it: a reader opened now finds it empty.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        char byte;
        EXPECT_LE(::read(fd, &byte, 1), 0);
        ::close(fd);
        break;
      }
    }
  }

  const std::string& path() const { return path_; }

 private:
  static int& serial() {
    static int n = 0;
    return n;
  }

  Planted planted_;
  std::string path_;
  std::string target_;
};

// Runs `read`, which opens `path`, on a thread of its own: what it gave, or
// nothing when it was still waiting after ten seconds (on a FIFO planted
// there: a writer is then opened to let it go, so that the test ends).
template <class Read>
auto ReadWithoutWaitingOn(const std::string& path, Read read) -> std::optional<decltype(read())> {
  std::promise<decltype(read())> given;
  std::future<decltype(read())> done = given.get_future();
  std::thread reader([&] { given.set_value(read()); });
  const bool ended = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!ended) {
    const int w = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (w >= 0) ::close(w);
  }
  reader.join();
  if (!ended) return std::nullopt;
  return done.get();
}

}  // namespace testing_support
