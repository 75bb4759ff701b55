// The granularize program from the outside: exit statuses, the usage text
// and Ctrl+C, with every wait bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/planted_path.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(TV_BINARY_DIR) + "/granularize/granularize";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class GranularizeProgramTest : public ::testing::Test {
 protected:
  GranularizeProgramTest() : folder_(fs::temp_directory_path() / ("tv-granularize-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_);
  }
  ~GranularizeProgramTest() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(folder_);
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }

  // Starts the program in the test's folder, standard output and error
  // going to files.
  void start(const std::vector<std::string>& args) {
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (::chdir(folder_.c_str()) != 0) ::_exit(127);
      int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(kProgram.c_str(), argv.data());
      ::_exit(127);
    }
  }

  // The raw wait status, or -1 when the program is still running after
  // `seconds`.
  int waitForExit(int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
      int status;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  bool waitForText(const std::string& file, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
      if (readFile(folder_ / file).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  int exitCodeOf(const std::vector<std::string>& args) {
    start(args);
    int status = waitForExit(30);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string output(const char* name) { return readFile(folder_ / name); }

  fs::path folder_;
  pid_t pid_ = 0;
};

const char kSlots[] = "|StartTime:100|EndTime:400|AppName:P|KeyEntry:x|\n";

TEST_F(GranularizeProgramTest, ExitStatuses) {
  write("slots.out", kSlots);
  write("crash.out", "|StartTime:1|EndTime:2|KeyEntry:x|Boom:1|\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* stderrStart;
  };
  const Case cases[] = {
      {{"slots.out"}, 0, ""},
      {{"-D", "2001-02-03 04:05:06"}, 1, "\n*** Terminating with exception: Failed to open tracker_slots20010203.out\n"},
      {{"-h"}, 1, "Usage: granularize [options] [slotsfile]\n -k file : load key information from given file\n"},
      {{"-g", "0", "slots.out"}, 1, "Usage: granularize"},
      {{"a", "b", "c"}, 1, "Usage: granularize"},
      {{"-X", "Boom", "crash.out"}, 2, "\n*** Terminating with unknown exception\n"},
      {{"-o", "slots.out", "slots.out"}, 1,
       "\n*** Terminating with exception: Refusing to write granules to slots.out: it is the slot file slots.out\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(exitCodeOf(c.args), c.code);
    EXPECT_EQ(output("stderr.txt").rfind(c.stderrStart, 0), 0u) << output("stderr.txt");
    EXPECT_EQ(output("slots.out"), kSlots);
  }
  // "--help" is asked for: the text on standard output, and no failure.
  EXPECT_EQ(exitCodeOf({"--help"}), 0);
  EXPECT_EQ(output("stdout.txt").rfind("Usage: granularize [options] [slotsfile]\n -k file :", 0), 0u)
      << output("stdout.txt");
  EXPECT_EQ(output("stderr.txt"), "");
  start({"slots.out"});
  waitForExit(30);
  EXPECT_EQ(output("stdout.txt"),
            "<header></header>\n"
            "<slot><StartTime>0</StartTime><EndTime>300</EndTime><AppName>P</AppName><Duration>200</Duration>"
            "<KeyEntry>x</KeyEntry><Specificity>3</Specificity></slot>\n"
            "<slot><StartTime>0</StartTime><EndTime>600</EndTime><Continuation>1</Continuation><AppName>P</AppName>"
            "<Duration>300</Duration><KeyEntry>x</KeyEntry><Specificity>3</Specificity></slot>\n");
  EXPECT_TRUE(fs::exists(folder_ / "trace1"));
}

// A slot's outside values reach the trace at level 0; their control bytes
// are written escaped, as the add-ins' log writes them, so that a title
// holding a terminal sequence neither breaks the line nor acts on a
// terminal that shows the trace.
TEST_F(GranularizeProgramTest, TraceEscapesControlBytesOfOutsideValues) {
  write("slots.out", "|StartTime:100|EndTime:400|AppName:P|KeyEntry:x|WindowText:a\rb\x1b[2Jc\x07" "d|\n");
  EXPECT_EQ(exitCodeOf({"-v", "0", "slots.out"}), 0);
  const std::string trace = output("trace1");
  EXPECT_NE(trace.find("a\\rb\\x1B[2Jc\\x07d"), std::string::npos) << trace;
  for (const char raw : {'\r', '\x1b', '\x07'}) EXPECT_EQ(trace.find(raw), std::string::npos) << int{raw};
}

TEST_F(GranularizeProgramTest, AnOutputPathWithALinkOrFifoIsRefusedUntouched) {
  write("slots.out", kSlots);
  for (auto planted : testing_support::kEveryPlanted) {
    testing_support::PlantedPath place(planted, (folder_ / "granules.out").string(), folder_.string());
    EXPECT_EQ(exitCodeOf({"-o", "granules.out", "slots.out"}), 1);
    EXPECT_EQ(output("stderr.txt").rfind("\n*** Terminating with exception: Failed to open granules.out: granules.out is ", 0), 0u)
        << output("stderr.txt");
    place.ExpectUntouched();
  }
  EXPECT_EQ(exitCodeOf({"-o", "granules.out", "slots.out"}), 0);
  EXPECT_EQ(output("granules.out").rfind("<header></header>\n<slot>", 0), 0u);
  EXPECT_EQ(fs::status(folder_ / "granules.out").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Ctrl+C makes a monitoring run finish with one more full pass, which
// writes the granule it was holding back.
TEST_F(GranularizeProgramTest, InterruptEndsAMonitoringRunCleanly) {
  write("slots.out", kSlots);
  start({"-f", "1", "-o", "granules.out", "slots.out"});
  ASSERT_TRUE(waitForText("granules.out", "</slot>", 10));
  EXPECT_EQ(output("granules.out").find("<EndTime>600</EndTime>"), std::string::npos);  // still held back
  ::kill(pid_, SIGINT);
  int status = waitForExit(10);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(output("stderr.txt"), "GRANULARIZE TERMINATING\n");
  EXPECT_NE(output("granules.out").find("<EndTime>600</EndTime><Continuation>1</Continuation>"), std::string::npos);
}

TEST_F(GranularizeProgramTest, SecondInterruptEndsTheProgramAtOnce) {
  write("slots.out", kSlots);
  start({"-f", "60", "-o", "granules.out", "slots.out"});
  ASSERT_TRUE(waitForText("granules.out", "</slot>", 10));
  ::kill(pid_, SIGINT);
  ASSERT_TRUE(waitForText("stderr.txt", "GRANULARIZE TERMINATING", 10));
  ::kill(pid_, SIGINT);
  int status = waitForExit(10);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

}  // namespace
