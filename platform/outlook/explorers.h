// The open folder windows, in the order they opened (Item from 1).
// NewExplorer is raised synchronously when one opens.
#pragma once

#include <memory>
#include <vector>

#include "platform/outlook/events.h"
#include "platform/outlook/session_object.h"

namespace platform::outlook {

class Explorer;
class MAPIFolder;

class Explorers : public SessionObject {
 public:
  explicit Explorers(std::weak_ptr<Session> session) : SessionObject(std::move(session), "Explorers") {}

  int Count();
  std::shared_ptr<Explorer> Item(int index);  // from 1
  std::vector<std::shared_ptr<Explorer>> Enumerate();
  // Opens a window on `folder` and raises NewExplorer.
  std::shared_ptr<Explorer> Add(const std::shared_ptr<MAPIFolder>& folder);

  Event<const std::shared_ptr<Explorer>&> OnNewExplorer;

  // --- for the object model ---
  void Remove(const Explorer* explorer);
  // The open window activated last, or null.
  std::shared_ptr<Explorer> Front() const;

 private:
  std::vector<std::shared_ptr<Explorer>> open_;
};

}  // namespace platform::outlook
