// Keeps what an add-in frees alive until the host's outermost call into the
// add-in returns. A handler may end the object that is running it (the last
// explorer's Close ends the hub, a dialog button closes its dialog): freeing
// such an object at once would pull code and data from under the frames
// still on the stack. So every host entry opens a `HostCall`, and freeing
// goes through `Retire`, which frees when no call is open, else when the
// outermost call ends.
//
// The host may free the connection that owns the HostCalls in the middle
// of a call (a shut-down at a progress dialog's pump): held by a shared
// pointer, the HostCalls then stays until the outermost call ends, and
// what was retired into it goes at that moment, as always.
//
//   auto calls = std::make_shared<HostCalls>();   // owned by the connection
//   void OnClose() {
//     HostCall call(calls);
//     calls.Retire(std::move(mWrapper));   // freed after OnClose returns
//   }
//
// Outlook's thread only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

class HostCalls : public std::enable_shared_from_this<HostCalls> {
 public:
  HostCalls() = default;
  HostCalls(const HostCalls&) = delete;
  HostCalls& operator=(const HostCalls&) = delete;
  ~HostCalls() { FreeRetired(); }

  // Takes over `object`; frees it now when no host call is open.
  template <typename T>
  void Retire(std::unique_ptr<T> object) {
    Retire(std::shared_ptr<void>(std::move(object)));
  }
  void Retire(std::shared_ptr<void> object) {
    if (object == nullptr) return;
    retired_.push_back(std::move(object));
    if (depth_ == 0) FreeRetired();
  }

  bool InCall() const { return depth_ > 0; }

 private:
  friend class HostCall;

  // A destructor may retire more objects; they go in the same pass.
  void FreeRetired() {
    while (!retired_.empty()) {
      std::vector<std::shared_ptr<void>> batch;
      batch.swap(retired_);
      batch.clear();
    }
  }

  int depth_ = 0;
  std::vector<std::shared_ptr<void>> retired_;
};

// One host entry into the add-in: opened first thing in every event handler,
// button click and dialog callback.
class HostCall {
 public:
  explicit HostCall(HostCalls& calls) : keep_(calls.weak_from_this().lock()), calls_(calls) { ++calls_.depth_; }
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;
  ~HostCall() {
    if (--calls_.depth_ == 0) calls_.FreeRetired();
  }

 private:
  // Keeps a shared HostCalls alive to the end of the call, whoever else
  // lets go of it meanwhile; null for one that is not shared.
  std::shared_ptr<HostCalls> keep_;
  HostCalls& calls_;
};
