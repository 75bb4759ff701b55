#include "platform/fso/text_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fso/file_system_object.h"
#include "tests/platform_fso/temp_folder.h"
#include "tests/platform_office/expect_error.h"

namespace platform::fso {
namespace {

using office::ErrorNumberOf;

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
  EXPECT_NO_THROW(out->Close());
  EXPECT_EQ(ErrorNumberOf([&] { out->Write("z"); }), office::kErrObjectRequired);
}

TEST(TextStreamTest, AFailedWriteIsReportedNotLost) {
  FileSystemObject fso;
  // /dev/full accepts the open and refuses every byte: a short text fails
  // only when Close writes it out, a long one already in Write.
  for (size_t size : {size_t{1}, size_t{1} << 16}) {
    SCOPED_TRACE(size);
    auto out = fso.OpenTextFile("/dev/full", ForWriting);
    EXPECT_EQ(ErrorNumberOf([&] {
                out->Write(std::string(size, 'x'));
                out->Close();
              }),
              office::kErrIoError);
  }
}

}  // namespace
}  // namespace platform::fso
