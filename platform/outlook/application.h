// The root of the object model over one profile. The host opens it, keeps it
// for the session and hands it to the add-ins; the session (store, windows,
// live items) ends when the last reference to it goes.
//
//   auto app = Application::Open("Default");     // profiles/Default/store.sqlite
//   auto ns = app->GetNamespace("MAPI");
//   auto explorer = app->Explorers()->Add(ns->GetDefaultFolder(6));
//   app->OnMapiLogonComplete.Fire();
//   platform::events::Drain();                   // delivers queued events
//
// Tests and the host script use the harness members: Faults() to make any
// member raise, SetGuard for the e-mail security guard, MailLog for what was
// shown and sent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/events.h"
#include "platform/outlook/fault_injection.h"
#include "platform/outlook/mail_log.h"
#include "platform/outlook/security_guard.h"
#include "platform/outlook/session_object.h"

namespace platform::outlook {

class Explorer;
class Explorers;
class Inspector;
class Inspectors;
class Item;
class MAPIFolder;
class NameSpace;

constexpr int kOlMailItem = 0;

class Application : public SessionObject {
 public:
  // Opens the profile (created with its default folders when new). Throws
  // Error for a bad name, an unreadable store or a newer schema.
  static std::shared_ptr<Application> Open(const std::string& profile);

  std::string Version();
  std::shared_ptr<platform::outlook::Explorers> Explorers();
  std::shared_ptr<platform::outlook::Inspectors> Inspectors();
  std::shared_ptr<Explorer> ActiveExplorer();    // null when none is open
  std::shared_ptr<Inspector> ActiveInspector();  // null when none is open
  // Only "MAPI"; the same object each time.
  std::shared_ptr<NameSpace> GetNamespace(const std::string& type);
  // Only kOlMailItem: a new unsent mail.
  std::shared_ptr<Item> CreateItem(int type);
  // An unsaved item of the template's class in `folder`; raises for a missing
  // or invalid template.
  std::shared_ptr<Item> CreateItemFromTemplate(const std::string& path, const std::shared_ptr<MAPIFolder>& folder);

  // Raised by the host once per session, after the add-ins are connected.
  Event<> OnMapiLogonComplete;

  // --- harness ---
  void SetVersion(const std::string& version);
  FaultInjector& Faults();
  void SetGuard(GuardSetting setting);
  const std::vector<MailLogEntry>& MailLog();
  // Items.Add gives this class without a published form.
  void DefineFixtureClass(const std::string& message_class);
  // How many items the session keeps an entry for (those still held, and
  // at most as many again not yet swept).
  size_t TrackedItemCount();

 private:
  explicit Application(std::shared_ptr<Session> session);
  std::shared_ptr<Session> owned_;
};

}  // namespace platform::outlook
