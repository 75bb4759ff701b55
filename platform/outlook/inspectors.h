// The open item windows, in the order they opened (Item from 1).
// NewInspector is raised synchronously for every new window, before the
// item's Open, with CurrentItem readable.
#pragma once

#include <memory>
#include <vector>

#include "platform/outlook/events.h"
#include "platform/outlook/session_object.h"

namespace platform::outlook {

class Inspector;
class Item;

class Inspectors : public SessionObject {
 public:
  explicit Inspectors(std::weak_ptr<Session> session) : SessionObject(std::move(session), "Inspectors") {}

  int Count();
  std::shared_ptr<Inspector> Item(int index);  // from 1
  std::vector<std::shared_ptr<Inspector>> Enumerate();

  Event<const std::shared_ptr<Inspector>&> OnNewInspector;

  // --- for the object model ---
  void Insert(const std::shared_ptr<Inspector>& inspector) { open_.push_back(inspector); }
  void Remove(const Inspector* inspector);
  std::shared_ptr<Inspector> Front() const;

 private:
  std::vector<std::shared_ptr<Inspector>> open_;
};

}  // namespace platform::outlook
