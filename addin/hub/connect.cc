#include "addin/hub/connect.h"

#include <string>
#include <utility>

#include "addin-shared/open_windows.h"
#include "addin/hub/tallyvane_main.h"

Connect::Connect(ServiceMakers makers) : makers_(std::move(makers)), calls_(std::make_shared<HostCalls>()) {}

Connect::~Connect() { calls_->Retire(std::shared_ptr<void>(std::move(hub_))); }

void Connect::OnConnection(std::shared_ptr<platform::outlook::Application> application,
                           platform::office::ConnectMode connect_mode,
                           std::shared_ptr<platform::office::AddInInst> add_in_inst,
                           platform::office::Custom& /*custom*/) {
  std::shared_ptr<HostCalls> calls = calls_;
  HostCall call(*calls);
  // No log exists yet: failures here are skipped silently. A session
  // without a window gets no hub; one whose windows cannot be counted may
  // well show some, and gets it.
  if (application == nullptr || KnownToShowNoWindow(*application)) return;
  std::string prog_id;
  try {
    if (add_in_inst != nullptr) prog_id = add_in_inst->ProgId();
  } catch (...) {
  }
  if (hub_ == nullptr) hub_ = std::make_shared<TallyvaneMain>(makers_, *calls);
  std::shared_ptr<TallyvaneMain> hub = hub_;
  hub->Initialize(prog_id, application);
  // Switched on in a running host (its add-in list): the host is logged on.
  if (connect_mode == platform::office::ConnectMode::kAfterStartup) hub->RunAfterLogon();
}

void Connect::OnDisconnection(platform::office::RemoveMode /*remove_mode*/, platform::office::Custom& /*custom*/) {
  std::shared_ptr<HostCalls> calls = calls_;
  HostCall call(*calls);
  // Taken out first: a disconnection pumped while this one asks the user
  // finds no hub left to end.
  std::shared_ptr<TallyvaneMain> hub = std::move(hub_);
  if (hub == nullptr) return;
  hub->Terminate();
  calls->Retire(std::shared_ptr<void>(std::move(hub)));
}

void Connect::OnAddInsUpdate(platform::office::Custom& /*custom*/) {}

void Connect::OnStartupComplete(platform::office::Custom& /*custom*/) {}

void Connect::OnBeginShutdown(platform::office::Custom& /*custom*/) {}
