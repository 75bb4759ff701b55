// The stand-in's own tools, run as programs: asked for help they print their
// usage on standard output and succeed; a command line they cannot read is
// told, naming the word, with a pointer to --help, exit status 2, and does
// nothing. Every program refuses a clock setting that is no clock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>


#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "tests/platform_win/temp_system_root.h"
#include "tests/support/shell_quote.h"

namespace platform::win::tools {
namespace {

using testing_support::ShellQuoted;

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class ToolCommandLinesTest : public ::testing::Test {
 protected:
  Outcome Run(const std::string& command_line) {
    const std::string err_path = (root_.path() / "stderr.txt").string();
    FILE* pipe = ::popen((command_line + " 2>" + ShellQuoted(err_path)).c_str(), "r");
    Outcome outcome;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.out.append(buffer, n);
    int status = ::pclose(pipe);
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    std::ifstream err(err_path);
    outcome.err.assign(std::istreambuf_iterator<char>(err), {});
    return outcome;
  }

  // Whether the program left nothing in the root but what the test expects.
  bool RootHoldsOnly(std::initializer_list<std::string> names) const {
    for (const auto& entry : std::filesystem::directory_iterator(root_.path())) {
      if (std::find(names.begin(), names.end(), entry.path().filename()) == names.end()) return false;
    }
    return true;
  }

  platform::win::testing::TempSystemRoot root_;
};

// Whether a process started in the background (no child of ours, so not
// ours to reap) still runs: an ended one may linger as a zombie.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t state = line.rfind(')');
  return state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z';
}

std::string TryHelp(const std::string& program) {
  return "Try '" + program + " --help' for more information.\n";
}

TEST_F(ToolCommandLinesTest, HelpGoesToStandardOutputAndAWrongCommandLineIsNamedWithTwo) {
  const std::string setup = ShellQuoted(TALLYVANE_SETUP_PATH);
  const std::string scenario = ShellQuoted(TALLYVANE_SCENARIO_PATH);
  const struct {
    std::string command_line;
    std::string complaint;  // empty: help was asked for
  } cases[] = {
      {setup + " --help", ""},
      {setup + " -h", ""},
      {setup + " install --help", ""},
      {setup, "tallyvane-setup: no command given (install or uninstall)"},
      {setup + " --bogus", "tallyvane-setup: unrecognized option '--bogus'"},
      {setup + " instal", "tallyvane-setup: unknown command 'instal'"},
      {setup + " install --prefix", "tallyvane-setup: option '--prefix' needs a folder"},
      {setup + " install --prefixes /tmp/x", "tallyvane-setup: unrecognized option '--prefixes'"},
      {setup + " uninstall now", "tallyvane-setup: unexpected argument 'now'"},
      {scenario + " --help", ""},
      {scenario + " play missing.scn -h", ""},
      {scenario, "tallyvane-scenario: no command given"},
      {scenario + " --bogus 1", "tallyvane-scenario: unrecognized option '--bogus'"},
      {scenario + " shwo", "tallyvane-scenario: unknown command 'shwo'"},
      {scenario + " show --speed 2", "tallyvane-scenario: unrecognized option '--speed' for 'show'"},
      {scenario + " play missing.scn --bogus 1", "tallyvane-scenario: unrecognized option '--bogus' for 'play'"},
      {scenario + " play missing.scn --speed", "tallyvane-scenario: option '--speed' needs a value"},
      {scenario + " --nope", "tallyvane-scenario: unrecognized option '--nope'"},
      {scenario + " check", "tallyvane-scenario: 'check' needs FILE"},
      {scenario + " wait-window Tray", "tallyvane-scenario: 'wait-window' needs TITLE"},
      {scenario + " show all", "tallyvane-scenario: unexpected argument 'all'"},
      {scenario + " settle now", "tallyvane-scenario: unexpected argument 'now'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command_line);
    Outcome outcome = Run(c.command_line);
    const bool asked = c.complaint.empty();
    EXPECT_EQ(outcome.exit_code, asked ? 0 : 2);
    if (asked) {
      EXPECT_EQ(outcome.out.rfind("usage: ", 0), 0u) << outcome.out;
      EXPECT_EQ(outcome.err, "");
    } else {
      const std::string program = c.complaint.substr(0, c.complaint.find(':'));
      EXPECT_EQ(outcome.err, c.complaint + "\n" + TryHelp(program));
      EXPECT_EQ(outcome.out, "");
    }
    EXPECT_TRUE(RootHoldsOnly({"stderr.txt"})) << "the tool acted";
  }
}

// A clock setting that is no clock would run the program on another clock
// than the one asked for, unnoticed: every program that reads it refuses it
// before doing anything, naming the variable, the value and the forms.
TEST_F(ToolCommandLinesTest, EveryProgramRefusesAClockSettingThatIsNoClock) {
  const std::string missing_clock = "file:" + (root_.path() / "no-clock").string();
  const struct {
    std::filesystem::path program;
    std::string arguments;
    int exit_code;
    bool writes_the_clock = false;  // a missing clock file is its to make
  } programs[] = {
      {OUTLOOK_HOST_PATH, "", 2},
      {TALLYVANE_SCENARIO_PATH, " show", 2, true},
      {GRANULARIZE_PATH, "", 1},
      {TLWATCH_PATH, "", 1},
      {TLWATCH_RELAUNCH_PATH, " " + ShellQuoted(root_.path().string()), 1},
  };
  for (const auto& p : programs) {
    for (const std::string& value : {std::string("manual:abc"), std::string("manual:"), std::string("scaled:0"),
                                     std::string("scaled:-5"), std::string("scaled:2:x"), std::string("bogus:1"),
                                     missing_clock}) {
      if (p.writes_the_clock && value == missing_clock) continue;
      SCOPED_TRACE(value + " " + p.program.string() + p.arguments);
      Outcome outcome =
          Run("TALLYVANE_CLOCK=" + ShellQuoted(value) + " " + ShellQuoted(p.program.string()) + p.arguments);
      EXPECT_EQ(outcome.exit_code, p.exit_code);
      const std::string program = p.program.filename();
      EXPECT_EQ(outcome.err.rfind(program + ": TALLYVANE_CLOCK=" + value + " ", 0), 0u) << outcome.err;
      const char* tells = value == missing_clock ? "No such file" : "manual:<epoch seconds>";
      EXPECT_NE(outcome.err.find(tells), std::string::npos) << outcome.err;
      EXPECT_TRUE(RootHoldsOnly({"stderr.txt"})) << "the program acted";
    }
  }
}

TEST_F(ToolCommandLinesTest, AFolderGivenAsTheSlotFileFailsToOpen) {
  const std::string out = (root_.path() / "out.xml").string();
  Outcome outcome =
      Run(ShellQuoted(GRANULARIZE_PATH) + " -o " + ShellQuoted(out) + " " + ShellQuoted(root_.path().string()));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.err.find("Failed to open " + root_.path().string()), std::string::npos) << outcome.err;
}

// A clock the player cannot write, or one the programs under play do not
// follow, would play nothing while looking played: both are errors that
// name the clock file, and nothing is left beside it.
TEST_F(ToolCommandLinesTest, AClockThatCannotBeWrittenOrIsNotFollowedFailsNamingIt) {
  const std::filesystem::path scn = root_.path() / "day.scn";
  std::ofstream(scn) << "day 2024-03-11\n09:00:01 click 1\n09:00:03 click 1\n";
  const std::string scenario = ShellQuoted(TALLYVANE_SCENARIO_PATH);
  std::filesystem::create_directory(root_.path() / "dirarg");
  const std::string folder = (root_.path() / "dirarg").string();
  const std::string nowhere = (root_.path() / "nonexistent" / "clk").string();
  for (const std::string& clock : {folder, nowhere}) {
    for (const char* command : {" init ", " play "}) {
      SCOPED_TRACE(command + clock);
      Outcome outcome = Run(scenario + command + ShellQuoted(scn.string()) + " --clock-file " + ShellQuoted(clock));
      EXPECT_EQ(outcome.exit_code, 1);
      EXPECT_NE(outcome.err.find("cannot write the clock " + clock + ": "), std::string::npos) << outcome.err;
      EXPECT_TRUE(RootHoldsOnly({"stderr.txt", "day.scn", "dirarg", "desktop"})) << "a stray file was left";
    }
  }

  // tlwatch follows one clock; the player is given a mistyped other.
  const std::string followed = (root_.path() / "clock").string();
  ASSERT_EQ(Run(scenario + " init " + ShellQuoted(scn.string()) + " --clock-file " + ShellQuoted(followed)).exit_code, 0);
  const std::string tracker = "TALLYVANE_CLOCK=file:" + ShellQuoted(followed) + " " + ShellQuoted(TLWATCH_PATH);
  const pid_t pid = std::stoi(Run(tracker + " >/dev/null 2>&1 & echo $!").out);
  ASSERT_EQ(Run(scenario + " wait-window TallyvaneSysTrayIcon 'Tallyvane Activity Tracker' --timeout-ms 20000").exit_code, 0);
  const std::string typo = (root_.path() / "clokc").string();
  Outcome outcome = Run(scenario + " play " + ShellQuoted(scn.string()) + " --clock-file " + ShellQuoted(typo) +
                        " --settle-ms 300");
  Run("TALLYVANE_CLOCK=scaled:1000 " + ShellQuoted(TLWATCH_PATH) + " -q");
  while (Running(pid)) ::usleep(10000);  // the root goes only once it has ended
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.err.find("never followed the clock file " + typo), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace platform::win::tools
