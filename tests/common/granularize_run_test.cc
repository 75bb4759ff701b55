#include <gtest/gtest.h>
#include <sys/stat.h>
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

#include "common/granularize.h"
#include "common/granule.h"
#include "common/settings.h"
#include "common/slot.h"
#include "common/trace.h"
#include "common/utils.h"
#include "platform/win/clock.h"
#include "platform/win/write_faults.h"
#include "tests/common/test_folder.h"
#include "tests/support/hostile_input.h"
#include "tests/support/running_tracker.h"

namespace {

namespace clock = platform::win::clock;
namespace fs = std::filesystem;
using testing_support::appendFile;
using testing_support::readFile;
using testing_support::writeFile;

const std::string kFixtures = std::string(TV_SOURCE_DIR) + "/tests/fixtures/granularize/";

int64_t localTime(int day, int seconds) {
  std::tm f{};
  f.tm_year = day / 10000 - 1900;
  f.tm_mon = day / 100 % 100 - 1;
  f.tm_mday = day % 100;
  f.tm_sec = seconds;
  f.tm_isdst = -1;
  return std::mktime(&f);
}

// A slot file's line: an application, typed in, from start to end.
std::string slot(int start, int end, const char* app) {
  return "|StartTime:" + std::to_string(start) + "|EndTime:" + std::to_string(end) + "|AppName:" + app +
         "|KeyEntry:x|\n";
}

int run(std::vector<std::string> args) {
  args.insert(args.begin(), "granularize");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return granularize_main(static_cast<int>(argv.size()), argv.data());
}

class GranularizeRunTest : public ::testing::Test {
 protected:
  GranularizeRunTest() {
    granularizerSettings = GranularizerSettings();
    forgetPreviousGranules();
    clearGranularizeStop();
  }
  ~GranularizeRunTest() override {
    granularizerSettings = GranularizerSettings();
    clockOffset = 0;
    clearGranularizeStop();
    clock::UseReal();
  }

  // Waits (at most ten seconds of real time) for `done`, moving manual time
  // on a second at a time so that passes and pauses go by.
  static bool waitWhileTimePasses(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
      if (done()) return true;
      clock::Advance(1000000);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  static std::future<int> runInBackground(std::vector<std::string> args) {
    return std::async(std::launch::async, [args] { return run(args); });
  }
};

TEST_F(GranularizeRunTest, GoldenFiles) {
  struct Case {
    std::vector<std::string> options;
    const char* slots;
    const char* expected;
  };
  const Case cases[] = {
      {{"-e", kFixtures + "workday_email.out"}, "workday_slots.out", "workday_granules.out"},
      {{"-g", "10", "-n", "2", "-i"}, "backwards_slots.out", "backwards_granules.out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    granularizerSettings = GranularizerSettings();
    forgetPreviousGranules();
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", "golden.out", kFixtures + c.slots});
    ASSERT_EQ(run(args), 0);
    EXPECT_EQ(readFile("golden.out"), readFile(kFixtures + c.expected));
  }
}

// A day as real files may hold one: mails, idle time, slots that span
// granules, hours away, time stepping back, lines without times and junk.
void writeMessyDay(const std::string& slotsFile, const std::string& emailFile) {
  std::mt19937 random(29);
  const char* apps[] = {"WINWORD", "OUTLOOK", "EXCEL", "chrome"};
  const char* subjects[] = {"Budget", "Plans", "Budget & <more>"};
  std::ostringstream slots, email;
  int64_t time = 8 * 3600;
  for (int i = 0; i < 3000; ++i) {
    const int64_t length = random() % 50 == 0 ? 400 + random() % 900 : 1 + random() % 20;
    const char* app = apps[random() % 4];
    slots << "|StartTime:" << time << "|EndTime:" << time + length << "|AppName:" << app << "|AppType:2"
          << "|WindowText:" << app << " " << random() % 3 << "|";
    if (random() % 6 != 0) slots << "MouseMoves:" << random() % 40 << "|";
    if (std::string(app) == "OUTLOOK") {
      const char* subject = subjects[random() % 3];
      slots << "OutlookSubject:" << subject << "|";
      if (random() % 2 == 0) email << "|StartTime:" << time + random() % 10 << "|OutlookSubject:" << subject
                                    << "|OutlookFrom:Ann " << i << "|\r\n";
    }
    slots << "\n";
    switch (random() % 200) {
      case 0: slots << "|AppName:no times|\n"; break;
      case 1: slots << "not a slot at all\n"; break;
      case 2: time -= 200 + random() % 600; break;  // the clock stepped back
      case 3: time += 3 * 3600; break;
      default: break;
    }
    time += length;
  }
  slots << "|StartTime:" << time << "|EndTime:" << time + 30 << "|AppName:last|";  // no line end
  writeFile(slotsFile, slots.str());
  writeFile(emailFile, email.str());
}

// A single pass reads each slot only when the granules reach it; it must
// write what reading the whole day first and granularizing it writes.
TEST_F(GranularizeRunTest, SinglePassWritesWhatTheWholeDayReadFirstGives) {
  writeMessyDay("messy_slots.out", "messy_email.out");
  const std::vector<std::string> optionSets[] = {{}, {"-i"}, {"-g", "1", "-n", "2", "-i"}};
  for (const std::vector<std::string>& options : optionSets) {
    SCOPED_TRACE(::testing::PrintToString(options));
    granularizerSettings = GranularizerSettings();
    forgetPreviousGranules();
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-e", "messy_email.out", "-o", "single.out", "messy_slots.out"});
    ASSERT_EQ(run(args), 0);

    forgetPreviousGranules();
    SlotList slots, extras;
    Slot::readSlotFile("messy_slots.out", slots);
    Slot::readSlotFile("messy_email.out", extras);
    Slot::addExtraInfo(slots, extras, granularizerSettings.extraInfoKey);
    if (granularizerSettings.dropIdle) Slot::anonymizeIdle(slots);
    std::ostringstream whole;
    whole << "<header></header>\n";
    for (size_t left = slots.size() + 1; !slots.empty() && slots.size() < left;) {
      left = slots.size();
      granularize(slots, granularizerSettings.granuleSize, false, whole);
    }
    const std::string single = readFile("single.out");
    EXPECT_EQ(single, whole.str());
    EXPECT_NE(single.find("<OutlookFrom>"), std::string::npos);
    EXPECT_NE(single.find("<Continuation>1</Continuation>"), std::string::npos);
  }
}

TEST_F(GranularizeRunTest, DefaultFilesAreTodaysAndOutputIsStandardOutput) {
  writeFile("tracker_slots20060630.out", "|StartTime:100|EndTime:400|AppName:P|KeyEntry:x|OutlookSubject:S|\n");
  writeFile("tracker_email20060630.out", "|StartTime:50|OutlookSubject:S|OutlookFrom:Ann|\r\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(run({"-D", "2006-06-30 15:45:21"}), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(0, 18), "<header></header>\n");
  EXPECT_NE(out.find("<StartTime>0</StartTime><EndTime>300</EndTime><AppName>P</AppName><Duration>200</Duration>"
                     "<KeyEntry>x</KeyEntry><OutlookFrom>Ann</OutlookFrom>"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("<StartTime>0</StartTime><EndTime>600</EndTime><Continuation>1</Continuation>"),
            std::string::npos);
}

TEST_F(GranularizeRunTest, MissingSlotFileEndsTheRunWithOne) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"-D", "1999-12-31 10:00:00"}), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n*** Terminating with exception: Failed to open tracker_slots19991231.out\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "<header></header>\n");
}

TEST_F(GranularizeRunTest, GranuleFileThatCannotBeOpenedIsAnError) {
  writeFile("some_slots.out", "|StartTime:1|EndTime:2|\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"-o", "no_such_folder/granules.out", "some_slots.out"}), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to open no_such_folder/granules.out"),
            std::string::npos);
}

// A pipe handed over (standard input, a shell's <(command)), which can be
// read only once, gives what the same file gives: the slots (lined up with
// the e-mail records over the whole day before they are read again), and the
// e-mail records themselves.
TEST_F(GranularizeRunTest, PipedFilesGiveWhatTheFilesGive) {
  const std::string day =
      "|StartTime:0|EndTime:200|AppName:OUTLOOK|OutlookSubject:Budget|KeyEntry:x|\n"
      "|StartTime:200|EndTime:400|AppName:WINWORD|KeyEntry:x|\n";
  const std::string email = "|StartTime:1|OutlookSubject:Budget|OutlookFrom:Ann|";  // no line end
  writeFile("file_email.out", email);
  writeFile("file_slots.out", day);
  ASSERT_EQ(run({"-e", "file_email.out", "-o", "from_file.out", "file_slots.out"}), 0);
  EXPECT_NE(readFile("from_file.out").find("<OutlookFrom>Ann</OutlookFrom>"), std::string::npos);

  struct Case {
    bool slotsPiped;       // else the e-mail records come through the pipe
    std::string text;      // what the pipe carries
    std::string expected;
  };
  const Case cases[] = {
      {true, day, readFile("from_file.out")},
      {true, "", "<header></header>\n"},
      {false, email, readFile("from_file.out")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ASSERT_EQ(::write(pipe[1], c.text.data(), c.text.size()), static_cast<ssize_t>(c.text.size()));
    ::close(pipe[1]);
    const std::string piped = "/proc/self/fd/" + std::to_string(pipe[0]);
    EXPECT_EQ(run({"-e", c.slotsPiped ? "file_email.out" : piped, "-o", "from_pipe.out",
                   c.slotsPiped ? piped : "file_slots.out"}),
              0);
    ::close(pipe[0]);
    EXPECT_EQ(readFile("from_pipe.out"), c.expected);
  }
}

// Each input of a run against what can stand at its place instead of a
// file: nothing blocks or reads without end, and each is refused with its
// path and the reason. A refused slot or key file ends the run; a refused
// e-mail record file is told, and the run goes on without it, also when it
// follows the files (as tlwatch's thread does).
TEST_F(GranularizeRunTest, InputsThatAreNotRegularFilesAreRefusedWithTheReason) {
  using testing_support::HostileInput;
  writeFile("plain_slots.out", "|StartTime:0|EndTime:300|AppName:P|KeyEntry:x|\n");
  struct Reader {
    const char* name;
    std::vector<std::string> args;  // "%" stands for the input's name
    int result;
    std::string toldBefore;  // what stands before the path and the reason on standard error
  };
  const std::string program = std::string(program_invocation_short_name) + ": ";
  const Reader readers[] = {
      {"slot file", {"-o", "refused.out", "%"}, 1, "Failed to open %: "},
      {"key file", {"-k", "%", "-o", "refused.out", "plain_slots.out"}, 1, "Failed to open %: "},
      {"e-mail record file", {"-e", "%", "-o", "refused.out", "plain_slots.out"}, 0,
       program + "the e-mail record file cannot be read: "},
      {"followed e-mail record file", {"-f", "1", "-e", "%", "-o", "refused.out", "plain_slots.out"}, 0,
       program + "the e-mail record file cannot be read: "},
  };
  int serial = 0;
  for (const Reader& reader : readers) {
    for (HostileInput input : testing_support::kEveryHostileInput) {
      SCOPED_TRACE(std::string(reader.name) + " as a " + testing_support::HostileInputName(input));
      granularizerSettings = GranularizerSettings();
      forgetPreviousGranules();
      // A name of its own, since what is told is told once a process.
      const std::string name = "hostile" + std::to_string(++serial) + "-input.out";
      testing_support::PlantHostileInput(input, name);
      std::vector<std::string> args = reader.args;
      std::replace(args.begin(), args.end(), std::string("%"), name);
      // A followed run makes its last pass at once.
      if (args[0] == "-f") requestGranularizeStop();
      testing::internal::CaptureStderr();
      EXPECT_EQ(run(args), reader.result);
      clearGranularizeStop();
      const std::string told = testing::internal::GetCapturedStderr();
      std::string before = reader.toldBefore;
      if (before.find('%') != std::string::npos) before.replace(before.find('%'), 1, name);
      // The key file is named as given; the day's files by their full path.
      const std::string path = args[0] == "-k" ? name : (fs::current_path() / name).string();
      EXPECT_NE(told.find(before + path + testing_support::HostileInputReason(input)), std::string::npos) << told;
      if (reader.result == 0) {
        EXPECT_NE(readFile("refused.out").find("<AppName>P</AppName>"), std::string::npos);
      }
      fs::remove_all(name);
      fs::remove(name + ".fifo");
    }
  }
}

// A slot time lies within its day; a line whose times lie outside it is
// malformed and skipped, as a granule line is, instead of making the fold
// walk (or, for an active slot, write) a granule every five minutes up to a
// time years away.
TEST_F(GranularizeRunTest, SlotTimesOutsideTheDayAreSkipped) {
  const std::string after = "|StartTime:40300|EndTime:40600|AppName:Excel|KeyEntry:1|\n";
  const char* lines[] = {
      "|StartTime:40000|EndTime:8589934592|AppName:Word|AppType:2|WordDocName:t.doc|\n",
      "|StartTime:40000|EndTime:8589934592|AppName:Word|AppType:2|WordDocName:t.doc|KeyEntry:1|\n",
      "|StartTime:40000|EndTime:86401|AppName:Word|KeyEntry:1|\n",
      "|StartTime:-300|EndTime:40000|AppName:Word|KeyEntry:1|\n",
      "|StartTime:90000|EndTime:90300|AppName:Word|KeyEntry:1|\n",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    granularizerSettings = GranularizerSettings();
    forgetPreviousGranules();
    writeFile("far_slots.out", std::string(line) + after);
    ASSERT_EQ(run({"-o", "far.out", "far_slots.out"}), 0);
    const std::string granules = readFile("far.out");
    EXPECT_EQ(granules.find("Word"), std::string::npos) << granules;
    EXPECT_NE(granules.find("<StartTime>40200</StartTime><EndTime>40500</EndTime><AppName>Excel</AppName>"),
              std::string::npos)
        << granules;
    EXPECT_LT(granules.size(), 1000u);
  }
  // The day's last second is still in it.
  writeFile("edge_slots.out", "|StartTime:86100|EndTime:86400|AppName:Word|KeyEntry:1|\n");
  ASSERT_EQ(run({"-o", "edge.out", "edge_slots.out"}), 0);
  EXPECT_NE(readFile("edge.out").find("<StartTime>86100</StartTime><EndTime>86400</EndTime><AppName>Word"),
            std::string::npos);
}

TEST_F(GranularizeRunTest, CrashKeyEndsTheRunWithTwo) {
  writeFile("crash_slots.out", "|StartTime:1|EndTime:2|Boom:1|KeyEntry:x|\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"-X", "Boom", "-o", "crash.out", "crash_slots.out"}), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n*** Terminating with unknown exception\n");
  EXPECT_EQ(run({"-X", "Boom", "-o", "crash.out", "crash_slots.out"}), 2);  // a later run in the process too
}

// A forgotten option value makes the output one of the inputs: the run is
// refused before anything is opened for writing, and the day's record stays.
TEST_F(GranularizeRunTest, AnOutputThatIsAnInputIsRefusedAndTheInputStaysAsItWas) {
  const std::string slots = "|StartTime:100|EndTime:400|AppName:P|KeyEntry:x|\n";
  const std::string email = "|StartTime:50|OutlookSubject:S|OutlookFrom:Ann|\r\n";
  writeFile("tracker_slots20240311.out", slots);
  writeFile("tracker_email20240311.out", email);
  fs::remove("linked_slots.out");
  fs::create_symlink("tracker_slots20240311.out", "linked_slots.out");
  fs::remove("hard_email.out");
  fs::create_hard_link("tracker_email20240311.out", "hard_email.out");
  const std::string today = "2024-03-11 17:00:00";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-D", today, "-o", "tracker_slots20240311.out"}, "tracker_slots20240311.out: it is the slot file "},
      {{"-o", "./tracker_slots20240311.out", "tracker_slots20240311.out"}, ": it is the slot file "},
      {{"-D", today, "-o", "linked_slots.out"}, "linked_slots.out: it is the slot file "},
      {{"-D", today, "-o", "tracker_email20240311.out"}, ": it is the e-mail record file "},
      {{"-o", "hard_email.out", "-e", "tracker_email20240311.out", "tracker_slots20240311.out"},
       "hard_email.out: it is the e-mail record file "},
      // The e-mail record file of another day is read for the slot file's day.
      {{"-o", "tracker_email20240311.out", "-e", "tracker_email20240310.out", "tracker_slots20240311.out"},
       ": it is the e-mail record file tracker_email20240311.out"},
      {{"-D", today, "-o", "tracker_slots%d.out"}, ": it is the slot file "},
      // A monitoring run would create the slot file it waits for.
      {{"-D", today, "-f", "1", "-o", "tracker_slots20240312.out", "tracker_slots20240312.out"},
       ": it is the slot file "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 1]);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(c.args), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("\n*** Terminating with exception: Refusing to write granules to ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "not even the header line";
    EXPECT_EQ(readFile("tracker_slots20240311.out"), slots);
    EXPECT_EQ(readFile("tracker_email20240311.out"), email);
    EXPECT_TRUE(fs::is_symlink("linked_slots.out"));
    EXPECT_FALSE(fs::exists("tracker_slots20240312.out"));
  }
  EXPECT_EQ(run({"-D", today, "-o", "granules20240311.out"}), 0) << "a file of its own is fine";
}

TEST_F(GranularizeRunTest, UsageTextForBadCommandLines) {
  const std::vector<std::vector<std::string>> bad = {
      {"-h"}, {"-q"}, {"a", "b", "c"}, {"-g", "0"}, {"-g", "-5"}, {"-l", "4"}, {"-l", "-1"}, {"-D", "yesterday"}, {"-o"}};
  for (const auto& args : bad) {
    SCOPED_TRACE(args[0]);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(args), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Usage: granularize [options] [slotsfile]\n", 0), 0u);
  }
}

TEST_F(GranularizeRunTest, UsageTextShowsTheValuesInForce) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"-g", "10", "-x", "2,2,2", "-E", "Subject", "-h"}), 1);
  const std::string usage = testing::internal::GetCapturedStderr();
  EXPECT_NE(usage.find("\n -g n : size of granules in minutes (default: 10)\n"), std::string::npos);
  EXPECT_NE(usage.find("(default: '2,2,2,2.2')"), std::string::npos);
  EXPECT_NE(usage.find("\n -E key  : key to match up extra information with (default: Subject)\n"), std::string::npos);
  EXPECT_NE(usage.find("\n -X K : provide name of a key that induces a deliberate crash\n"), std::string::npos);
}

TEST_F(GranularizeRunTest, ScaleFactorTexts) {
  struct Case {
    const char* text;
    std::array<double, 4> factors;
  };
  const Case cases[] = {{"2,2,2", {2, 2, 2, 2.2}}, {"1;1;2;3", {1, 1, 2, 3}}, {"abc", {1, 1, 1.8, 2.2}},
                        {" 3 , 4", {3, 4, 1.8, 2.2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<double, 4> factors = {1, 1, 1.8, 2.2};
    readScaleFactors(c.text, factors);
    EXPECT_EQ(factors, c.factors);
  }
}

TEST_F(GranularizeRunTest, ASecondRunDoesTheSameJob) {
  writeFile("again_slots.out", "|StartTime:0|EndTime:250|AppName:P|KeyEntry:x|\n");
  ASSERT_EQ(run({"-o", "again1.out", "again_slots.out", "ignored"}), 0);
  forgetPreviousGranules();
  ASSERT_EQ(run({"-o", "again2.out", "again_slots.out", "ignored"}), 0);
  EXPECT_EQ(readFile("again1.out"), readFile("again2.out"));
  EXPECT_NE(readFile("again1.out").find("<Duration>250</Duration>"), std::string::npos);
}

// A run started again in the same process (the tracker's, after a run that
// failed) writes its file anew: its first granule, the one the run before
// wrote last, follows no line of no length, as the clock did not go back.
TEST_F(GranularizeRunTest, ARunStartedAgainInTheProcessWritesTheSameFile) {
  writeFile("anew_slots.out", "|StartTime:0|EndTime:250|AppName:P|KeyEntry:x|\n");
  ASSERT_EQ(run({"-o", "anew1.out", "anew_slots.out"}), 0);
  ASSERT_EQ(run({"-o", "anew2.out", "anew_slots.out"}), 0);
  EXPECT_EQ(readFile("anew2.out"), readFile("anew1.out"));
}

// A day whose granules outgrow the output's buffer, its writes stopped
// from any one call on (a full disk, or the tracker killed between them):
// the file holds what a whole run writes up to a line's end, never part of
// a line whose rest an import would not find again.
TEST_F(GranularizeRunTest, AWriteStoppedMidDayLeavesOnlyWholeLines) {
  std::string slots;
  const std::string title(1500, 't');
  for (int start = 0; start < 12 * 3600; start += 60) {
    slots += "|StartTime:" + std::to_string(start) + "|EndTime:" + std::to_string(start + 60) +
             "|AppName:APP" + std::to_string(start / 60 % 3) + "|KeyEntry:x|WindowText:" + title +
             std::to_string(start) + "|\n";
  }
  writeFile("long_day_slots.out", slots);
  // Every write call of the run, on any file, is counted; from `stopped` on
  // each is refused.
  int writes = 0;
  const auto writesStoppedFrom = [&writes](int stopped) {
    writes = 0;
    platform::win::SetWriteCheck([&writes, stopped](std::string_view kind, std::string_view member) {
      platform::win::WriteCheckAnswer answer;
      if (kind == "File" && member == "Write" && ++writes >= stopped) answer.error = ENOSPC;
      return answer;
    });
  };
  writesStoppedFrom(std::numeric_limits<int>::max());
  ASSERT_EQ(run({"-o", "long_day_whole.out", "long_day_slots.out"}), 0);
  platform::win::SetWriteCheck(nullptr);
  const std::string whole = readFile("long_day_whole.out");
  ASSERT_GT(whole.size(), 2u * 65536);

  bool stoppedMidDay = false;
  for (int stopped = 1, calls = writes; stopped <= calls; ++stopped) {
    SCOPED_TRACE("writes refused from call " + std::to_string(stopped));
    forgetPreviousGranules();
    writesStoppedFrom(stopped);
    run({"-o", "long_day_stopped.out", "long_day_slots.out"});
    platform::win::SetWriteCheck(nullptr);
    const std::string written = readFile("long_day_stopped.out");
    EXPECT_EQ(whole.substr(0, written.size()), written);
    if (written.empty()) continue;
    EXPECT_EQ(written.back(), '\n');
    stoppedMidDay |= written.size() > 65536 && written.size() < whole.size();
  }
  EXPECT_TRUE(stoppedMidDay);
}

// A granule whose write is refused is not dropped unnoticed: the run ends as
// failed, a single pass and a monitoring run alike, so that the tracker's
// next run writes the day again from its slot file.
TEST_F(GranularizeRunTest, ARunWhoseGranuleWriteFailsEndsAsFailed) {
  const int day = 20240312;
  clock::UseManual(localTime(day, 10 * 3600) * 1000000);
  // Two granules: a monitoring run keeps the last back.
  writeFile("tracker_slots20240312.out",
            "|StartTime:32400|EndTime:32700|AppName:P|KeyEntry:x|\n|StartTime:32700|EndTime:33000|AppName:P|KeyEntry:x|\n");
  for (const bool monitoring : {false, true}) {
    SCOPED_TRACE(monitoring ? "monitoring" : "single pass");
    int writes = 0;  // the header's, then the granule's
    platform::win::SetProcessWriteCheck([&writes](std::string_view kind, std::string_view member) {
      platform::win::WriteCheckAnswer answer;
      if (kind == "File" && member == "Write" && ++writes == 2) answer.error = ENOSPC;
      return answer;
    });
    std::future<int> result = monitoring ? runInBackground({"-f", "10", "-o", "lost%d.out"})
                                         : runInBackground({"-o", "lost20240312.out", "tracker_slots20240312.out"});
    const bool ended = waitWhileTimePasses([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    platform::win::SetProcessWriteCheck(nullptr);
    if (!ended) requestGranularizeStop();  // one going on without the granule is stopped, and fails the test
    EXPECT_TRUE(ended);
    EXPECT_EQ(result.get(), 1);
    clearGranularizeStop();
    EXPECT_EQ(readFile("lost20240312.out"), "<header></header>\n");
  }
}

// A monitoring run follows its slot file as it grows, a line written in two
// halves included, and writes its last granule when asked to stop once the
// granule's period is over (one still running is kept back, see
// tlwatch_test).
TEST_F(GranularizeRunTest, MonitoringFollowsTheFileUntilStopped) {
  const int day = 20240312;
  clock::UseManual(localTime(day, 9 * 3600) * 1000000);
  const std::string slots = "tracker_slots" + std::to_string(day) + ".out";
  const std::string granules = "follow" + std::to_string(day) + ".out";
  writeFile(slots, "|StartTime:32400|EndTime:32700|AppName:P|KeyEntry:x|\n");
  writeFile("tracker_granules20000101.out", "old");  // long past the clean-up threshold

  std::future<int> result = runInBackground({"-f", "10", "-o", "follow%d.out"});
  ASSERT_TRUE(waitWhileTimePasses([&] { return readFile(granules).find("</slot>") != std::string::npos; }));
  EXPECT_FALSE(fs::exists("tracker_granules20000101.out"));

  appendFile(slots, "|StartTime:32700|EndTime:32760|AppName:P|Key");
  const int64_t halfWritten = clock::NowMicros();
  ASSERT_TRUE(waitWhileTimePasses([&] { return clock::NowMicros() > halfWritten + 30 * 1000000; }));
  appendFile(slots, "Entry:x|\n|StartTime:32760|EndTime:32800|AppName:P|KeyEntry:y|\n");
  ASSERT_TRUE(waitWhileTimePasses([&] { return clock::NowMicros() > halfWritten + 60 * 1000000; }));

  clock::Set(localTime(day, 33000) * 1000000);
  requestGranularizeStop();
  ASSERT_TRUE(waitWhileTimePasses([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(result.get(), 0);
  EXPECT_EQ(readFile(granules),
            "<header></header>\n"
            "<slot><StartTime>32400</StartTime><EndTime>32700</EndTime><AppName>P</AppName><Duration>300</Duration>"
            "<KeyEntry>x</KeyEntry><Specificity>3</Specificity></slot>\n"
            "<slot><StartTime>32400</StartTime><EndTime>33000</EndTime><Continuation>1</Continuation>"
            "<AppName>P</AppName><Duration>400</Duration><KeyEntry>y</KeyEntry><Specificity>3</Specificity></slot>\n");
}

// A monitoring run's first pass (the tracker's start, which writes the day
// anew from its slot file) writes every granule that has ended, also those
// lived again after the clock went back by more than a granule, twice here:
// an import right after the start finds what it found before it. Only the
// granule in progress is kept back.
TEST_F(GranularizeRunTest, TheFirstPassWritesEveryEndedGranulePastTheSetBacks) {
  const int day = 20240312;
  clock::UseManual(localTime(day, 32130) * 1000000);
  writeFile("tracker_slots20240312.out", slot(32400, 32700, "A") + slot(32700, 32760, "B") +
                                             slot(32100, 32400, "C") + slot(32400, 32460, "C") +
                                             slot(31800, 32100, "D") + slot(32100, 32130, "D"));
  const std::string granules = "setback20240312.out";
  std::future<int> result = runInBackground({"-f", "10", "-o", "setback%d.out"});
  // The pass that wrote the first granule holds the append turn until it
  // ends; the clock stands still, so no other pass follows meanwhile.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (readFile(granules).find("</slot>") == std::string::npos && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string afterFirstPass;
  {
    const testing_support::GranularizerWriting passOver;
    afterFirstPass = readFile(granules);
  }
  requestGranularizeStop();
  ASSERT_TRUE(waitWhileTimePasses([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(result.get(), 0);
  const char* const written[] = {"<StartTime>32400</StartTime><EndTime>32700</EndTime><AppName>A</AppName>",
                                 "<StartTime>32700</StartTime><EndTime>33000</EndTime><AppName>B</AppName>",
                                 "<StartTime>32100</StartTime><EndTime>32400</EndTime><AppName>C</AppName>",
                                 "<StartTime>32100</StartTime><EndTime>32700</EndTime><Continuation>1</Continuation><AppName>C</AppName>",
                                 "<StartTime>31800</StartTime><EndTime>32100</EndTime><AppName>D</AppName>"};
  for (const char* granule : written) EXPECT_NE(afterFirstPass.find(granule), std::string::npos) << granule;
  EXPECT_EQ(afterFirstPass.find("<StartTime>32100</StartTime><EndTime>32400</EndTime><AppName>D"), std::string::npos);
  EXPECT_EQ(readFile(granules), afterFirstPass);
}

// Across midnight the old day's last granule goes into the old day's file,
// and the new day's slots into a new granule file.
TEST_F(GranularizeRunTest, MonitoringMovesOnToTheNextDay) {
  const int day = 20240331, next = 20240401;
  clock::UseManual(localTime(day, 86400 - 30) * 1000000);
  writeFile("tracker_slots" + std::to_string(day) + ".out", "|StartTime:86100|EndTime:86340|AppName:P|KeyEntry:x|\n");
  writeFile("tracker_email" + std::to_string(day) + ".out", "|StartTime:1|OutlookSubject:old|\n");

  std::future<int> result = runInBackground({"-f", "10", "-o", "day%d.out"});
  ASSERT_TRUE(waitWhileTimePasses([&] { return dateOf(clock::Time()) == next; }));
  // The new day's file appears only a while after midnight.
  ASSERT_TRUE(waitWhileTimePasses([&] { return readFile("day" + std::to_string(day) + ".out").find("86100") != std::string::npos; }));
  writeFile("tracker_slots" + std::to_string(next) + ".out", "|StartTime:0|EndTime:300|AppName:Q|KeyEntry:x|\n");
  ASSERT_TRUE(waitWhileTimePasses([&] { return readFile("day" + std::to_string(next) + ".out").find("</slot>") != std::string::npos; }));
  requestGranularizeStop();
  ASSERT_TRUE(waitWhileTimePasses([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(result.get(), 0);

  EXPECT_EQ(readFile("day" + std::to_string(day) + ".out"),
            "<header></header>\n<slot><StartTime>86100</StartTime><EndTime>86400</EndTime><AppName>P</AppName>"
            "<Duration>240</Duration><KeyEntry>x</KeyEntry><Specificity>3</Specificity></slot>\n");
  EXPECT_EQ(readFile("day" + std::to_string(next) + ".out"),
            "<header></header>\n<slot><StartTime>0</StartTime><EndTime>300</EndTime><AppName>Q</AppName>"
            "<Duration>300</Duration><KeyEntry>x</KeyEntry><Specificity>3</Specificity></slot>\n");
}

// Set back by a whole granule from within one, the clock comes to the
// granule it left again; the running tracker writes it where one pass over
// the slot file does, also when the slots pause from the granule's start
// (the machine asleep) and go on past its end in a later pass.
TEST_F(GranularizeRunTest, AGranuleHeldAtASetBackIsWrittenInItsPlaceAfterAPause) {
  const int day = 20240312;
  clock::UseManual(localTime(day, 32860) * 1000000);
  // W from 09:00 to 09:07:30, the clock back to 09:02:30, W to 09:05; then
  // asleep until 09:20, N to 09:25.
  const std::string slots = "tracker_slots20240312.out";
  writeFile(slots, slot(32400, 32700, "W") + slot(32700, 32850, "W") + slot(32550, 32700, "W"));
  std::future<int> result = runInBackground({"-f", "10", "-o", "held%d.out"});
  ASSERT_TRUE(waitWhileTimePasses([] { return readFile("held20240312.out").find("</slot>") != std::string::npos; }));
  ASSERT_TRUE(waitWhileTimePasses([] { return clock::Time() > localTime(20240312, 33600); }));
  appendFile(slots, slot(33600, 33900, "N"));
  ASSERT_TRUE(waitWhileTimePasses([] { return clock::Time() > localTime(20240312, 33920); }));
  requestGranularizeStop();
  ASSERT_TRUE(waitWhileTimePasses([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(result.get(), 0);

  forgetPreviousGranules();
  ASSERT_EQ(run({"-o", "once.out", slots}), 0);
  EXPECT_NE(readFile("once.out").find("<EndTime>33000</EndTime>"), std::string::npos);
  EXPECT_EQ(readFile("held20240312.out"), readFile("once.out"));
}

// A granule the clock left at a set-back books no application twice when
// the clock comes to it again that day; the next day's granule of the same
// seconds is another granule and books its own. A monitoring run writes
// both days to one file when the output names no day.
TEST_F(GranularizeRunTest, AGranuleLeftAtASetBackLeavesNoApplicationOutOfTheNextDay) {
  const int day = 20240331, next = 20240401;
  const std::string dayGranule = "<StartTime>300</StartTime><EndTime>600</EndTime><AppName>Q</AppName>";
  const std::string nextDayGranule =
      "<StartTime>0</StartTime><EndTime>600</EndTime><Continuation>1</Continuation><AppName>Q</AppName>";
  for (const std::string pattern : {"day%d.out", "days.out"}) {
    SCOPED_TRACE(pattern);
    forgetPreviousGranules();
    clearGranularizeStop();
    for (const std::string name : {"day20240331.out", "day20240401.out", "days.out", "tracker_slots20240401.out"}) {
      fs::remove(name);
    }
    clock::UseManual(localTime(day, 86400 - 30) * 1000000);
    // Q from 00:05 to 00:08:20, the clock set back to 00:01:40, P until
    // 00:06:40: the granule 00:05-00:10 left with Q. The next day, Q from
    // midnight to 00:10.
    writeFile("tracker_slots" + std::to_string(day) + ".out", slot(300, 500, "Q") + slot(100, 400, "P"));
    const auto output = [&](int of) {
      return pattern == "days.out" ? std::string("days.out") : "day" + std::to_string(of) + ".out";
    };

    std::future<int> result = runInBackground({"-f", "10", "-o", pattern});
    ASSERT_TRUE(waitWhileTimePasses([&] { return readFile(output(day)).find(dayGranule) != std::string::npos; }));
    ASSERT_TRUE(waitWhileTimePasses([&] { return dateOf(clock::Time()) == next; }));
    writeFile("tracker_slots" + std::to_string(next) + ".out", slot(0, 600, "Q"));
    ASSERT_TRUE(waitWhileTimePasses([&] { return clock::Time() > localTime(next, 620); }));
    requestGranularizeStop();
    ASSERT_TRUE(waitWhileTimePasses([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(result.get(), 0);
    EXPECT_NE(readFile(output(next)).find(nextDayGranule), std::string::npos) << readFile(output(next));
  }
}

}  // namespace
