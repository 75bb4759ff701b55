// Scripting the simulated programs behind the windows: processes, version
// resources and DDE servers, and the fault switches.
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/sim/sim.h"

namespace platform::win::sim {

void AddProcess(const Process& process) {
  // An entry with the same pid is overwritten whole, so pids stay unique in the list and a
  // repeated add replaces every flag.
  Update([&](DesktopState& s) {
    if (Process* existing = s.FindProcess(process.pid)) {
      *existing = process;
    } else {
      s.processes.push_back(process);
    }
    return true;
  });
}

void RemoveProcess(DWORD pid) {
  Update([&](DesktopState& s) {
    // True only when a process was actually removed; an unknown pid leaves the state as it was.
    return std::erase_if(s.processes, [&](const Process& p) { return p.pid == pid; }) > 0;
  });
}

void SetVersionResource(const std::string& path, const VersionResource& resource) {
  Update([&](DesktopState& s) {
    // Lower-cased, so "C:\App.exe" and "c:\app.exe" name the same resource, matching how lookups
    // compare paths.
    s.versions[LowerAscii(path)] = resource;
    return true;
  });
}

void RemoveVersionResource(const std::string& path) {
  Update([&](DesktopState& s) { return s.versions.erase(LowerAscii(path)) > 0; });
}

void AddDdeServer(const DdeServer& server) {
  // Service, topic and item compare ignoring ASCII case; a matching server is replaced, keeping
  // one entry per triple, and the new one goes to the end.
  auto same = [&](const DdeServer& d) {
    return LowerAscii(d.service) == LowerAscii(server.service) &&
           LowerAscii(d.topic) == LowerAscii(server.topic) &&
           LowerAscii(d.item) == LowerAscii(server.item);
  };
  Update([&](DesktopState& s) {
    std::erase_if(s.dde_servers, same);
    s.dde_servers.push_back(server);
    return true;
  });
}

void RemoveDdeServer(const std::string& service, const std::string& topic) {
  Update([&](DesktopState& s) {
    // Every item under this service and topic goes, whatever its item name.
    return std::erase_if(s.dde_servers, [&](const DdeServer& d) {
             return LowerAscii(d.service) == LowerAscii(service) &&
                    LowerAscii(d.topic) == LowerAscii(topic);
           }) > 0;
  });
}

void SetHookInstallFails(bool fails) {
  Update([&](DesktopState& s) {
    s.hook_install_fails = fails;
    return true;
  });
}

void SetDdeInitializeFails(bool fails) {
  Update([&](DesktopState& s) {
    s.dde_initialize_fails = fails;
    return true;
  });
}

}  // namespace platform::win::sim
