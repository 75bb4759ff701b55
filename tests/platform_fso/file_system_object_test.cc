/*
 * Tests FileSystemObject on real files in a fresh TempFolder per test: path joining, the TMP-based
 * temporary folder, creating and opening text files, delete, move, copy and folder listings.
 * Failures are compared as automation error numbers read by ErrorNumberOf. Planted symbolic links
 * show that creation never writes through a link and that a listing skips links.
 */
#include "platform/fso/file_system_object.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/platform_fso/temp_folder.h"
#include "tests/platform_office/expect_error.h"

namespace platform::fso {
namespace {

using office::ErrorNumberOf;

// One slash goes between folder and name: a trailing slash is not doubled, an empty folder leaves
// the name alone, and an empty name still gets the slash, so "a" + "" gives "a/".
TEST(FileSystemObjectTest, BuildPathPutsOneSeparatorBetween) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"/tmp/a", "b.txt", "/tmp/a/b.txt"},
      {"/tmp/a/", "b.txt", "/tmp/a/b.txt"},
      {"/", "b", "/b"},
      {"", "b", "b"},
      {"a", "", "a/"},
  };
  FileSystemObject fso;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    EXPECT_EQ(fso.BuildPath(c.folder, c.name), c.path);
  }
}

TEST(FileSystemObjectTest, TemporaryFolderIsTheUsersOwn) {
  TempFolder dir;
  // Whether TMP was set is kept apart from its value, so the end of the test can unset it instead
  // of leaving it empty.
  const char* old = getenv("TMP");
  std::string saved = old ? old : "";
  setenv("TMP", dir.path().c_str(), 1);
  FileSystemObject fso;
  EXPECT_EQ(fso.GetSpecialFolder(TemporaryFolder)->Path(), dir.path());
  // 0 names no special folder and raises invalid call.
  EXPECT_EQ(ErrorNumberOf([&] { fso.GetSpecialFolder(0); }), office::kErrInvalidCall);
  old ? setenv("TMP", saved.c_str(), 1) : unsetenv("TMP");
}

TEST(FileSystemObjectTest, ExclusiveCreateRefusesAnExistingFileAndAPlantedLink) {
  TempFolder dir;
  FileSystemObject fso;
  const auto report = dir / "report.csv";
  // False for overwrite makes the create exclusive; the first one succeeds, and WriteLine ends
  // "mine" with CRLF.
  fso.CreateTextFile(report, false)->WriteLine("mine");
  EXPECT_EQ(ErrorNumberOf([&] { fso.CreateTextFile(report, false); }), office::kErrFileExists);
  EXPECT_EQ(dir.Read("report.csv"), "mine\r\n");

  const auto victim = dir.Write("victim", "keep");
  // A link counts as an existing file, so the exclusive create fails and the victim keeps its
  // bytes.
  ASSERT_EQ(symlink(victim.c_str(), (dir / "planted.csv").c_str()), 0);
  EXPECT_EQ(ErrorNumberOf([&] { fso.CreateTextFile(dir / "planted.csv", false); }),
            office::kErrFileExists);
  EXPECT_EQ(dir.Read("victim"), "keep");

  fso.CreateTextFile(report)->Write("again");  // overwrite is the default
  EXPECT_EQ(dir.Read("report.csv"), "again");
}

TEST(FileSystemObjectTest, OpeningAMissingFileNeedsTheCreateFlag) {
  TempFolder dir;
  FileSystemObject fso;
  for (int mode : {ForReading, ForWriting, ForAppending}) {
    SCOPED_TRACE(mode);
    const auto path = dir / ("missing" + std::to_string(mode));
    EXPECT_EQ(ErrorNumberOf([&] { fso.OpenTextFile(path, mode); }), office::kErrFileNotFound);
    EXPECT_NO_THROW(fso.OpenTextFile(path, mode, true));
    EXPECT_TRUE(fso.FileExists(path));
  }
  // Mode 3 is refused as an invalid call even with create set.
  EXPECT_EQ(ErrorNumberOf([&] { fso.OpenTextFile(dir / "x", 3, true); }), office::kErrInvalidCall);
}

TEST(FileSystemObjectTest, CreatingOnOpenNeverMakesTheTargetOfALink) {
  TempFolder dir;
  FileSystemObject fso;
  const std::string missing = dir / "link-target";
  // The link dangles, so in every mode opening with create must fail rather than make its target.
  ASSERT_EQ(symlink(missing.c_str(), (dir / "link").c_str()), 0);
  for (int mode : {ForReading, ForWriting, ForAppending}) {
    SCOPED_TRACE(mode);
    EXPECT_ANY_THROW(fso.OpenTextFile(dir / "link", mode, true));
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
}

TEST(FileSystemObjectTest, DeleteSparesAReadOnlyFileUnlessForced) {
  TempFolder dir;
  FileSystemObject fso;
  const auto path = dir.Write("ro.out", "x");
  chmod(path.c_str(), 0444);
  // With mode 0444 the unforced delete fails and keeps the file; the forced one removes it, and a
  // further delete finds nothing.
  EXPECT_EQ(ErrorNumberOf([&] { fso.DeleteFile(path); }), office::kErrPermissionDenied);
  EXPECT_TRUE(fso.FileExists(path));
  fso.DeleteFile(path, true);
  EXPECT_FALSE(fso.FileExists(path));
  EXPECT_EQ(ErrorNumberOf([&] { fso.DeleteFile(path); }), office::kErrFileNotFound);
}

TEST(FileSystemObjectTest, MoveNeverReplacesAndCopyReplacesOnlyWhenAsked) {
  TempFolder dir;
  FileSystemObject fso;
  const auto current = dir.Write("trace1", "new");
  const auto previous = dir.Write("trace2", "old");
  // Move never replaces, and its failure leaves both files unchanged; copy replaces by default but
  // not when overwrite is false.
  EXPECT_EQ(ErrorNumberOf([&] { fso.MoveFile(current, previous); }), office::kErrFileExists);
  EXPECT_EQ(dir.Read("trace1"), "new");
  EXPECT_EQ(dir.Read("trace2"), "old");

  EXPECT_EQ(ErrorNumberOf([&] { fso.CopyFile(current, previous, false); }), office::kErrFileExists);
  fso.CopyFile(current, previous);
  EXPECT_EQ(dir.Read("trace2"), "new");

  fso.DeleteFile(previous);
  fso.MoveFile(current, previous);
  EXPECT_FALSE(fso.FileExists(current));
  EXPECT_EQ(dir.Read("trace2"), "new");
}

TEST(FileSystemObjectTest, FilesListsRegularFilesByName) {
  TempFolder dir;
  FileSystemObject fso;
  dir.Write("b.out", "bb");
  dir.Write("a.out", "a");
  fso.CreateFolder(dir / "sub");
  ASSERT_EQ(symlink((dir / "a.out").c_str(), (dir / "link.out").c_str()), 0);
  EXPECT_EQ(ErrorNumberOf([&] { fso.CreateFolder(dir / "sub"); }), office::kErrFileExists);

  auto files = fso.GetFolder(dir.path())->Files();
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f->Name());
  // Only regular files are listed, in name order although b.out was written first; the subfolder
  // and the link are left out, and Item cannot find the subfolder.
  EXPECT_EQ(names, (std::vector<std::string>{"a.out", "b.out"}));
  EXPECT_EQ(files.Item("b.out")->Size(), 2);
  EXPECT_EQ(ErrorNumberOf([&] { files.Item("sub"); }), office::kErrFileNotFound);
  EXPECT_EQ(ErrorNumberOf([&] { fso.GetFolder(dir / "none"); }), office::kErrPathNotFound);
  EXPECT_EQ(ErrorNumberOf([&] { fso.GetFile(dir / "sub"); }), office::kErrFileNotFound);
}

}  // namespace
}  // namespace platform::fso
