#include "uninstaller/uninstaller.h"

#include <string>


namespace {
// The installation package's product code, fixed when the program is built.
constexpr const char* kProductCode = TV_PRODUCT_CODE;
}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::string parameters = std::string(" /x ") + kProductCode;
  // Whether the installer could be started is not examined: there is nobody
  // to tell, and the removal itself runs in the installer's own process.
  ShellExecuteA(nullptr, "open", "msiexec", parameters.c_str(), "C:\\", SW_SHOWNORMAL);
  return 0;
}
