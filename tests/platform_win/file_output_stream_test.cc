#include "platform/win/file_output_stream.h"

#include <gtest/gtest.h>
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

}  // namespace
}  // namespace platform::win
