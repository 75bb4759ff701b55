#include "addin/hub/open_dialogs.h"

#include <algorithm>
#include <utility>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/host_calls.h"
#include "platform/ui/form.h"

OpenDialogs::~OpenDialogs() { UnloadAll(); }

void OpenDialogs::Keep(std::shared_ptr<void> dialog, platform::ui::Form* form) {
  // Those that closed in an earlier call are off the stack by now: freed
  // when this call ends, so that a session's dialogs do not pile up.
  for (auto& closed : closed_) calls_.Retire(std::move(closed));
  closed_.clear();
  Open entry{std::move(dialog), form, {}};
  if (form != nullptr) entry.unloaded = form->Unloaded.Subscribe([this, form] { Forget(form); });
  open_.push_back(std::move(entry));
}

void OpenDialogs::Forget(const platform::ui::Form* form) {
  auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& open) { return open.form == form; });
  if (it == open_.end()) return;
  closed_.push_back(std::move(it->dialog));
  open_.erase(it);  // ends this very subscription, which its event allows
}

void OpenDialogs::UnloadAll() {
  auto open = std::move(open_);
  open_.clear();
  GuardedSteps quiet(nullptr, "", "");
  for (auto& entry : open) {
    entry.unloaded.Reset();
    if (entry.form != nullptr && entry.form->Loaded()) quiet.Attempt([&] { entry.form->Unload(); });
    closed_.push_back(std::move(entry.dialog));
  }
  for (auto& dialog : closed_) calls_.Retire(std::move(dialog));
  closed_.clear();
}
