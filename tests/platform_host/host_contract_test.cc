// The host as the add-ins and the session scripts meet it: an add-in loaded
// through its registration hears the connection events in the program's
// order, events queued before an operation run inside its progress
// dialog's Update, message boxes take the answers a script prepared, and a
// store outlives the host that wrote it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/host_session.h"
#include "platform/host/script_runner.h"
#include "platform/office/add_in_loader.h"
#include "platform/office/add_in_registration.h"
#include "temp_system_root.h"
#include "tests/support/shell_quote.h"

namespace platform::host {
namespace {

using Lines = std::vector<std::string>;

class HostContractTest : public ::testing::Test {
 protected:
  HostContractTest() { ::setenv("HOST_TEST_ADDIN_LOG", log_path_.c_str(), 1); }
  ~HostContractTest() override { ::unsetenv("HOST_TEST_ADDIN_LOG"); }

  void RegisterTestAddIn() {
    std::string why;
    ASSERT_EQ(platform::office::RegisterLibrary(HOST_TEST_ADDIN_PATH, &why), ERROR_SUCCESS) << why;
  }

  int Play(const std::string& script) {
    HostSession host(HostOptions{}, out_);
    std::istringstream in(script);
    return PlayScript(host, in, err_);
  }

  Lines AddInLog() const {
    Lines lines;
    std::ifstream in(log_path_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  testing::TempSystemRoot root_;
  std::string log_path_ = root_.path() + "/addin.log";
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(HostContractTest, ARegisteredAddInHearsTheConnectionEventsInOrder) {
  RegisterTestAddIn();
  ASSERT_EQ(Play("explorer open Calendar\nquit\n"), 0) << err_.str();
  EXPECT_EQ(AddInLog(), (Lines{"OnConnection HostTest.Connect mode 1 explorers 1", "OnAddInsUpdate",
                               "OnStartupComplete", "MapiLogonComplete", "NewExplorer", "OnBeginShutdown",
                               "Explorer Close, 1 left", "Explorer Close, 0 left", "OnDisconnection mode 0"}));
}

TEST_F(HostContractTest, AnAddInSwitchedOffByTheUserHearsNothingMore) {
  RegisterTestAddIn();
  ASSERT_EQ(Play("addin disconnect HostTest.Connect\nexplorer open\n"), 0) << err_.str();
  EXPECT_EQ(AddInLog().back(), "OnDisconnection mode 1");
  EXPECT_EQ(AddInLog().size(), 5u);
}

TEST_F(HostContractTest, OnlyAddInsThatLoadAtStartUpAreLoadedOthersWhenTheUserSaysSo) {
  ASSERT_EQ(platform::office::RegisterAddIn({"HostTest.Connect", "Host test", "", 2, HOST_TEST_ADDIN_PATH}),
            ERROR_SUCCESS);
  ASSERT_EQ(Play("quit\n"), 0) << err_.str();
  EXPECT_EQ(AddInLog(), Lines{});

  // Connected after the logon, it never hears of the logon.
  ASSERT_EQ(Play("addin connect HostTest.Connect\n"), 0) << err_.str();
  EXPECT_EQ(AddInLog(), (Lines{"OnConnection HostTest.Connect mode 0 explorers 1", "OnAddInsUpdate", "OnBeginShutdown",
                               "Explorer Close, 0 left", "OnDisconnection mode 0"}));
}

TEST_F(HostContractTest, EventsQueuedBeforeAnOperationRunInsideItsProgressUpdates) {
  RegisterTestAddIn();
  ASSERT_EQ(Play("later mail deliver subject=Late\n"
                 "click \"Run Operation\"\n"
                 "at ProgressBarForm 3 dialog click LoadCancel\n"
                 "click \"Run Operation\"\n"),
            0)
      << err_.str();
  Lines log = AddInLog();
  Lines operations(log.begin() + 4, log.end() - 3);  // after the logon, before the shut-down
  EXPECT_EQ(operations, (Lines{"work 1", "ItemAdd Late", "work 2", "work 3", "work 4", "work 5", "work 1", "work 2",
                               "work 3", "cancelled at 3"}));
}

TEST_F(HostContractTest, MessageBoxesTakeTheAnswersTheScriptPrepared) {
  RegisterTestAddIn();
  EXPECT_EQ(Play("answer yes\nclick Ask\nclick Ask\nclick Ask\n"), 1);
  EXPECT_EQ(err_.str().rfind("line 3: click: a message box that no answer line prepared: ", 0), 0u) << err_.str();
  Lines log = AddInLog();
  Lines answers(log.begin() + 4, log.end() - 3);
  EXPECT_EQ(answers, (Lines{"answer Yes", "answer No"})) << "line 4 must not run";
  EXPECT_NE(out_.str().find("message box \"Tallyvane\" [Yes/No]: Proceed? -> Yes\n"), std::string::npos)
      << out_.str();
}

// The program itself, run twice on one system root.
// Whether process `pid` holds a flock on `path`, read from /proc/locks
// ("1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF": its pid, then the
// device and inode of the file).
bool HoldsFlock(pid_t pid, const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, file;
    long owner = 0;
    if (!(fields >> number >> kind) || kind != "FLOCK" || !(fields >> mode >> access >> owner >> file)) continue;
    if (owner != pid) continue;
    const size_t inode_at = file.rfind(':');
    if (inode_at != std::string::npos && std::stoull(file.substr(inode_at + 1)) == st.st_ino) return true;
  }
  return false;
}

class HostProgramTest : public ::testing::Test {
 protected:
  // Runs outlook-host with `arguments` (words for the shell) and `input` on
  // its standard input; returns its exit code and output.
  int RunHost(const std::string& arguments, const std::string& input, std::string& output) {
    const std::string input_path = root_.path() + "/input.txt";
    std::ofstream(input_path) << input;
    std::string command =
        "timeout 60 " + testing_support::ShellQuoted(OUTLOOK_HOST_PATH) + " " + arguments + " <" +
        testing_support::ShellQuoted(input_path) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    output.clear();
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs outlook-host on `script`; returns its exit code and output.
  int Run(const std::string& script, std::string& output) {
    std::string script_path = root_.path() + "/session.txt";
    std::ofstream(script_path) << script;
    return RunHost("--script " + testing_support::ShellQuoted(script_path), "", output);
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing::TempSystemRoot root_;
};

TEST_F(HostProgramTest, ItemsAndFoldersOutliveARestart) {
  std::string first;
  ASSERT_EQ(Run("folder add Projects calendar\n"
                "appointment add folder=Projects subject=\"Design review\" start=\"2009-01-05 09:00\" "
                "end=\"2009-01-05 10:30\"\n"
                "item set \"Design review\" Project Acme folder=Projects\n"
                "mail deliver subject=\"Minutes\\r\\nsecond line\" from=ann@example.com to=bob@example.com\n"
                "dump Projects\n"
                "dump Inbox\n",
                first),
            0)
      << first;
  std::string second;
  ASSERT_EQ(Run("dump Projects\ndump Inbox\n", second), 0) << second;
  EXPECT_EQ(second, first);
  EXPECT_NE(second.find("Design review  2009-01-05 09:00  2009-01-05 10:30  90        Acme"), std::string::npos)
      << second;
  EXPECT_NE(second.find("Minutes\\r\\nsecond line"), std::string::npos) << second;
}

// The mail program runs once per profile: a second host on a profile that
// one holds is refused, and the profile is free again once that one ends.
TEST_F(HostProgramTest, ASecondHostOnAHeldProfileIsRefused) {
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const pid_t first = ::fork();
  if (first == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[0]);
    ::close(input[1]);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::execl(OUTLOOK_HOST_PATH, OUTLOOK_HOST_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  // Waits until the first host holds the profile, as the kernel's lock
  // table shows it: trying the lock here would, for a moment, hold it
  // against the first host.
  const std::string lock = root_.path() + "/profiles/Default/host.lock";
  while (!HoldsFlock(first, lock)) {
    ASSERT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first host ended";
    ::usleep(1000);
  }
  std::string output;
  EXPECT_EQ(RunHost("", "pump\n", output), 1);
  EXPECT_EQ(output, "outlook-host: the profile Default is in use by another outlook-host; close that one first\n");
  EXPECT_EQ(RunHost("--profile Other", "pump\n", output), 0) << output;

  ::close(input[1]);  // the first host reads the end of its commands and quits
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(RunHost("", "pump\n", output), 0) << output;
}

TEST_F(HostProgramTest, AFailingLineEndsTheProgramWithItsNumber) {
  std::string output;
  EXPECT_EQ(Run("pump\n! explorer view \"No such view\"\nexplorer folder Nowhere\npump\n", output), 1);
  EXPECT_NE(output.find("line 2: failed as expected: explorer view: "), std::string::npos) << output;
  EXPECT_NE(output.find("line 3: explorer folder: no folder named \"Nowhere\""), std::string::npos) << output;
}

TEST_F(HostProgramTest, CommandLinesThatCannotRunSayWhyAndExitWithTwo) {
  const struct {
    std::string arguments;
    int exit_code;
    std::string says;
  } cases[] = {
      {"--bogus", 2, "outlook-host: --bogus: unknown option\nTry 'outlook-host --help' for more information.\n"},
      {"explorer open", 2, "outlook-host: explorer: not an option"},
      {"--script " + testing_support::ShellQuoted(root_.path()), 2,
       "outlook-host: cannot read the script " + root_.path() + ": Is a directory\n"},
      {"--version", 0, "outlook-host "},
      {"--help", 0, "usage: outlook-host "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string output;
    EXPECT_EQ(RunHost(c.arguments, "", output), c.exit_code);
    EXPECT_EQ(output.rfind(c.says, 0), 0u) << output;
  }
}

// What a newcomer's slip looks like: a mistyped profile is made without
// the user meaning to, a folder an add-in makes is missing because no
// add-in is installed, a caption is misspelt. Each is said with what there is.
TEST_F(HostProgramTest, SlipsAreToldWithWhatThereIs) {
  std::string output;
  ASSERT_EQ(RunHost("", "pump\n", output), 0) << output;
  EXPECT_EQ(output, "") << "the first profile of a root is made without a word";
  EXPECT_EQ(RunHost("--profile Defualt", "pump\n", output), 0) << output;
  EXPECT_EQ(output, "outlook-host: there is no profile \"Defualt\" yet: a new, empty one is made (the profiles there: "
                    "Default)\n");
  EXPECT_EQ(RunHost("--profile Defualt", "pump\n", output), 0) << output;
  EXPECT_EQ(output, "") << "a profile made once is no longer new";

  EXPECT_EQ(RunHost("", "explorer folder Tallyvane\n", output), 1);
  EXPECT_NE(output.find("line 1: explorer folder: no folder named \"Tallyvane\"; no add-in was loaded from the "
                        "system root " + root_.path()),
            std::string::npos)
      << output;

  EXPECT_EQ(RunHost("", "click \"Create &Reprots...\"\n", output), 1);
  EXPECT_NE(output.find("line 1: click: no button with the caption or tag \"Create &Reprots...\"; offered: \""),
            std::string::npos)
      << output;
}

TEST_F(HostProgramTest, PipedCommandsEndWithOneWhenALineFailed) {
  std::string output;
  EXPECT_EQ(RunHost("", "explorer folder Nowhere\npump\n", output), 1);
  EXPECT_NE(output.find("line 1: explorer folder: no folder named \"Nowhere\""), std::string::npos) << output;
  EXPECT_EQ(RunHost("", "pump\n! explorer folder Nowhere\n", output), 0) << output;
}

TEST_F(HostProgramTest, PipedCommandsPlayAsTheSameScriptFromAFile) {
  // Lines before `start` prepare the store before the add-ins load, both ways.
  const std::string script =
      "appointment add subject=\"Design review\" start=\"2009-01-05 09:00\" duration=30\n"
      "start\n"
      "dump Calendar\n";
  std::string from_file;
  ASSERT_EQ(Run(script, from_file), 0) << from_file;
  std::filesystem::remove(root_.path() + "/profiles/Default/store.sqlite");
  std::string piped;
  ASSERT_EQ(RunHost("", script, piped), 0) << piped;
  EXPECT_EQ(piped, from_file);
  EXPECT_NE(piped.find("Design review"), std::string::npos) << piped;
}

TEST_F(HostProgramTest, OutboxSaveWritesTheChosenMailWholeOverAnyOldFile) {
  const std::string folder = root_.path() + "/saved";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/Plan_B.txt") << "an old file, longer than the new one";
  std::string output;
  ASSERT_EQ(Run("mail new subject=\"Plan A\" to=ann@example.com\n"
                "inspector edit Body \"first body\"\n"
                "inspector send\n"
                "mail new subject=\"Plan/B\" to=ann@example.com\n"
                "inspector edit Body \"second\"\n"
                "inspector send\n"
                "outbox save '" + folder + "'\n"
                "outbox save 2 '" + folder + "'\n"  // each window shown first: 1 and 3
                "! outbox save 5 '" + folder + "'\n",
                output),
            0)
      << output;
  EXPECT_NE(output.find(folder + "/Plan_B.txt\n"), std::string::npos) << output;
  EXPECT_EQ(Contents(folder + "/Plan_B.txt"), "second");
  EXPECT_EQ(Contents(folder + "/Plan A.txt"), "first body");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u) << "no temporary file is left";
}

TEST_F(HostProgramTest, AnExitRuleEndsTheProgramRightAfterTheCallReturned) {
  std::string output;
  EXPECT_EQ(Run("mail new subject=\"Minutes\" to=ann@example.com\n"
                "fail MailItem Send exit\n"
                "inspector send\n"
                "dump Outbox\n",
                output),
            3);
  EXPECT_NE(output.find("the process ends after MailItem.Send"), std::string::npos) << output;
  EXPECT_EQ(output.find("subject"), std::string::npos) << "the next line ran: " << output;

  // The call had returned: the mail is sent, in Sent Items and as its file.
  ASSERT_EQ(Run("dump 'Sent Items'\n", output), 0) << output;
  EXPECT_NE(output.find("Minutes"), std::string::npos) << output;
  const auto outbox = std::filesystem::path(root_.path()) / "profiles";
  size_t emls = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(outbox)) {
    emls += entry.path().extension() == ".eml";
  }
  EXPECT_EQ(emls, 1u);
}

TEST_F(HostProgramTest, AnExitRuleTakesOnlyTheWordExitAndFrom) {
  std::string output;
  EXPECT_EQ(Run("! fail MailItem Send quit\n! fail MailItem Send exit number=5\nfail MailItem Send exit from=2\n",
                output),
            0)
      << output;
}

// The listed calls are numbered as the failure rules number them: the
// count listed for a member is the last k at which `fail ... from=k` fires.
// --calls lists them again once the session has ended, shut-down included.
TEST_F(HostProgramTest, TheListedCallsAreTheOnesAFailureRuleCounts) {
  const std::string two_meetings =
      "appointment add subject=A start=\"2009-01-05 09:00\" duration=60\n"
      "appointment add subject=B start=\"2009-01-06 09:00\" duration=60\n";
  std::string output;
  ASSERT_EQ(RunHost("--calls", two_meetings + "dump Calendar\ncalls\n", output), 0) << output;
  const std::string listed = output.substr(0, output.rfind("call Items Count"));
  EXPECT_NE(listed.find("call Items Item 2\n"), std::string::npos) << output;
  EXPECT_NE(listed.find("call Items Count 1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("call Inspectors Enumerate 1\n"), std::string::npos) << "the shut-down's own: " << output;

  std::filesystem::remove_all(root_.path() + "/profiles");
  EXPECT_EQ(Run("fail Items Item from=2 times=1\n" + two_meetings + "! dump Calendar\ndump Calendar\n", output), 0)
      << output;
  std::filesystem::remove_all(root_.path() + "/profiles");
  EXPECT_EQ(Run("fail Items Item from=3 times=1\n" + two_meetings + "dump Calendar\n", output), 0) << output;
}

TEST_F(HostProgramTest, DataRemoveTakesTheDataFolderWithAllItHolds) {
  const std::string folder = root_.path() + "/tmp/Tallyvane";
  std::filesystem::create_directories(folder + "/inner");
  std::ofstream(folder + "/inner/record.out") << "kept?";
  std::string output;
  EXPECT_EQ(Run("data remove\n", output), 0) << output;
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// The writes on disk are listed and failed as the calls are: a sent mail's
// file, opened, written and closed, fails at the step the rule names with
// the disk's reason, and an exit rule ends the program once the step is
// done.
TEST_F(HostProgramTest, WritesOnDiskAreListedAndFailedAsTheCallsAre) {
  const std::string send = "mail new subject=Minutes to=ann@example.com\ninspector send\n";
  // The mail files written, each as its size.
  auto emls = [&] {
    std::vector<uintmax_t> sizes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path() + "/profiles")) {
      if (entry.path().extension() == ".eml") sizes.push_back(std::filesystem::file_size(entry.path()));
    }
    return sizes;
  };
  auto whole = [](const std::vector<uintmax_t>& sizes) {
    return std::count(sizes.begin(), sizes.end(), uintmax_t{0}) == 0;
  };
  std::string output;
  ASSERT_EQ(Run(send + send + "calls\n", output), 0) << output;
  EXPECT_NE(output.find("call File Open 2\n"), std::string::npos) << output;
  EXPECT_NE(output.find("call File Write 2\n"), std::string::npos) << output;
  EXPECT_NE(output.find("call File Close 2\n"), std::string::npos) << output;
  EXPECT_EQ(emls().size(), 2u);

  for (const std::string rule : {"fail File Open from=2 times=1", "fail File Write from=2 times=1",
                                 "fail File Close from=2 number=5"}) {
    SCOPED_TRACE(rule);
    std::filesystem::remove_all(root_.path() + "/profiles");
    EXPECT_EQ(Run(rule + "\n" + send + "mail new subject=Plan to=ann@example.com\n! inspector send\n", output), 0)
        << output;
    EXPECT_EQ(emls().size(), 1u) << "no file is left of the failed send";
    if (rule.find("Open") != std::string::npos) {
      EXPECT_NE(output.find(std::strerror(ENOSPC)), std::string::npos);
    }
  }

  // A rule for a span of clock time (a disk full for a while) fails only
  // the steps made in it, and counts only those.
  std::filesystem::remove_all(root_.path() + "/profiles");
  const std::string spanRule = "fail File Write at=2009-01-05T09:30 for=10m\nclock set \"2009-01-05 09:00\"\n";
  EXPECT_EQ(Run(spanRule + send + "clock set \"2009-01-05 09:35\"\nmail new subject=Late to=ann@example.com\n" +
                    "! inspector send\nclock set \"2009-01-05 09:40\"\n" + send,
                output),
            0)
      << output;
  EXPECT_EQ(emls().size(), 2u);
  for (const std::string bad :
       {"fail File Write at=2009-01-05T09:30", "fail File Write exit at=2009-01-05T09:30 for=1m"}) {
    EXPECT_NE(Run(bad + "\n", output), 0) << bad;
  }

  std::filesystem::remove_all(root_.path() + "/profiles");
  EXPECT_EQ(Run("fail File Write exit from=2\n" + send + send + "dump Outbox\n", output), 3) << output;
  EXPECT_NE(output.find("the process ends after File.Write"), std::string::npos) << output;
  EXPECT_EQ(emls().size(), 2u);
  EXPECT_TRUE(whole(emls())) << "the second file is written before the program ends";
}

}  // namespace
}  // namespace platform::host
