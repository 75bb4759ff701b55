/*
 * Tests TextStream as FileSystemObject opens it on real files: reading lines over LF and CRLF,
 * ReadAll, CRLF line ends on writing, appending, and the errors for the wrong direction and use
 * after close. Write failures are made two ways, by a zero file-size limit on the process and by
 * the write check hook, which is told a kind and step before each write or close and may answer
 * with an errno. The append cases fix which files an append may open and the mode a new one gets.
 */
#include "platform/fso/text_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/fso/file_system_object.h"
#include "platform/win/write_faults.h"
#include "tests/platform_fso/temp_folder.h"
#include "tests/platform_office/expect_error.h"

namespace platform::fso {
namespace {

using office::ErrorNumberOf;

// A last line needs no end and a final CR is dropped, so "only\r" reads as "only"; an empty file
// gives no lines, and every case raises input past end on one more ReadLine.
TEST(TextStreamTest, ReadLineTakesLfAndCrLfAndRaisesPastTheEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"\r\n\r\nx", {"", "", "x"}},
      {"only\r", {"only"}},
      {"", {}},
  };
  TempFolder dir;
  FileSystemObject fso;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    auto stream = fso.OpenTextFile(dir.Write("f.txt", c.bytes));
    std::vector<std::string> lines;
    while (!stream->AtEndOfStream()) lines.push_back(stream->ReadLine());
    EXPECT_EQ(lines, c.lines);
    try {
      stream->ReadLine();
      ADD_FAILURE() << "no error past the end";
    } catch (const office::AutomationError& e) {
      EXPECT_EQ(e.Number(), office::kErrInputPastEnd);
      EXPECT_NE(e.Description().find("Input past end"), std::string::npos);
    }
  }
}

TEST(TextStreamTest, ReadAllRaisesOnAnEmptyFile) {
  TempFolder dir;
  FileSystemObject fso;
  // ReadAll on an empty file raises rather than return nothing; otherwise it returns the bytes
  // with their line ends kept.
  EXPECT_EQ(ErrorNumberOf([&] { fso.OpenTextFile(dir.Write("e", ""))->ReadAll(); }),
            office::kErrInputPastEnd);
  EXPECT_EQ(fso.OpenTextFile(dir.Write("f", "x\r\ny"))->ReadAll(), "x\r\ny");
}

TEST(TextStreamTest, WriteLineEndsInCrLfAndAppendKeepsWhatWasThere) {
  TempFolder dir;
  FileSystemObject fso;
  const auto path = dir / "log.out";
  auto out = fso.OpenTextFile(path, ForWriting, true);
  out->WriteLine("one");
  out->Write("two");
  out->Close();
  auto more = fso.OpenTextFile(path, ForAppending);
  // WriteLine with no text adds only CRLF, ending the line Write left open; opening for writing
  // again empties the file even if nothing is written.
  more->WriteLine();
  more->Close();
  EXPECT_EQ(dir.Read("log.out"), "one\r\ntwo\r\n");
  fso.OpenTextFile(path, ForWriting)->Close();
  EXPECT_EQ(dir.Read("log.out"), "");
}

TEST(TextStreamTest, WrongDirectionAndUseAfterCloseRaise) {
  TempFolder dir;
  FileSystemObject fso;
  auto in = fso.OpenTextFile(dir.Write("f", "x"));
  EXPECT_EQ(ErrorNumberOf([&] { in->Write("y"); }), office::kErrBadFileMode);
  auto out = fso.OpenTextFile(dir / "g", ForAppending, true);
  EXPECT_EQ(ErrorNumberOf([&] { out->ReadLine(); }), office::kErrBadFileMode);
  out->Close();
  // A second Close does not raise, but any use after Close raises object required.
  EXPECT_NO_THROW(out->Close());
  EXPECT_EQ(ErrorNumberOf([&] { out->Write("z"); }), office::kErrObjectRequired);
}

TEST(TextStreamTest, AFailedWriteIsReportedNotLost) {
  TempFolder dir;
  FileSystemObject fso;
  // A file-size limit of nothing refuses every byte (a device such as
  // /dev/full is not written at all): a short text fails only when Close
  // writes it out, a long one already in Write.
  struct rlimit limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlim_t allowed = limit.rlim_cur;
  // SIGXFSZ is ignored so a write past the limit fails with an error instead of ending the
  // process.
  auto* old_handler = signal(SIGXFSZ, SIG_IGN);
  for (size_t size : {size_t{1}, size_t{1} << 16}) {
    SCOPED_TRACE(size);
    auto out = fso.OpenTextFile(dir / "full", ForWriting, true);
    limit.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(ErrorNumberOf([&] {
                out->Write(std::string(size, 'x'));
                out->Close();
              }),
              office::kErrIoError);
    limit.rlim_cur = allowed;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  signal(SIGXFSZ, old_handler);
}

// A stream's writes are steps a test's check can fail as the disk would:
// written or appended, each write and the close that writes out the rest
// raise with the disk's reason, and a failed close still lets go of the
// file.
TEST(TextStreamTest, EachWriteAndCloseIsAStepThatCanFail) {
  TempFolder dir;
  FileSystemObject fso;
  for (const char* member : {"Write", "Close"}) {
    for (int mode : {ForWriting, ForAppending}) {
      SCOPED_TRACE(std::string(member) + (mode == ForWriting ? " written" : " appended"));
      std::vector<std::string> asked;
      // The hook records each kind and step it is asked about and answers ENOSPC only for the
      // named step, so the failure lands exactly at Write or at Close.
      platform::win::SetWriteCheck([&](std::string_view kind, std::string_view step) {
        asked.push_back(std::string(kind) + " " + std::string(step));
        return platform::win::WriteCheckAnswer{step == member ? ENOSPC : 0, nullptr};
      });
      auto out = fso.OpenTextFile(dir / "steps", mode, true);
      std::string raised;
      try {
        out->WriteLine("line");
        out->Close();
      } catch (const office::AutomationError& e) {
        raised = e.what();
      }
      // The hook captures this round's locals by reference, so it is removed before they go out of
      // scope.
      platform::win::SetWriteCheck(nullptr);
      EXPECT_NE(raised.find(std::strerror(ENOSPC)), std::string::npos) << raised;
      // The failed step must be the last one asked, so nothing further was tried after it.
      EXPECT_EQ(asked.back(), std::string("File ") + member);
      if (std::string(member) == "Close") {
        EXPECT_EQ(ErrorNumberOf([&] { out->Write("after"); }), office::kErrObjectRequired)
            << "a failed close lets go of the file";
      }
    }
  }
}

TEST(TextStreamTest, AppendingGoesOnlyToARegularFileAndNeverBlocks) {
  TempFolder dir;
  FileSystemObject fso;
  const std::string target = dir.Write("target", "kept\n");
  // A symlink, a FIFO and a folder are each refused with permission denied, and the link's target
  // keeps its bytes.
  ASSERT_EQ(symlink(target.c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0700), 0);
  // A FIFO without a reader would block an ordinary open for writing.
  for (const char* name : {"link", "fifo", "folder"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorNumberOf([&] { fso.OpenTextFile(dir / name, ForAppending, true); }),
              office::kErrPermissionDenied);
  }
  EXPECT_EQ(dir.Read("target"), "kept\n");
}

TEST(TextStreamTest, ANewAppendedFileIsTheOwnersAlone) {
  TempFolder dir;
  FileSystemObject fso;
  // With a umask of 0 nothing is masked out, so the 0600 seen is the mode the stream asks for
  // itself.
  mode_t old_mask = umask(0);
  fso.OpenTextFile(dir / "new", ForAppending, true)->Close();
  umask(old_mask);
  struct stat st {};
  ASSERT_EQ(stat((dir / "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TextStreamTest, AppendTellsWhetherTheLastLineIsEnded) {
  TempFolder dir;
  FileSystemObject fso;
  struct Case {
    const char* bytes;
    bool ended;
  } cases[] = {{"", true}, {"a\r\n", true}, {"a\n", true}, {"a", false}, {"a\r", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto out = fso.OpenTextFile(dir.Write("f", c.bytes), ForAppending);
    // An empty file or one ending in LF or CRLF counts as ended; a final bare CR does not.
    EXPECT_EQ(out->EndsWithLineEnd(), c.ended);
  }
}

TEST(TextStreamTest, ALongLineIsAppendedWhole) {
  TempFolder dir;
  FileSystemObject fso;
  // A 1 MiB line must land whole after the existing line, followed by CRLF.
  const std::string line(1 << 20, 'x');
  auto out = fso.OpenTextFile(dir.Write("f", "first\r\n"), ForAppending);
  out->WriteLine(line);
  out->Close();
  EXPECT_EQ(dir.Read("f"), "first\r\n" + line + "\r\n");
}

}  // namespace
}  // namespace platform::fso
