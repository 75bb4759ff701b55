// A small add-in library for the loading tests: registers itself as
// "TestAddIn.Connect" and answers the five connection events by noting
// them in the `custom` array the host passes.
#include <string>

#include "platform/office/add_in_connection.h"
#include "platform/office/add_in_registration.h"

namespace {

using platform::office::AddInConnection;
using platform::office::AddInInst;
using platform::office::ConnectMode;
using platform::office::Custom;
using platform::office::RemoveMode;

// The one ProgID this library creates a connection for and registers.
constexpr const char* kProgId = "TestAddIn.Connect";

// Each event appends exactly one line to `custom`, so a loading test can read which events arrived
// and in what order.
class TestConnection : public AddInConnection {
 public:
  // The line carries the instance's ProgID, the mode as its number and whether an application was
  // passed, as in "OnConnection TestAddIn.Connect mode N with application".
  void OnConnection(std::shared_ptr<platform::outlook::Application> application, ConnectMode mode,
                    std::shared_ptr<AddInInst> add_in_inst, Custom& custom) override {
    custom.push_back("OnConnection " + add_in_inst->ProgId() + " mode " +
                     std::to_string(static_cast<int>(mode)) + (application ? " with" : " without") +
                     " application");
  }
  void OnDisconnection(RemoveMode mode, Custom& custom) override {
    custom.push_back("OnDisconnection mode " + std::to_string(static_cast<int>(mode)));
  }
  void OnAddInsUpdate(Custom& custom) override { custom.push_back("OnAddInsUpdate"); }
  void OnStartupComplete(Custom& custom) override { custom.push_back("OnStartupComplete"); }
  void OnBeginShutdown(Custom& custom) override { custom.push_back("OnBeginShutdown"); }
};

}  // namespace

// Returns a new connection only for the matching ProgID, nullptr otherwise; the library keeps no
// pointer to the object it hands out.
extern "C" AddInConnection* tv_create_addin(const char* prog_id) {
  return std::string(prog_id) == kProgId ? new TestConnection() : nullptr;
}

// The library path is found from the address of this function, so the registration points at the
// file that holds this code, loaded at startup.
extern "C" long DllRegisterServer() {
  return platform::office::RegisterAddIn(
      {kProgId, "Test add-in", "An add-in the tests load", platform::office::kLoadAtStartup,
       platform::office::LibraryContaining(reinterpret_cast<const void*>(&DllRegisterServer))});
}

// Removes the registration by ProgID and returns the result of that call.
extern "C" long DllUnregisterServer() { return platform::office::UnregisterAddIn(kProgId); }
