/*
 * Checks how the host turns its command line into HostOptions and how it reads a script file. It
 * covers the defaults with no arguments, every option with its value, the two flags, and the exact
 * start of each refusal. Every error is a std::invalid_argument whose message begins with the
 * offending word.
 */
#include "platform/host/host_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "temp_system_root.h"

namespace platform::host {
namespace {

TEST(HostOptionsTest, DefaultsAndEveryOption) {
  HostOptions plain = ReadHostOptions({});
  EXPECT_EQ(plain.profile, "Default");
  EXPECT_EQ(plain.explorers, 1);
  EXPECT_EQ(plain.inspectors, 0);
  // With no arguments the optional fields stay empty and the flags stay false. Folding them into
  // one || keeps this to a single check, so a failure here does not say which field was set.
  EXPECT_FALSE(plain.script || plain.host_version || plain.guard_refuse_from || plain.help || plain.print_version);

  // --explorers 0 is accepted while -1 is refused below, so zero is a valid count. --guard
  // refuse:3 lands as the plain number 3 in guard_refuse_from.
  HostOptions all = ReadHostOptions({"--profile", "Work", "--script", "s.txt", "--explorers", "0", "--inspectors",
                                     "2", "--host-version", "11.0.0.0", "--guard", "refuse:3"});
  EXPECT_EQ(all.profile, "Work");
  EXPECT_EQ(all.script, "s.txt");
  EXPECT_EQ(all.explorers, 0);
  EXPECT_EQ(all.inspectors, 2);
  EXPECT_EQ(all.host_version, "11.0.0.0");
  EXPECT_EQ(all.guard_refuse_from, 3);
  EXPECT_TRUE(ReadHostOptions({"--help"}).help);
  EXPECT_TRUE(ReadHostOptions({"--version"}).print_version) << "the program's own version, no value taken";
}

TEST(HostOptionsTest, BadCommandLinesNameTheOption) {
  // Each case pairs a command line with the start of its error. --version takes no value, so 11.0
  // after it is a stray word, and so is quit after a complete --profile pair. A lone '-' counts as
  // an unknown option, not as a word.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--profile"}, "--profile: needs a value"},
      {{"--explorers", "-1"}, "--explorers: "},
      {{"--inspectors", "many"}, "--inspectors: "},
      {{"--guard", "prompt"}, "--guard: "},
      {{"--colour", "red"}, "--colour: unknown option"},
      {{"--bogus"}, "--bogus: unknown option"},
      {{"-"}, "-: unknown option"},
      {{"--version", "11.0"}, "11.0: not an option"},
      {{"--profile", "Work", "quit"}, "quit: not an option"},
  };
  for (const auto& [args, reason] : cases) {
    SCOPED_TRACE(reason);
    try {
      ReadHostOptions(args);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      // rfind(reason, 0) returns 0 only when the message starts with reason, so cases like
      // "--explorers: " pin the prefix and leave the rest of the text free.
      EXPECT_EQ(std::string(e.what()).rfind(reason, 0), 0u) << e.what();
    }
  }
}

TEST(HostOptionsTest, AScriptThatCannotBeReadIsRefusedWithTheReason) {
  testing::TempSystemRoot root;
  const std::filesystem::path folder = root.path();
  // The temporary ofstream is flushed and closed at the end of the statement, so the file is
  // complete before ReadScriptFile opens it.
  std::ofstream(folder / "session.txt") << "pump\n";
  EXPECT_EQ(ReadScriptFile(folder / "session.txt"), "pump\n");

  const std::pair<std::filesystem::path, std::string> cases[] = {
      {folder, ": Is a directory"},
      {folder / "missing.txt", ": No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    try {
      ReadScriptFile(path);
      ADD_FAILURE() << "read";
    } catch (const std::invalid_argument& e) {
      // The whole message is compared: a fixed prefix, the path as given, then the system error
      // text for the failure.
      EXPECT_EQ(std::string(e.what()), "cannot read the script " + path.string() + reason);
    }
  }
}

}  // namespace
}  // namespace platform::host
