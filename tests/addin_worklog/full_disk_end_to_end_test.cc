// The start and the import on a full disk, in the host: the profile's store
// and the data folder on a small file system of their own (a tmpfs mounted
// in a mount namespace of the session's own, so nothing outside it sees the
// mount). Skipped where such a mount is not allowed.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/addin_shared/installed_addin_test.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ShellQuoted;

class FullDiskEndToEndTest : public InstalledAddInTest {
 protected:
  // The namespace as this user may make it: root as it is, another user
  // mapped to root inside it.
  static std::string Unshare() { return ::geteuid() == 0 ? "unshare -m" : "unshare -rm"; }

  // Whether a tmpfs can be mounted here.
  bool CanMount() const {
    const std::string probe = root_ + "/probe";
    fs::create_directories(probe);
    const std::string command =
        Unshare() + " sh -c " + ShellQuoted("mount -t tmpfs -o size=64k tmpfs " + ShellQuoted(probe)) + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  // Plays `small` with the store and the data folder moved onto a 2 MB
  // file system filled up to `free_kb` free; then, space given back,
  // plays `after` on the same files. Each session's output goes to its
  // file in the system root, the data folder's names after `small` too.
  void PlayOnASmallDisk(int free_kb, const std::string& small, const std::string& after) {
    std::ofstream(root_ + "/small.txt") << small;
    std::ofstream(root_ + "/after.txt") << after;
    const std::string host = "timeout 120 " + ShellQuoted(OUTLOOK_HOST_PATH) + " --script ";
    const std::string disk = ShellQuoted(root_ + "/disk");
    const std::string profiles = ShellQuoted(root_ + "/profiles");
    const std::string temp = ShellQuoted(root_ + "/tmp");
    fs::create_directories(root_ + "/disk");
    const std::string script =
        "set -e\n"
        "mount -t tmpfs -o size=2m tmpfs " + disk + "\n"
        "mkdir " + disk + "/profiles " + disk + "/tmp\n"
        "cp -a " + profiles + "/. " + disk + "/profiles/\n"
        "cp -a " + temp + "/. " + disk + "/tmp/\n"
        "mount --bind " + disk + "/profiles " + profiles + "\n"
        "mount --bind " + disk + "/tmp " + temp + "\n"
        "free=$(df -k --output=avail " + disk + " | tail -1)\n"
        "dd if=/dev/zero of=" + disk + "/filler bs=1k count=$((free - " + std::to_string(free_kb) + ")) 2>/dev/null\n"
        "set +e\n" +
        host + ShellQuoted(root_ + "/small.txt") + " >" + ShellQuoted(root_ + "/small.out") + " 2>&1\n"
        "echo $? >" + ShellQuoted(root_ + "/small.code") + "\n"
        "ls " + temp + "/Tallyvane >" + ShellQuoted(root_ + "/small.files") + "\n"
        "rm " + disk + "/filler\n" +
        host + ShellQuoted(root_ + "/after.txt") + " >" + ShellQuoted(root_ + "/after.out") + " 2>&1\n";
    std::ofstream(root_ + "/disk.sh") << script;
    ASSERT_EQ(std::system((Unshare() + " sh " + ShellQuoted(root_ + "/disk.sh")).c_str()), 0);
  }

  // The day's four activities, each once, in a dump of the work log.
  static void ExpectTheDayOnce(const std::string& dump) {
    for (const char* activity :
         {"Microsoft Excel, ", "Microsoft Word, ", "Mozilla Firefox, ", "Microsoft Outlook (reading), "}) {
      EXPECT_EQ(Count(dump, std::string("\n") + activity), 1) << activity << "\n" << dump;
    }
  }
};

// With 48 to 192 KB free the import stops part way: the user is told why,
// no part-written temporary is left in the data folder, and the next
// session, with room again, completes the day's four activities, each once.
TEST_F(FullDiskEndToEndTest, AnImportThatRunsOutOfRoomSaysWhyAndLosesNothing) {
  if (!CanMount()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  Play("start\nquit\n");  // the store and the work log, as a first session leaves them
  PrepareTheWindowsDay();
  for (int free_kb : {96, 160}) {
    SCOPED_TRACE(std::to_string(free_kb) + " KB free");
    PlayOnASmallDisk(free_kb, "start\nexplorer folder Tallyvane\nquit\n",
                     "start\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n");
    const std::string small = Read(root_ + "/small.out");
    EXPECT_EQ(Read(root_ + "/small.code"), "0\n") << small;
    EXPECT_EQ(Count(small, "Tallyvane: the import stopped: "), 1) << small;
    EXPECT_NE(small.find("database or disk is full"), std::string::npos) << small;
    EXPECT_EQ(Count(Read(root_ + "/small.files"), ".tmp"), 0) << Read(root_ + "/small.files");
    ExpectTheDayOnce(Read(root_ + "/after.out"));
  }
}

// With about 32 KB free the start cannot store the activity form: the
// template is the right one, so the start says that, and why, instead of
// calling the form out of sync; the form an earlier start stored stays in
// use, and the next session, with room again, completes the day.
TEST_F(FullDiskEndToEndTest, AFormThatCannotBeStoredAtTheStartIsToldAsSuch) {
  if (!CanMount()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  Play("start\nquit\n");
  PrepareTheWindowsDay();
  for (int free_kb : {32, 40}) {
    SCOPED_TRACE(std::to_string(free_kb) + " KB free");
    PlayOnASmallDisk(free_kb, "start\nexplorer folder Tallyvane\nquit\n",
                     "start\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n");
    const std::string small = Read(root_ + "/small.out");
    EXPECT_EQ(Read(root_ + "/small.code"), "0\n") << small;
    EXPECT_EQ(Count(small, "Form not in sync"), 0) << small;
    EXPECT_EQ(Count(small, "Tallyvane: the activity form could not be stored: "), 1) << small;
    EXPECT_EQ(Count(Read(root_ + "/small.files"), ".tmp"), 0) << Read(root_ + "/small.files");
    ExpectTheDayOnce(Read(root_ + "/after.out"));
  }
}

// The same refusal where no small disk can be mounted: the store's answer to
// both tries of the start's publication, as a full disk gives it. The debug
// log, here on a disk with room, says it too, and the import runs on the
// form the first start stored.
TEST_F(FullDiskEndToEndTest, AFormRefusedByAFullStoreIsNotCalledOutOfSync) {
  Play("start\nquit\n");
  PrepareTheWindowsDay();
  const std::string out = Play(
      "fail FormDescription PublishForm description=\"Store.step: database or disk is full\" times=2\n"
      "start\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n");
  EXPECT_EQ(Count(out, "Form not in sync"), 0) << out;
  EXPECT_EQ(Count(out, "Tallyvane: the activity form could not be stored: Store.step: database or disk is full"), 1)
      << out;
  EXPECT_EQ(Count(Read(Data("WorkLogTrace1.out")),
                  "the activity form could not be stored: Store.step: database or disk is full"),
            1);
  ExpectTheDayOnce(out);
}

}  // namespace
