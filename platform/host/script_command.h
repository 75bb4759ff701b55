// One parsed line of a session script: the command from the catalogue, its
// plain arguments and options, the source line for messages, and whether
// the line is expected to fail.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/command_catalogue.h"

namespace platform::host {

struct ScriptCommand {
  const CommandSpec* spec = nullptr;
  int line = 0;
  bool expect_failure = false;  // the line began with "!"
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> options;  // in the order written, names unique
  std::shared_ptr<const ScriptCommand> deferred;              // the command `later` or `at` holds

  CommandId id() const { return spec->id; }

  // The option's value, or nothing when it was not given.
  std::optional<std::string> Option(std::string_view name) const {
    for (const auto& [n, v] : options) {
      if (n == name) return v;
    }
    return std::nullopt;
  }
};

}  // namespace platform::host
