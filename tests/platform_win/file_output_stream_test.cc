#include "platform/win/file_output_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/write_faults.h"

namespace platform::win {
namespace {

namespace fs = std::filesystem;

// Fails the `refused`th write call to a file (counting from 1), as a full
// disk would, or as a process killed after the calls before it leaves the
// file; counts every write call made.
class NthWriteRefused {
 public:
  explicit NthWriteRefused(int refused) {
    SetWriteCheck([this, refused](std::string_view kind, std::string_view member) {
      WriteCheckAnswer answer;
      if (kind == "File" && member == "Write" && ++writes_ == refused) answer.error = ENOSPC;
      return answer;
    });
  }
  ~NthWriteRefused() { SetWriteCheck(nullptr); }
  int writes() const { return writes_; }

 private:
  int writes_ = 0;
};

class FileOutputStreamTest : public ::testing::Test {
 protected:
  FileOutputStreamTest() {
    std::string pattern = (fs::temp_directory_path() / "tv-output-stream-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  ~FileOutputStreamTest() override { fs::remove_all(folder_); }

  std::string Read() const {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Path() const { return folder_ + "/granules.out"; }

  std::string folder_;
};

// A batch of lines larger than the buffer, written at once after a line
// still buffered, reaches the file in one write: whichever write call
// fails, the file holds whole lines, the batch all or nothing.
TEST_F(FileOutputStreamTest, ABatchLargerThanTheBufferIsNeverCutWhereTheBufferFills) {
  const std::string header = "<header></header>\n";
  std::string batch;
  while (batch.size() < 3 * 65536) batch += "<slot><StartTime>32400</StartTime><EndTime>32700</EndTime></slot>\n";

  struct Case {
    int refused;
    bool written;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, true}}) {
    SCOPED_TRACE("write call refused: " + std::to_string(c.refused));
    FileOutputStream out;
    std::string why;
    ASSERT_TRUE(out.Open(Path(), WriteStart::kTruncate, NewFileMode::kOwnerOnly, &why)) << why;
    NthWriteRefused check(c.refused);
    out << header;
    out.write(batch.data(), static_cast<std::streamsize>(batch.size())).flush();
    EXPECT_EQ(out.good(), c.written);
    EXPECT_EQ(check.writes(), 1);
    EXPECT_EQ(Read(), c.written ? header + batch : "");
  }
}

// A write the disk takes only part of (a full disk; here the process's
// file size limit, met within the batch): the file is cut back to what
// went out whole before it, so that it never ends in part of a line; the
// stream fails, and once there is room again the file takes lines after
// its whole ones.
TEST_F(FileOutputStreamTest, AWriteTakenInPartIsCutBack) {
  const std::string header = "<header></header>\n";
  const std::string granule = "<slot><StartTime>32400</StartTime><EndTime>32700</EndTime><Continuation>1</Continuation></slot>\n";
  FileOutputStream out;
  std::string why;
  ASSERT_TRUE(out.Open(Path(), WriteStart::kTruncate, NewFileMode::kOwnerOnly, &why)) << why;
  out << header << std::flush;
  rlimit before = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit full = before;
  full.rlim_cur = header.size() + granule.size() + 40;
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  out.write(granule.data(), static_cast<std::streamsize>(granule.size())).flush();
  const bool first = out.good();
  out.write((granule + granule).data(), static_cast<std::streamsize>(2 * granule.size())).flush();
  const bool second = out.good();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  ::signal(SIGXFSZ, previous);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(Read(), header + granule);
  out.clear();
  out.write(granule.data(), static_cast<std::streamsize>(granule.size())).flush();
  EXPECT_TRUE(out.good());
  EXPECT_EQ(Read(), header + granule + granule);
}

}  // namespace
}  // namespace platform::win
