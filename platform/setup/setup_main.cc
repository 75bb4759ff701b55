// tallyvane-setup install [--prefix DIR] | uninstall
#include <iostream>
#include <string>
#include <vector>

#include "platform/setup/installer.h"
#include "platform/setup/msiexec.h"
#include "platform/win/tools/tool_usage.h"

namespace {

constexpr char kUsage[] =
    "usage: tallyvane-setup install [--prefix DIR]\n"
    "       tallyvane-setup uninstall\n";

// What is wrong with the words after the program name, naming the word;
// empty when they make a command.
std::string Complaint(const std::vector<std::string>& words) {
  namespace tools = platform::win::tools;
  // Yields the reason a command cannot run; the empty string means the words make a valid command.
  if (words.empty()) return "no command given (install or uninstall)";
  if (words[0] != "install" && words[0] != "uninstall") {
    // A stray option word is worded by Unexpected, and any other word as an unknown command.
    return words[0].rfind('-', 0) == 0 ? tools::Unexpected(words[0]) : "unknown command '" + words[0] + "'";
  }
  size_t used = 1;
  // `--prefix` is taken only right after install, and `used` counts the words consumed. For
  // "install --prefix /opt x", used is 3 and "x" is unexpected.
  if (words[0] == "install" && words.size() > 1 && words[1] == "--prefix") {
    if (words.size() == 2) return "option '--prefix' needs a folder";
    used = 3;
  }
  return used < words.size() ? tools::Unexpected(words[used]) : "";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace platform::setup;
  namespace tools = platform::win::tools;
  // A request for help is answered before any other word is checked.
  if (tools::AsksForHelp(argc, argv)) return tools::ShowUsage(kUsage);
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (const std::string complaint = Complaint(words); !complaint.empty()) {
    return tools::RefuseCommandLine("tallyvane-setup", complaint);
  }
  // Runs the same removal as `msiexec /x`, under the default product code.
  if (words[0] == "uninstall") return RemoveProduct(DefaultInstallOptions().product_code, std::cout, std::cerr);
  InstallOptions options = DefaultInstallOptions();
  // Complaint allows three words only as install --prefix DIR.
  if (words.size() == 3) options.install_dir = words[2];
  return Install(options, std::cout, std::cerr);
}
