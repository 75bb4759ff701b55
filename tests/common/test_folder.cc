/*
 * Gives each test process its own temporary working folder, plus helpers for files and slots. The
 * folder is made on first use, and the registered environment moves into it before the tests run
 * and removes it afterwards. The file helpers take paths relative to that folder.
 */
#include "tests/common/test_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

const fs::path& testFolder() {
  // The process number in the name keeps concurrent test processes apart, and the static makes the
  // folder only once.
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("tv-common-test-" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

namespace {

// Makes the temporary folder the working directory before any test traces,
// and removes it at the end.
class TestFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { fs::current_path(testFolder()); }
  void TearDown() override {
    // The working directory moves out of the folder before the folder is removed.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(testFolder());
  }
};

// Registration happens during static initialization, before any test runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TestFolderEnvironment);

}  // namespace

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement, so a later read sees
  // the text.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void appendFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

Slot slotOf(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  Slot slot;
  // A repeated key keeps its later value.
  for (const auto& [key, value] : pairs) slot[key] = value;
  return slot;
}

SlotPtr ptrOf(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  return boost::make_shared<Slot>(slotOf(pairs));
}

}  // namespace testing_support
