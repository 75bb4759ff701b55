#include "platform/host/host_options.h"

#include <stdexcept>

#include "platform/host/script_values.h"

namespace platform::host {
namespace {

void ReadOption(const std::string& name, const std::string& value, HostOptions& options) {
  if (name == "--profile") {
    options.profile = value;
  } else if (name == "--script") {
    options.script = value;
  } else if (name == "--explorers") {
    options.explorers = ReadNumber(value, 0, 100);
  } else if (name == "--inspectors") {
    options.inspectors = ReadNumber(value, 0, 100);
  } else if (name == "--version") {
    options.version = value;
  } else if (name == "--guard") {
    options.guard_refuse_from = ReadGuard(value);
  } else {
    throw std::invalid_argument("unknown option");
  }
}

}  // namespace

HostOptions ReadHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    try {
      if (i + 1 == args.size()) throw std::invalid_argument("needs a value");
      ReadOption(name, args[++i], options);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(name + ": " + e.what());
    }
  }
  return options;
}

std::string HostUsage() {
  return "usage: outlook-host [--profile NAME] [--script FILE] [--explorers N] [--inspectors M]\n"
         "                    [--version TEXT] [--guard off|refuse[:k]]\n"
         "Opens the profile's store (profiles/NAME/store.sqlite under the system root), loads the\n"
         "add-ins registered with LoadBehavior 3, opens the start windows, connects the add-ins and\n"
         "logs on; then plays the session script, or reads the same commands from the terminal\n"
         "(type help). Defaults: --profile Default --explorers 1 --inspectors 0 --guard off.\n";
}

}  // namespace platform::host
