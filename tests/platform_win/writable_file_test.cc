/*
 * Checks WritableFile and ReplaceFile: how a file is opened, created or replaced for writing
 * without following links or writing into anything but a regular file of the user's. Each test
 * works in its own mkdtemp folder with an aside subfolder that PlantedPath is given as the place
 * its planted objects point to, and compares results with what stat, fstream and the file system
 * show afterwards. Open takes a path, a WriteStart (append, truncate or create-new) and a
 * NewFileMode, and reports a refusal through its reason string and errno.
 */
#include "platform/win/writable_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/support/planted_path.h"

namespace platform::win {
namespace {

namespace fs = std::filesystem;
using testing_support::kEveryPlanted;
using testing_support::PlantedPath;

class WritableFileTest : public ::testing::Test {
 protected:
  WritableFileTest() {
    std::string pattern = (fs::temp_directory_path() / "tv-writable-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    // aside is made for every test since the planted-path tests pass it to PlantedPath.
    fs::create_directory(folder_ + "/aside");
  }
  ~WritableFileTest() override { fs::remove_all(folder_); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Only the permission bits are kept; st starts zeroed, so a missing file reads as mode 0.
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
  }

  std::string folder_;
};

TEST_F(WritableFileTest, NoWayOfOpeningWritesThroughALinkOrIntoAFifo) {
  // Every start mode is tried against every kind of planted object; none may open, and each must
  // leave the planted object and what it points to as they were.
  for (WriteStart start : {WriteStart::kAppend, WriteStart::kTruncate, WriteStart::kCreateNew}) {
    for (auto planted : kEveryPlanted) {
      SCOPED_TRACE(static_cast<int>(start));
      PlantedPath place(planted, Path("target.out"), Path("aside"));
      WritableFile file;
      std::string why;
      EXPECT_FALSE(file.Open(place.path(), start, NewFileMode::kOwnerOnly, &why));
      EXPECT_FALSE(file.IsOpen());
      // The reason names the path; a new file's refusal is that the name is taken.
      EXPECT_NE(why.find(place.path()), std::string::npos) << why;
      place.ExpectUntouched();
    }
  }
}

// The reason is the path followed by what was found there, and errno is EACCES for each kind.
TEST_F(WritableFileTest, RefusalsSayWhatIsAtThePath) {
  fs::create_directory(Path("folder"));
  const std::string target = Path("aside/file");
  std::ofstream(target) << "x";
  fs::create_symlink(target, Path("link"));
  ::mkfifo(Path("fifo").c_str(), 0600);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"folder", " is a folder"},
      {"link", " is a symbolic link"},
      {"fifo", " is not a regular file"},
  };
  for (const auto& c : cases) {
    WritableFile file;
    std::string why;
    EXPECT_FALSE(file.Open(Path(c.name), WriteStart::kAppend, NewFileMode::kOwnerOnly, &why));
    EXPECT_EQ(why, Path(c.name) + c.reason);
    EXPECT_EQ(errno, EACCES);
  }
}

TEST_F(WritableFileTest, AnotherUsersFileIsNeitherWrittenNorTruncated) {
  // Only root can give a file to another account; append and truncate must both leave that
  // account's text unchanged.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  std::ofstream(Path("theirs.out")) << "their text";
  ASSERT_EQ(::chown(Path("theirs.out").c_str(), 65534, 65534), 0);
  for (WriteStart start : {WriteStart::kAppend, WriteStart::kTruncate}) {
    WritableFile file;
    std::string why;
    EXPECT_FALSE(file.Open(Path("theirs.out"), start, NewFileMode::kOwnerOnly, &why));
    EXPECT_EQ(why, Path("theirs.out") + " belongs to another user");
    EXPECT_EQ(Read(Path("theirs.out")), "their text");
  }
}

TEST_F(WritableFileTest, NewFilesAreOwnerOnlyUnlessSavedOnPurpose) {
  // Under umask 022, kOwnerOnly still gives 0600 while kUserUmask gives 0644; the old mask is put
  // back before any check can fail.
  const mode_t old_mask = ::umask(022);
  WritableFile file;
  std::string why;
  ASSERT_TRUE(file.Open(Path("own.out"), WriteStart::kAppend, NewFileMode::kOwnerOnly, &why)) << why;
  ASSERT_TRUE(file.Open(Path("saved.csv"), WriteStart::kCreateNew, NewFileMode::kUserUmask, &why)) << why;
  ASSERT_TRUE(file.CreateTemporary(folder_, "t-", NewFileMode::kOwnerOnly, &why)) << why;
  // The temporary's random name is only known through Path.
  const std::string temporary = file.Path();
  file.Close();
  ::umask(old_mask);
  EXPECT_EQ(Mode(Path("own.out")), 0600u);
  EXPECT_EQ(Mode(Path("saved.csv")), 0644u);
  EXPECT_EQ(Mode(temporary), 0600u);
}

TEST_F(WritableFileTest, AppendTruncateAndCreateNewKeepTheirMeaning) {
  std::ofstream(Path("f.out"), std::ios::binary) << "old\n";
  WritableFile file;
  std::string why;
  ASSERT_TRUE(file.Open(Path("f.out"), WriteStart::kAppend, NewFileMode::kOwnerOnly, &why));
  // Append keeps the 4 bytes "old\n": Size is 4 and the last byte is a line end; after
  // WriteOnce("torn") the last byte is 'n', so EndsWithLineEnd turns false.
  EXPECT_EQ(file.Size(), 4);
  EXPECT_EQ(file.EndsWithLineEnd(), true);
  ASSERT_TRUE(file.WriteOnce("torn"));
  EXPECT_EQ(file.EndsWithLineEnd(), false);
  file.Close();
  EXPECT_EQ(Read(Path("f.out")), "old\ntorn");

  ASSERT_TRUE(file.Open(Path("f.out"), WriteStart::kTruncate, NewFileMode::kOwnerOnly, &why));
  ASSERT_TRUE(file.WriteAll("new"));
  file.Close();
  EXPECT_EQ(Read(Path("f.out")), "new");

  // Create-new refuses the existing name with errno EEXIST and leaves its content alone.
  EXPECT_FALSE(file.Open(Path("f.out"), WriteStart::kCreateNew, NewFileMode::kOwnerOnly, &why));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Read(Path("f.out")), "new");
}

TEST_F(WritableFileTest, TellsWhenThePathNoLongerNamesTheOpenFile) {
  WritableFile file;
  std::string why;
  ASSERT_TRUE(file.Open(Path("log.out"), WriteStart::kAppend, NewFileMode::kOwnerOnly, &why));
  EXPECT_TRUE(file.StillAtPath());
  fs::rename(Path("log.out"), Path("moved.out"));
  // False once the path is renamed away, and still false when a different file takes the old name,
  // so a new file of the same name does not count.
  EXPECT_FALSE(file.StillAtPath());
  std::ofstream(Path("log.out")) << "someone else's";
  EXPECT_FALSE(file.StillAtPath());
}

TEST_F(WritableFileTest, TemporaryNamesCannotBeGuessed) {
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    WritableFile file;
    std::string why;
    ASSERT_TRUE(file.CreateTemporary(folder_, "t-", NewFileMode::kOwnerOnly, &why)) << why;
    // Each name is the 2-character prefix plus 16 more characters, and 50 tries must give 50
    // different paths.
    EXPECT_EQ(fs::path(file.Path()).filename().string().size(), 2u + 16u);
    names.insert(file.Path());
  }
  EXPECT_EQ(names.size(), 50u);
}

TEST_F(WritableFileTest, ReplaceNeverReplacesALinkOrAnythingButARegularFile) {
  for (auto planted : kEveryPlanted) {
    // ReplaceFile must refuse each planted object at the target, name the target in its reason and
    // leave the fresh file where it was.
    PlantedPath place(planted, Path("hive.reg"), Path("aside"));
    std::ofstream(Path("fresh")) << "fresh";
    std::string why;
    EXPECT_FALSE(ReplaceFile(Path("fresh"), place.path(), &why));
    EXPECT_NE(why.find(place.path()), std::string::npos) << why;
    place.ExpectUntouched();
    EXPECT_TRUE(fs::exists(Path("fresh")));
  }
  std::ofstream(Path("old")) << "old";
  std::string why;
  // With a regular file as target, its content becomes the fresh file's and the fresh name is
  // gone, as after a rename.
  ASSERT_TRUE(ReplaceFile(Path("fresh"), Path("old"), &why)) << why;
  EXPECT_EQ(Read(Path("old")), "fresh");
  EXPECT_FALSE(fs::exists(Path("fresh")));
}

}  // namespace
}  // namespace platform::win
