// The running stand-in for the mail-and-calendar program: one profile's
// store, its windows and the add-ins loaded into it, for one session.
//
// Life: constructed (the store is open; a script may prepare it), Start()
// (start windows, add-ins loaded and connected, logon), commands, Stop()
// (shut-down events in the program's order, add-ins unloaded, store closed).
// Single-threaded: the host's thread only.
#pragma once

#include <ostream>

#include "platform/host/host_options.h"

namespace platform::host {

class HostSession {
 public:
  HostSession(HostOptions options, std::ostream& out);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Where commands print their tables, dialogs and message boxes.
  std::ostream& out() { return out_; }
  const HostOptions& options() const { return options_; }

  bool started() const { return started_; }
  bool stopped() const { return stopped_; }

  // Throws std::logic_error when already started or stopped.
  void Start();
  // Harmless when already stopped; also right without Start().
  void Stop();

 private:
  HostOptions options_;
  std::ostream& out_;
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace platform::host
