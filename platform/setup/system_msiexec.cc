#include "platform/setup/system_msiexec.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/win/system_root.h"

namespace platform::setup {

bool ProvideSystemMsiexec(std::ostream& err) {
  namespace fs = std::filesystem;
  const fs::path folder = platform::win::SystemProgramsFolder();
  const fs::path target = folder / "msiexec";
  const fs::path fresh = folder / ("msiexec.new-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec) fs::copy_file(TV_MSIEXEC_PATH, fresh, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(fresh, target, ec);
  if (ec) {
    fs::remove(fresh, ec);
    err << "tallyvane-setup: cannot put msiexec into " << folder.string() << ": " << ec.message() << "\n";
    return false;
  }
  return true;
}

}  // namespace platform::setup
