/*
 * Implements the root object over one profile. Open builds a Session for the profile, and the
 * Application keeps its own strong reference to it in owned_. The object-model members each pass
 * their own name to Enter and read the version, window lists or namespace from the session it
 * returns. Faults, SetGuard, MailLog, DefineFixtureClass and TrackedItemCount go straight to
 * owned_ without Enter. Item creation picks a folder, by default the store's Drafts folder, and
 * hands it with a message class to NewItem.
 */
#include "platform/outlook/application.h"

#include <strings.h>

#include "platform/outlook/error.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folder_store.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/item.h"
#include "platform/outlook/session.h"

namespace platform::outlook {

std::shared_ptr<Application> Application::Open(const std::string& profile) {
  // A plain new is used because make_shared cannot reach the private constructor.
  return std::shared_ptr<Application>(new Application(Session::Open(profile)));
}

// The base is initialised first, from a copy of session. Only afterwards is session moved into
// owned_, so moving it earlier would hand the base a null pointer.
Application::Application(std::shared_ptr<Session> session)
    : SessionObject(session, "Application"), owned_(std::move(session)) {}

std::string Application::Version() { return Enter("Version")->version(); }

std::shared_ptr<Explorers> Application::Explorers() { return Enter("Explorers")->explorers(); }

std::shared_ptr<Inspectors> Application::Inspectors() { return Enter("Inspectors")->inspectors(); }

// The active explorer is the front of the session's Explorers list.
std::shared_ptr<Explorer> Application::ActiveExplorer() { return Enter("ActiveExplorer")->explorers()->Front(); }

std::shared_ptr<Inspector> Application::ActiveInspector() { return Enter("ActiveInspector")->inspectors()->Front(); }

std::shared_ptr<NameSpace> Application::GetNamespace(const std::string& type) {
  auto session = Enter("GetNamespace");
  // The comparison ignores case, so "mapi" is accepted too; any other name raises with this
  // object's Kind.
  if (strcasecmp(type.c_str(), "MAPI") != 0) Raise(Kind(), "GetNamespace", "unknown namespace \"" + type + "\"");
  return session->name_space();
}

std::shared_ptr<Item> Application::CreateItem(int type) {
  auto session = Enter("CreateItem");
  // Only kOlMailItem (0) is accepted; for example, CreateItem(1) raises "unsupported item type 1".
  if (type != kOlMailItem) Raise(Kind(), "CreateItem", "unsupported item type " + std::to_string(type));
  auto drafts = DefaultFolderId(session->db(), kFolderDrafts);
  if (!drafts) Raise(Kind(), "CreateItem", "the store has no Drafts folder");
  // A plain new mail is given the class "IPM.Note" and no form.
  return NewItem(session, *drafts, "IPM.Note", nullptr);
}

std::shared_ptr<Item> Application::CreateItemFromTemplate(const std::string& path,
                                                          const std::shared_ptr<MAPIFolder>& folder) {
  auto session = Enter("CreateItemFromTemplate");
  auto form = LoadFormTemplate(path);
  // A null folder falls back to Drafts; an empty result from DefaultFolderId means the store has
  // no such folder.
  std::optional<int64_t> folder_id = folder ? std::optional<int64_t>(folder->id()) : DefaultFolderId(session->db(), kFolderDrafts);
  if (!folder_id) Raise(Kind(), "CreateItemFromTemplate", "no folder for the item");
  return NewItem(session, *folder_id, form->message_class, form);
}

void Application::SetVersion(const std::string& version) { Enter("SetVersion")->version() = version; }

// These harness members reach the session through owned_ and skip Enter.
FaultInjector& Application::Faults() { return owned_->faults(); }

void Application::SetGuard(GuardSetting setting) { owned_->guard().Set(setting); }

const std::vector<MailLogEntry>& Application::MailLog() { return owned_->mail_log(); }

void Application::DefineFixtureClass(const std::string& message_class) {
  owned_->DefineFixtureClass(message_class);
}

size_t Application::TrackedItemCount() { return owned_->TrackedItemCount(); }

}  // namespace platform::outlook
