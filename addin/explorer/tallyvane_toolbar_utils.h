// The command-bar utilities of item windows: hiding and restoring
// Outlook's "Standard" bar and adding and deleting the add-in's own bar,
// "Tallyvane". One instance, made by the hub at start and shared by every
// item-window handler.
//
// Every operation guards its steps and logs a failure under "TLToolbarUt"
// (only while it holds the log); nothing reaches the caller. Outlook's
// thread only.
#pragma once

#include <memory>
#include <string>

#include "addin-shared/log_sink.h"
#include "addin/hub/toolbar_service.h"

namespace platform::office { class CommandBars; }

class GuardedSteps;

class TallyvaneToolbarUtils : public ToolbarUtils {
 public:
  void Initialize(LogSink* applog, WindowsHub* main) override;
  void Terminate() override;
  // Deletes every bar of the window named `toolbar`, so that a bar left by
  // an older build or a crash goes too.
  void RemoveMyToolbar(const std::shared_ptr<platform::outlook::Inspector>& Inspector,
                       const std::string& toolbar) override;
  // Hides "Standard", deletes every bar named `toolbar` and adds a new
  // stored bar named after the product at the top; null when it could not
  // be added.
  std::shared_ptr<platform::office::CommandBar> ReplaceStandardToolbar(
      const std::shared_ptr<platform::outlook::Inspector>& Inspector, const std::string& toolbar) override;
  // The window's "Standard" bar; null when it cannot be had.
  std::shared_ptr<platform::office::CommandBar> GetStandardToolBar(
      const std::shared_ptr<platform::outlook::Inspector>& Inspector) override;
  void EnableStandardToolBar(const std::shared_ptr<platform::outlook::Inspector>& Inspector) override;

  std::string mTraceInfo;

 private:
  // Deletes the bars named `name`, last first; a bar whose name cannot be
  // read is passed over, a failed deletion ends the walk. False then.
  bool DeleteBarsNamed(platform::office::CommandBars& bars, const std::string& name, GuardedSteps& steps);
  std::string StandardName() const;
  std::string ProductBarName() const;

  LogSink* mLog = nullptr;
  WindowsHub* mMain = nullptr;
  std::string mStepLabel;
};
