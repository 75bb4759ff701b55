// The add-ins of one session: loaded from their registrations and told the
// connection events, each event to every add-in in load order.
//
// An add-in whose event throws is treated as the program treats a failing
// add-in: it gets no further events and is unloaded; the failure is handed
// to `failed` so that the session can report it. An unloaded add-in's
// objects are kept until the set is destroyed, since its code may still be
// running further up the stack (an event that pumped the queue).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/office/add_in_loader.h"

namespace platform::outlook {
class Application;
}

namespace platform::host {

class AddInSet {
 public:
  using FailureSink = std::function<void(const std::string& message)>;
  // `failed` hears an add-in that failed in an event; `refused` one that
  // could not be loaded at the start.
  AddInSet(FailureSink failed, FailureSink refused) : failed_(std::move(failed)), refused_(std::move(refused)) {}
  ~AddInSet();

  // Loads every add-in registered with LoadBehavior 3, in the registry's
  // order; one that cannot be loaded is handed to `refused`, naming it and
  // the reason, and left out.
  void LoadRegistered();

  void Connect(const std::shared_ptr<platform::outlook::Application>& app);
  void AddInsUpdate();
  void StartupComplete();
  void BeginShutdown();
  // The user switches a registered add-in on during the session: it is
  // loaded, told OnConnection (after start-up), then every add-in hears
  // OnAddInsUpdate. Throws when it is loaded already or cannot be loaded.
  void ConnectLate(const std::string& prog_id, const std::shared_ptr<platform::outlook::Application>& app);
  // OnDisconnection (host shut-down) to every add-in, then unloads them.
  void DisconnectAll();
  // The user switches one add-in off: OnDisconnection (user closed), then
  // it is unloaded. Throws std::invalid_argument when it is not loaded.
  void Disconnect(const std::string& prog_id);

  std::vector<std::string> ProgIds() const;

 private:
  using Event = std::function<void(platform::office::LoadedAddIn&, platform::office::Custom&)>;
  // Tells every add-in loaded when it starts `event`; unloads those that
  // throw.
  void Tell(const char* name, const Event& event);
  void Unload(const platform::office::LoadedAddIn* add_in);

  FailureSink failed_;
  FailureSink refused_;
  std::vector<std::unique_ptr<platform::office::LoadedAddIn>> loaded_;
  std::vector<std::unique_ptr<platform::office::LoadedAddIn>> retired_;
};

}  // namespace platform::host
