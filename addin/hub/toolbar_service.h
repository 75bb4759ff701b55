// The command-bar utilities of item windows, as the hub calls them.
// Failures are logged and skipped by the class. Outlook's thread only.
#pragma once

#include <memory>
#include <string>

class LogSink;
class WindowsHub;
namespace platform::outlook {
class Inspector;
}  // namespace platform::outlook

class ToolbarUtils {
 public:
  virtual ~ToolbarUtils() = default;

  virtual void Initialize(LogSink* applog, WindowsHub* main) = 0;
  // Deletes the window's first command bar named `toolbar`, if any.
  virtual void RemoveMyToolbar(const std::shared_ptr<platform::outlook::Inspector>& Inspector,
                               const std::string& toolbar) = 0;
  // Shows the window's "Standard" bar when it is hidden.
  virtual void EnableStandardToolBar(const std::shared_ptr<platform::outlook::Inspector>& Inspector) = 0;
};
