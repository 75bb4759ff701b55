// The dialogs made for one use (a problem report, a set-project dialog).
// Each lives until it unloads, whatever window closes meanwhile (the
// explorer that opened it, among others), so that what the user typed is
// not lost; the hub's shut-down unloads those still open. Outlook's thread
// only.
#pragma once

#include <memory>
#include <vector>

#include "platform/office/event_source.h"

class HostCalls;
namespace platform::ui { class Form; }

class OpenDialogs {
 public:
  // REQUIRES: `calls` outlives this object.
  explicit OpenDialogs(HostCalls& calls) : calls_(calls) {}
  ~OpenDialogs();
  OpenDialogs(const OpenDialogs&) = delete;
  OpenDialogs& operator=(const OpenDialogs&) = delete;

  // Keeps `dialog` until `form`, the same object as a form, unloads; a
  // dialog that is no form (`form` null) is kept until UnloadAll.
  void Keep(std::shared_ptr<void> dialog, platform::ui::Form* form);
  // Unloads every dialog still open, asking nothing, and lets go of all.
  void UnloadAll();

 private:
  struct Open {
    std::shared_ptr<void> dialog;
    platform::ui::Form* form;
    platform::office::Subscription unloaded;
  };
  void Forget(const platform::ui::Form* form);

  HostCalls& calls_;
  std::vector<Open> open_;
  // Dialogs that unloaded themselves: retired at the next Keep or UnloadAll,
  // so never freed inside their own unload.
  std::vector<std::shared_ptr<void>> closed_;
};
