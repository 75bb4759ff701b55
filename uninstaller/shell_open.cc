#include "uninstaller/shell_open.h"

#include <sstream>
#include <string>
#include <vector>

#include "platform/setup/msiexec.h"
#include "platform/win/spawn.h"

void openWithShell(LPCSTR file, LPCSTR parameters, LPCSTR) {
  const std::string program(file);
  std::vector<std::string> argv = {program == "msiexec" ? platform::setup::MsiexecPath() : program};
  std::istringstream words(parameters == nullptr ? "" : parameters);
  for (std::string word; words >> word;) argv.push_back(word);
  platform::win::SpawnDetached(argv);
}
