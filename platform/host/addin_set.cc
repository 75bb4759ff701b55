/*
 * Holds the session's add-ins in two lists. loaded_ receives events, and retired_ keeps unloaded
 * add-ins alive until the set is destroyed. Every broadcast event goes through Tell, which walks a
 * snapshot, skips add-ins unloaded in the meantime, reports any add-in whose handler throws and
 * then unloads it. ConnectLate and Disconnect handle a single add-in mid-session. DisconnectAll
 * moves every loaded add-in to retired_.
 */
#include "platform/host/addin_set.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/host/failure_text.h"

namespace platform::host {

using platform::office::Custom;
using platform::office::LoadedAddIn;

AddInSet::~AddInSet() {
  // Newest first, as they were layered on the program.
  while (!loaded_.empty()) loaded_.pop_back();
  while (!retired_.empty()) retired_.pop_back();
}

void AddInSet::LoadRegistered() {
  for (const auto& registration : platform::office::RegisteredAddIns()) {
    // Only registrations that load at start-up are taken. The others are skipped without a report.
    if (registration.load_behavior != platform::office::kLoadAtStartup) continue;
    try {
      loaded_.push_back(platform::office::LoadAddIn(registration));
    } catch (const std::exception& e) {
      // A load failure is reported, and loading goes on with the next registration.
      refused_("the add-in " + registration.prog_id + " was not loaded: " + FailureText(e));
    }
  }
}

void AddInSet::Connect(const std::shared_ptr<platform::outlook::Application>& app) {
  Tell("OnConnection", [&](LoadedAddIn& a, Custom& custom) {
    a.Connection().OnConnection(app, platform::office::ConnectMode::kStartup, a.Instance(), custom);
  });
}

void AddInSet::ConnectLate(const std::string& prog_id, const std::shared_ptr<platform::outlook::Application>& app) {
  // Adding a ProgID that is already loaded is refused before any load is tried. Load failures from
  // LoadRegisteredAddIn are not caught here and reach the caller.
  if (std::any_of(loaded_.begin(), loaded_.end(), [&](const auto& a) { return a->Registration().prog_id == prog_id; })) {
    throw std::invalid_argument("the add-in " + prog_id + " is loaded already");
  }
  loaded_.push_back(platform::office::LoadRegisteredAddIn(prog_id));
  // The pointer stays valid after later push_backs, because only the unique_ptr moves and the
  // add-in itself does not.
  LoadedAddIn* add_in = loaded_.back().get();
  Custom custom;
  try {
    add_in->Connection().OnConnection(app, platform::office::ConnectMode::kAfterStartup, add_in->Instance(), custom);
  } catch (const std::exception& e) {
    failed_(prog_id + " OnConnection: " + FailureText(e) + "; the add-in is unloaded");
    // A failed OnConnection unloads the new add-in and skips OnAddInsUpdate. On success every
    // loaded add-in, the new one included, hears OnAddInsUpdate.
    Unload(add_in);
    return;
  }
  AddInsUpdate();
}

void AddInSet::AddInsUpdate() {
  Tell("OnAddInsUpdate", [](LoadedAddIn& a, Custom& custom) { a.Connection().OnAddInsUpdate(custom); });
}

void AddInSet::StartupComplete() {
  Tell("OnStartupComplete", [](LoadedAddIn& a, Custom& custom) { a.Connection().OnStartupComplete(custom); });
}

void AddInSet::BeginShutdown() {
  Tell("OnBeginShutdown", [](LoadedAddIn& a, Custom& custom) { a.Connection().OnBeginShutdown(custom); });
}

void AddInSet::DisconnectAll() {
  Tell("OnDisconnection", [](LoadedAddIn& a, Custom& custom) {
    a.Connection().OnDisconnection(platform::office::RemoveMode::kHostShutdown, custom);
  });
  while (!loaded_.empty()) Unload(loaded_.back().get());
}

void AddInSet::Disconnect(const std::string& prog_id) {
  auto it = std::find_if(loaded_.begin(), loaded_.end(),
                         [&](const auto& a) { return a->Registration().prog_id == prog_id; });
  if (it == loaded_.end()) throw std::invalid_argument("no add-in " + prog_id + " is loaded");
  LoadedAddIn* add_in = it->get();
  Custom custom;
  try {
    add_in->Connection().OnDisconnection(platform::office::RemoveMode::kUserClosed, custom);
  } catch (const std::exception& e) {
    failed_(prog_id + " OnDisconnection: " + FailureText(e));
  }
  Unload(add_in);
}

std::vector<std::string> AddInSet::ProgIds() const {
  std::vector<std::string> ids;
  for (const auto& a : loaded_) ids.push_back(a->Registration().prog_id);
  return ids;
}

void AddInSet::Tell(const char* name, const Event& event) {
  std::vector<LoadedAddIn*> told;
  // The walk covers a copy of raw pointers, because Unload erases from loaded_ and would
  // invalidate an iterator over it. Add-ins loaded during the walk do not hear this event.
  for (const auto& a : loaded_) told.push_back(a.get());
  for (LoadedAddIn* add_in : told) {
    // An earlier add-in's handler may have pumped a command that unloaded
    // this one.
    bool still_loaded = std::any_of(loaded_.begin(), loaded_.end(), [&](const auto& a) { return a.get() == add_in; });
    if (!still_loaded) continue;
    // Each add-in gets a fresh Custom.
    Custom custom;
    try {
      event(*add_in, custom);
    } catch (const std::exception& e) {
      failed_(add_in->Registration().prog_id + " " + name + ": " + FailureText(e) + "; the add-in is unloaded");
      Unload(add_in);
    }
  }
}

void AddInSet::Unload(const LoadedAddIn* add_in) {
  auto it = std::find_if(loaded_.begin(), loaded_.end(), [&](const auto& a) { return a.get() == add_in; });
  // An add-in that is not loaded, for example one already retired, is ignored, so unloading twice
  // does nothing.
  if (it == loaded_.end()) return;
  // The add-in is moved into retired_ before the erase, so it stays alive while its code may still
  // be on the stack.
  retired_.push_back(std::move(*it));
  loaded_.erase(it);
}

}  // namespace platform::host
