// The host played inside the test program, a part of a session at a time,
// so that a test can change the files around it between two of the
// session's steps; what the host shows goes to `shown`.
#pragma once

#include <ostream>
#include <sstream>
#include <string>

#include "platform/host/host_options.h"
#include "platform/host/host_session.h"
#include "platform/host/interpreter.h"
#include "platform/host/script_parser.h"

class InProcessHost {
 public:
  explicit InProcessHost(std::ostream& shown) : host_(platform::host::HostOptions{}, shown), interpreter_(host_) {}

  // Plays the script lines `lines` in the session.
  void Run(const std::string& lines) {
    std::istringstream in(lines);
    for (const platform::host::ScriptCommand& command : platform::host::ParseScript(in)) interpreter_.Run(command);
  }

 private:
  platform::host::HostSession host_;
  platform::host::Interpreter interpreter_;
};
