// tallyvane-setup install [--prefix DIR] | uninstall
#include <iostream>
#include <string>

#include "platform/setup/installer.h"
#include "platform/setup/msiexec.h"
#include "platform/setup/results.h"
#include "platform/win/tools/tool_usage.h"

namespace {

constexpr char kUsage[] =
    "usage: tallyvane-setup install [--prefix DIR]\n"
    "       tallyvane-setup uninstall\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace platform::setup;
  namespace tools = platform::win::tools;
  if (tools::AsksForHelp(argc, argv)) return tools::ShowUsage(kUsage, true);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "install" && (argc == 2 || (argc == 4 && std::string(argv[2]) == "--prefix"))) {
    InstallOptions options = DefaultInstallOptions();
    if (argc == 4) options.install_dir = argv[3];
    return Install(options, std::cout, std::cerr);
  }
  if (command == "uninstall" && argc == 2) return RemoveProduct(DefaultInstallOptions().product_code, std::cout, std::cerr);
  return tools::ShowUsage(kUsage, false);
}
