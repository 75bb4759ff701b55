// Loading an add-in library and making its connection object, as the mail
// program does for each add-in it finds registered with load behaviour 3.
//
// Libraries are opened with their symbols kept local and are never
// unmapped, even after the connection object is gone: code of an add-in
// may still sit in event sinks and queued events that the host releases
// later. An add-in library must take the platform layer (event queue,
// object model, registry) from the host that loads it rather than link a
// second copy of it, so the host exports those symbols.
#pragma once

#include <memory>
#include <string>

#include "platform/office/add_in_connection.h"
#include "platform/office/add_in_registration.h"

namespace platform::office {

class LoadedAddIn {
 public:
  LoadedAddIn(AddInRegistration registration, void* library, std::shared_ptr<AddInConnection> connection);
  ~LoadedAddIn();
  LoadedAddIn(const LoadedAddIn&) = delete;
  LoadedAddIn& operator=(const LoadedAddIn&) = delete;

  const AddInRegistration& Registration() const { return registration_; }
  // What the host hands OnConnection as the add-in instance.
  const std::shared_ptr<AddInInst>& Instance() const { return instance_; }
  AddInConnection& Connection() const { return *connection_; }

 private:
  AddInRegistration registration_;
  std::shared_ptr<AddInInst> instance_;
  void* library_;
  std::shared_ptr<AddInConnection> connection_;
};

// Opens `registration.library` and asks its factory for the connection
// object of `registration.prog_id`. Raises AutomationError, naming the
// library and the reason, for a relative path, a library that does not
// open, one without the factory, or a factory that makes nothing. A library
// that is not the user's own (or root's), that others can write, or that
// lies in such a folder is not opened (platform/win/trusted_path.h); the
// same holds for registering one.
std::unique_ptr<LoadedAddIn> LoadAddIn(const AddInRegistration& registration);

// The registered add-in with that ProgID; raises when it is not registered.
std::unique_ptr<LoadedAddIn> LoadRegisteredAddIn(const std::string& prog_id);

// What registering a COM server does: opens the library and calls its
// DllRegisterServer (or DllUnregisterServer). ERROR_SUCCESS, or a reason
// in *why.
LSTATUS RegisterLibrary(const std::string& library, std::string* why = nullptr);
LSTATUS UnregisterLibrary(const std::string& library, std::string* why = nullptr);

}  // namespace platform::office
