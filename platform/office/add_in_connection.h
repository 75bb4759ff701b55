// The connection interface between the mail program and an add-in: the
// five events an add-in's connection object receives, the add-in instance
// it is handed, and the factory an add-in library exports in place of
// COM's class objects.
//
// All five events come on the host's one thread. ConnectMode, RemoveMode
// and `custom` carry what the host chooses; the add-ins do not read them.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::outlook {
class Application;
}  // namespace platform::outlook

namespace platform::office {

enum class ConnectMode { kAfterStartup = 0, kStartup = 1, kExternal = 2, kCommandLine = 3 };
enum class RemoveMode { kHostShutdown = 0, kUserClosed = 1 };

// The add-in as the host knows it; handed to OnConnection.
class AddInInst {
 public:
  AddInInst(std::string prog_id, std::string description)
      : prog_id_(std::move(prog_id)), description_(std::move(description)) {}
  const std::string& ProgId() const { return prog_id_; }
  const std::string& Description() const { return description_; }

 private:
  std::string prog_id_;
  std::string description_;
};

using Custom = std::vector<std::string>;

class AddInConnection {
 public:
  virtual ~AddInConnection() = default;

  // Once per load, after the start windows exist.
  virtual void OnConnection(std::shared_ptr<outlook::Application> application, ConnectMode connect_mode,
                            std::shared_ptr<AddInInst> add_in_inst, Custom& custom) = 0;
  // Teardown; may come after the add-in has already ended itself.
  virtual void OnDisconnection(RemoveMode remove_mode, Custom& custom) = 0;
  virtual void OnAddInsUpdate(Custom& custom) = 0;
  virtual void OnStartupComplete(Custom& custom) = 0;
  virtual void OnBeginShutdown(Custom& custom) = 0;
};

// An add-in library exports, with C linkage,
//   platform::office::AddInConnection* tv_create_addin(const char* prog_id);
// giving a new connection object for that ProgID (ownership passes to the
// caller, which deletes it through the virtual destructor), or null for a
// ProgID it does not serve. It also exports the registration calls
//   long DllRegisterServer();  long DllUnregisterServer();
// returning 0 on success, which write and remove its registration
// (add_in_registration.h).
using AddInFactory = AddInConnection* (*)(const char* prog_id);
inline constexpr const char* kAddInFactorySymbol = "tv_create_addin";
inline constexpr const char* kRegisterServerSymbol = "DllRegisterServer";
inline constexpr const char* kUnregisterServerSymbol = "DllUnregisterServer";

}  // namespace platform::office
