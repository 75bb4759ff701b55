// The desktop's own files in its folder: what the stand-in writes there is
// always a file it made, never one found at the name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win/sim/shared_desktop.h"
#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::win;

std::string ContentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A link planted where the next write makes its temporary file leads
// nowhere: the file it names keeps its content, and the state is written.
TEST(DesktopFiles, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
  sim::TempDesktop desktop;
  const fs::path victim = fs::path(desktop.root()) / "victim";
  std::ofstream(victim) << "the user's own";
  ASSERT_TRUE(sim::MakeDesktopFolder());
  const std::string temporary =
      sim::DesktopPath("state.new." + std::to_string(::getpid()) + "." + std::to_string(::gettid()));
  fs::create_symlink(victim, temporary);
  sim::AddProcess({1200, "C:\\Office\\WINWORD.EXE", "", false, false, false});
  EXPECT_EQ(ContentsOf(victim), "the user's own");
  EXPECT_NE(ContentsOf(sim::DesktopPath("state")).find("WINWORD.EXE"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
}

}  // namespace
