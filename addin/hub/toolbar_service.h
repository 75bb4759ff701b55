// The command-bar utilities of item windows, as the hub calls them.
// Failures are logged and skipped by the class. Outlook's thread only.
#pragma once

#include <memory>
#include <string>

class LogSink;
class WindowsHub;
namespace platform::office {
class CommandBar;
}  // namespace platform::office
namespace platform::outlook {
class Inspector;
}  // namespace platform::outlook

class ToolbarUtils {
 public:
  virtual ~ToolbarUtils() = default;

  virtual void Initialize(LogSink* applog, WindowsHub* main) = 0;
  // Lets go of the log and the hub.
  virtual void Terminate() = 0;
  // Deletes the window's command bars named `toolbar`, if any.
  virtual void RemoveMyToolbar(const std::shared_ptr<platform::outlook::Inspector>& Inspector,
                               const std::string& toolbar) = 0;
  // Shows the window's "Standard" bar when it is hidden.
  virtual void EnableStandardToolBar(const std::shared_ptr<platform::outlook::Inspector>& Inspector) = 0;
  // Hides "Standard", deletes the bars named `toolbar` and adds the
  // product's bar at the top; null when it could not be added.
  virtual std::shared_ptr<platform::office::CommandBar> ReplaceStandardToolbar(
      const std::shared_ptr<platform::outlook::Inspector>& Inspector, const std::string& toolbar) = 0;
  // The window's "Standard" bar; null when it cannot be had.
  virtual std::shared_ptr<platform::office::CommandBar> GetStandardToolBar(
      const std::shared_ptr<platform::outlook::Inspector>& Inspector) = 0;
};
