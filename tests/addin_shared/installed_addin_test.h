// The add-in as the user's Outlook meets it: libTallyvane.so registered in
// a temporary system root whose installation holds the activity form and
// the list view, the clock stopped at 18:00 on Monday 11 March 2024 (UTC),
// and sessions played by the outlook-host program.
//
// For test programs linked with tv_link_whole_platform that define
// TALLYVANE_ADDIN_PATH, OUTLOOK_HOST_PATH and TV_SOURCE_DIR.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/office/add_in_loader.h"
#include "platform/win/system_root.h"
#include "platform/win/win32_registry.h"
#include "tests/addin_shared/product_values.h"
#include "tests/support/shell_quote.h"

class InstalledAddInTest : public ::testing::Test {
 protected:
  static constexpr int64_t kMonday18h = 1710180000;  // 2024-03-11 18:00 UTC

  InstalledAddInTest() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tv-addin-e2e-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    ::setenv("TALLYVANE_SYSROOT", root_.c_str(), 1);
    ::setenv("TMP", (root_ + "/tmp").c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    fs::create_directories(root_ + "/tmp");
    fs::create_directories(root_ + "/install");
    for (const char* name : {"WorkLogForm.oft", "WorkLogCategoryView.xml"}) {
      fs::copy_file(fs::path(TV_SOURCE_DIR) / "resources" / name, root_ + "/install/" + name);
    }
    SetProductText(HKEY_LOCAL_MACHINE, "Install Directory", root_ + "/install");
    std::string why;
    EXPECT_EQ(platform::office::RegisterLibrary(TALLYVANE_ADDIN_PATH, &why), ERROR_SUCCESS) << why;
    SetDay(0);
  }
  ~InstalledAddInTest() override {
    ::unsetenv("TALLYVANE_SYSROOT");
    ::unsetenv("TMP");
    std::filesystem::remove_all(root_);
  }

  void SetDay(int days_later) {
    ::setenv("TALLYVANE_CLOCK", ("manual:" + std::to_string(kMonday18h + days_later * 86400)).c_str(), 1);
  }

  // The windows' day: projects Apollo, Gemini and Internal, and Monday's
  // granule file of the explorer fixtures (a spreadsheet, a document, a
  // page and a mail read) waiting in the data folder.
  void PrepareTheWindowsDay() {
    std::string projects;
    for (const char* name : {"Apollo", "Gemini", "Internal"}) {
      projects += std::string("<project><name>") + name +
                  "</name><subjrules></subjrules><peoplerules></peoplerules><notsubjrules></notsubjrules>"
                  "<precedence>2</precedence></project>|";
    }
    SetProductText(HKEY_CURRENT_USER, "ProjectXML", projects);
    std::filesystem::copy_file(std::filesystem::path(TV_SOURCE_DIR) / "tests/fixtures/explorer/tracker_granules20240311.out",
                               Data("tracker_granules20240311.out"));
  }

  // A file of the product's data folder.
  std::string Data(const std::string& name) const {
    return platform::win::JoinPath(platform::win::DataFolder(), name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // Plays `script` in outlook-host on `profile` and gives its output; a
  // failed step (a non-zero exit) fails the test, unless `code` takes the
  // exit code.
  std::string Play(const std::string& script, int* code = nullptr, const std::string& profile = "Default") {
    std::string path = root_ + "/session.txt";
    std::ofstream(path) << script;
    std::string command = "timeout 120 " + testing_support::ShellQuoted(OUTLOOK_HOST_PATH) + " --profile " +
                          testing_support::ShellQuoted(profile) + " --script " + testing_support::ShellQuoted(path) +
                          " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = ::pclose(pipe);
    const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != nullptr) *code = exit_code;
    else EXPECT_EQ(exit_code, 0) << output;
    return output;
  }

  std::string root_;
};
