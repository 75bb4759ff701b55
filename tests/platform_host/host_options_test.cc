#include "platform/host/host_options.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform::host {
namespace {

TEST(HostOptionsTest, DefaultsAndEveryOption) {
  HostOptions plain = ReadHostOptions({});
  EXPECT_EQ(plain.profile, "Default");
  EXPECT_EQ(plain.explorers, 1);
  EXPECT_EQ(plain.inspectors, 0);
  EXPECT_FALSE(plain.script || plain.version || plain.guard_refuse_from || plain.help);

  HostOptions all = ReadHostOptions({"--profile", "Work", "--script", "s.txt", "--explorers", "0", "--inspectors",
                                     "2", "--version", "11.0.0.0", "--guard", "refuse:3"});
  EXPECT_EQ(all.profile, "Work");
  EXPECT_EQ(all.script, "s.txt");
  EXPECT_EQ(all.explorers, 0);
  EXPECT_EQ(all.inspectors, 2);
  EXPECT_EQ(all.version, "11.0.0.0");
  EXPECT_EQ(all.guard_refuse_from, 3);
  EXPECT_TRUE(ReadHostOptions({"--help"}).help);
}

TEST(HostOptionsTest, BadCommandLinesNameTheOption) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--profile"}, "--profile: needs a value"},
      {{"--explorers", "-1"}, "--explorers: "},
      {{"--inspectors", "many"}, "--inspectors: "},
      {{"--guard", "prompt"}, "--guard: "},
      {{"--colour", "red"}, "--colour: unknown option"},
  };
  for (const auto& [args, reason] : cases) {
    SCOPED_TRACE(reason);
    try {
      ReadHostOptions(args);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind(reason, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace platform::host
