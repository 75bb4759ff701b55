#include "addin/hub/connect.h"

#include <string>
#include <utility>

#include "addin/hub/tallyvane_main.h"
#include "platform/outlook/application.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/inspectors.h"

Connect::Connect(ServiceMakers makers) : makers_(std::move(makers)) {}

Connect::~Connect() = default;

void Connect::OnConnection(std::shared_ptr<platform::outlook::Application> application,
                           platform::office::ConnectMode /*connect_mode*/,
                           std::shared_ptr<platform::office::AddInInst> add_in_inst,
                           platform::office::Custom& /*custom*/) {
  HostCall call(calls_);
  // No log exists yet: every failure here ends the connection silently.
  std::string prog_id;
  try {
    if (application == nullptr) return;
    int explorers = application->Explorers()->Count();
    int inspectors = application->Inspectors()->Count();
    if (explorers == 0 && inspectors == 0) return;
    if (add_in_inst != nullptr) prog_id = add_in_inst->ProgId();
  } catch (...) {
    return;
  }
  if (hub_ == nullptr) hub_ = std::make_shared<TallyvaneMain>(makers_, calls_);
  hub_->Initialize(prog_id, application);
}

void Connect::OnDisconnection(platform::office::RemoveMode /*remove_mode*/, platform::office::Custom& /*custom*/) {
  HostCall call(calls_);
  if (hub_ == nullptr) return;
  hub_->Terminate();
  calls_.Retire(std::shared_ptr<void>(std::move(hub_)));
}

void Connect::OnAddInsUpdate(platform::office::Custom& /*custom*/) {}

void Connect::OnStartupComplete(platform::office::Custom& /*custom*/) {}

void Connect::OnBeginShutdown(platform::office::Custom& /*custom*/) {}
