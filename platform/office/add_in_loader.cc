/*
 * Opens add-in libraries and either builds a LoadedAddIn from the exported factory or calls the
 * registration exports. A library is opened only from an absolute path that passes the
 * trusted-path check. Loading errors surface as AutomationError; registration calls return a
 * status and an optional reason instead.
 */
#include "platform/office/add_in_loader.h"

#include <dlfcn.h>

#include "platform/office/automation_error.h"
#include "platform/win/trusted_path.h"

namespace platform::office {
namespace {

// The library named by `path`, opened for good (see the header).
void* OpenLibrary(const std::string& path, std::string* why) {
  if (path.empty() || path.front() != '/') {
    *why = "the library path must be absolute: \"" + path + "\"";
    return nullptr;
  }
  // Its code runs as the user: a library that someone else could have
  // written, or put in the user's way, is not run.
  if (!platform::win::IsTrustedPath(path, why)) return nullptr;
  // RTLD_NODELETE keeps the code mapped after dlclose, so objects or callbacks that the library
  // left behind still have code behind them.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!library) *why = dlerror();
  return library;
}

[[noreturn]] void Refuse(const AddInRegistration& r, const std::string& why) {
  throw AutomationError(kErrAutomation, "Cannot load the add-in " + r.prog_id + ": " + why);
}

LSTATUS CallRegistration(const std::string& path, const char* symbol, std::string* why) {
  std::string reason;
  LSTATUS status = ERROR_SUCCESS;
  if (void* library = OpenLibrary(path, &reason)) {
    // A reason set here replaces the one from OpenLibrary; when the library opens and the call
    // returns 0, the reason stays empty.
    auto call = reinterpret_cast<long (*)()>(dlsym(library, symbol));
    if (!call) {
      reason = std::string(path) + " has no " + symbol;
      status = ERROR_INVALID_DATA;
    } else if (long result = call(); result != 0) {
      reason = std::string(symbol) + " failed with " + std::to_string(result);
      status = static_cast<LSTATUS>(result);
    }
    dlclose(library);
  } else {
    // The reason set by OpenLibrary explains this status.
    status = ERROR_FILE_NOT_FOUND;
  }
  if (why) *why = reason;
  return status;
}

}  // namespace

LoadedAddIn::LoadedAddIn(AddInRegistration registration, void* library, std::shared_ptr<AddInConnection> connection)
    : registration_(std::move(registration)),
      instance_(std::make_shared<AddInInst>(registration_.prog_id, registration_.description)),
      library_(library),
      connection_(std::move(connection)) {}

LoadedAddIn::~LoadedAddIn() {
  // The connection must be destroyed while the library is still open, because its destructor is
  // code from the library.
  connection_.reset();  // the add-in's own objects first, while its code is there
  dlclose(library_);
}

std::unique_ptr<LoadedAddIn> LoadAddIn(const AddInRegistration& registration) {
  std::string why;
  void* library = OpenLibrary(registration.library, &why);
  // Refuse never returns, so the following lines run only with an opened library.
  if (!library) Refuse(registration, why);
  auto factory = reinterpret_cast<AddInFactory>(dlsym(library, kAddInFactorySymbol));
  if (!factory) {
    dlclose(library);
    Refuse(registration, registration.library + " has no " + kAddInFactorySymbol);
  }
  // The shared_ptr takes ownership of the factory's object and deletes it through the virtual
  // destructor.
  std::shared_ptr<AddInConnection> connection(factory(registration.prog_id.c_str()));
  if (!connection) {
    dlclose(library);
    Refuse(registration, registration.library + " makes no add-in of that ProgID");
  }
  return std::make_unique<LoadedAddIn>(registration, library, std::move(connection));
}

std::unique_ptr<LoadedAddIn> LoadRegisteredAddIn(const std::string& prog_id) {
  // The first registration whose ProgID matches is loaded.
  for (const auto& r : RegisteredAddIns()) {
    if (r.prog_id == prog_id) return LoadAddIn(r);
  }
  throw AutomationError(kErrAutomation, "The add-in " + prog_id + " is not registered");
}

LSTATUS RegisterLibrary(const std::string& library, std::string* why) {
  return CallRegistration(library, kRegisterServerSymbol, why);
}

LSTATUS UnregisterLibrary(const std::string& library, std::string* why) {
  return CallRegistration(library, kUnregisterServerSymbol, why);
}

}  // namespace platform::office
