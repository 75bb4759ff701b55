/*
 * Keeps the open windows in a vector in opening order. Add appends and announces a window, a
 * window's Close takes it out through Remove, and Front chooses among them by activation stamp.
 */
#include "platform/outlook/explorers.h"

#include <algorithm>

#include "platform/outlook/error.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/session.h"

namespace platform::outlook {

int Explorers::Count() {
  Enter("Count");
  return static_cast<int>(open_.size());
}

std::shared_ptr<Explorer> Explorers::Item(int index) {
  Enter("Item");
  CheckIndex(Kind(), index, open_.size());
  return open_[index - 1];
}

std::vector<std::shared_ptr<Explorer>> Explorers::Enumerate() {
  Enter("Enumerate");
  return open_;
}

std::shared_ptr<Explorer> Explorers::Add(const std::shared_ptr<MAPIFolder>& folder) {
  auto session = Enter("Add");
  if (!folder) Raise(Kind(), "Add", "no folder given");
  auto explorer = std::make_shared<Explorer>(session, folder);
  open_.push_back(explorer);
  // The window is already in the list, so sinks see it counted; if a sink closed it, it is not
  // activated.
  OnNewExplorer.Fire(explorer);
  if (explorer->state() == WindowState::kOpen) explorer->Activate();
  return explorer;
}

void Explorers::Remove(const Explorer* explorer) {
  std::erase_if(open_, [&](const std::shared_ptr<Explorer>& e) { return e.get() == explorer; });
}

std::shared_ptr<Explorer> Explorers::Front() const {
  std::shared_ptr<Explorer> front;
  for (const auto& e : open_) {
    // Strictly greater keeps the earlier window on a tie. With none activated the first opened
    // wins, and an empty list gives null.
    if (!front || e->activated() > front->activated()) front = e;
  }
  return front;
}

}  // namespace platform::outlook
