// The stand-in's own tools, run as programs: asked for help they print their
// usage on standard output and succeed; a command line they cannot read gets
// the usage on standard error, exit status 2, and does nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform_win/temp_system_root.h"

namespace platform::win::tools {
namespace {

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class ToolCommandLinesTest : public ::testing::Test {
 protected:
  Outcome Run(const std::string& command_line) {
    const std::string err_path = (root_.path() / "stderr.txt").string();
    FILE* pipe = ::popen((command_line + " 2>" + err_path).c_str(), "r");
    Outcome outcome;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.out.append(buffer, n);
    int status = ::pclose(pipe);
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    std::ifstream err(err_path);
    outcome.err.assign(std::istreambuf_iterator<char>(err), {});
    return outcome;
  }

  bool RootHoldsOnly(const char* name) const {
    for (const auto& entry : std::filesystem::directory_iterator(root_.path())) {
      if (entry.path().filename() != name) return false;
    }
    return true;
  }

  platform::win::testing::TempSystemRoot root_;
};

TEST_F(ToolCommandLinesTest, HelpGoesToStandardOutputAndAWrongCommandLineToStandardErrorWithTwo) {
  const std::string setup = TALLYVANE_SETUP_PATH;
  const std::string scenario = TALLYVANE_SCENARIO_PATH;
  const struct {
    std::string command_line;
    bool asked;
  } cases[] = {
      {setup + " --help", true},
      {setup + " -h", true},
      {setup + " install --help", true},
      {setup, false},
      {setup + " --bogus", false},
      {setup + " install --prefix", false},
      {setup + " install --prefixes /tmp/x", false},
      {setup + " uninstall now", false},
      {scenario + " --help", true},
      {scenario + " play missing.scn -h", true},
      {scenario, false},
      {scenario + " --bogus", false},
      {scenario + " show --speed 2", false},
      {scenario + " play missing.scn --bogus 1", false},
      {scenario + " play missing.scn --speed", false},
      {scenario + " check", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command_line);
    Outcome outcome = Run(c.command_line);
    EXPECT_EQ(outcome.exit_code, c.asked ? 0 : 2);
    EXPECT_EQ((c.asked ? outcome.out : outcome.err).rfind("usage: ", 0), 0u) << outcome.out << outcome.err;
    EXPECT_EQ(c.asked ? outcome.err : outcome.out, "");
    EXPECT_TRUE(RootHoldsOnly("stderr.txt")) << "the tool acted";
  }
}

}  // namespace
}  // namespace platform::win::tools
