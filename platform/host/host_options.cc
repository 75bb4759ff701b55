/*
 * Parses outlook-host's command line into HostOptions, and supplies the usage text and the script
 * reader. Arguments are read left to right, so a repeated option keeps its last value. Flags
 * without values are matched first. Any other word must start with a dash and name an entry of the
 * value table, whose setter receives the next argument.
 */
#include "platform/host/host_options.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/host/script_values.h"
#include "platform/win/readable_file.h"

namespace platform::host {
namespace {

using Setter = void (*)(const std::string& value, HostOptions& options);

// The options that take a value, each with what it sets.
const std::map<std::string, Setter>& ValueOptions() {
  // --explorers and --inspectors are bounded to 0..100 by ReadNumber, and --guard is read by
  // ReadGuard. A setter's invalid_argument is rethrown with the option name in front, for example
  // "--explorers: ...".
  static const std::map<std::string, Setter> table = {
      {"--profile", [](const std::string& v, HostOptions& o) { o.profile = v; }},
      {"--script", [](const std::string& v, HostOptions& o) { o.script = v; }},
      {"--explorers", [](const std::string& v, HostOptions& o) { o.explorers = ReadNumber(v, 0, 100); }},
      {"--inspectors", [](const std::string& v, HostOptions& o) { o.inspectors = ReadNumber(v, 0, 100); }},
      {"--host-version", [](const std::string& v, HostOptions& o) { o.host_version = v; }},
      {"--guard", [](const std::string& v, HostOptions& o) { o.guard_refuse_from = ReadGuard(v); }},
  };
  return table;
}

}  // namespace

HostOptions ReadHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // --help, --version and --calls are only recorded here; acting on them is left to the caller.
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--version") {
      options.print_version = true;
    } else if (name == "--calls") {
      options.list_calls = true;
    } else if (name.empty() || name[0] != '-') {
      // Commands go into a script or standard input, never the command line.
      throw std::invalid_argument(name + ": not an option; commands go in --script FILE or on standard input");
    } else if (auto option = ValueOptions().find(name); option == ValueOptions().end()) {
      throw std::invalid_argument(name + ": unknown option");
    } else if (i + 1 == args.size()) {
      throw std::invalid_argument(name + ": needs a value");
    } else {
      try {
        // ++i consumes the value so it is not read as the next option. A value that starts with a
        // dash is taken as it is, so "--script -x" names the file "-x".
        option->second(args[++i], options);
      } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(name + ": " + e.what());
      }
    }
  }
  return options;
}

std::string HostUsage() {
  return "usage: outlook-host [--profile NAME] [--script FILE] [--explorers N] [--inspectors M]\n"
         "                    [--host-version TEXT] [--guard off|refuse[:k]] [--calls]\n"
         "       outlook-host --help | --version\n"
         "Opens the profile's store (profiles/NAME/store.sqlite under the system root), loads the\n"
         "add-ins registered with LoadBehavior 3, opens the start windows, connects the add-ins and\n"
         "logs on; then plays the session script, or reads the same commands from standard input\n"
         "(type help). --host-version sets the version the add-ins read (Application.Version).\n"
         "--calls lists, once the add-ins are unloaded, every member called and how many times\n"
         "(\"call <kind> <member> <n>\", counted as fail counts them).\n"
         "Defaults: --profile Default --explorers 1 --inspectors 0 --guard off.\n";
}

std::string ReadScriptFile(const std::string& path) {
  std::string text;
  std::string why;
  if (!platform::win::ReadWholeFile(path, {}, &text, &why)) {
    // The reason from ReadWholeFile is appended to the message as it is.
    throw std::invalid_argument("cannot read the script " + why);
  }
  return text;
}

}  // namespace platform::host
