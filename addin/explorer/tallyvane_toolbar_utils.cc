/*
 * Hides and restores a window's "Standard" command bar and replaces the add-in's own bar, taking
 * both bar names from the hub's strings, so Initialize must run before any bar operation and
 * Terminate drops the hub and log again. ReplaceStandardToolbar hides "Standard", clears every bar
 * with the given name through DeleteBarsNamed and adds a visible bar at the top; RemoveMyToolbar
 * uses the same deletion on its own. Each operation runs its steps inside a GuardedSteps, so a
 * failed step is logged and the steps after it still run.
 */
#include "addin/explorer/tallyvane_toolbar_utils.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/explorer/revision.h"
#include "addin/hub/windows_service.h"
#include "addin/core/tallyvane_strings.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bars.h"
#include "platform/outlook/inspector.h"

using platform::office::CommandBar;
using platform::office::CommandBars;
using platform::outlook::Inspector;

void TallyvaneToolbarUtils::Initialize(LogSink* applog, WindowsHub* main) {
  GuardedSteps steps(applog, "TLToolbarUt", "Initialize error ", " & ", mStepLabel);
  steps.Run([&] {
    mTraceInfo = "TLToolbarUt";
    mLog = applog;
    steps.Trace(std::string("Init toolbar utils ") + kExplorerRevision);
    mStepLabel = "init";
    mMain = main;
  });
}

// After this the operations build their GuardedSteps with a null log; the trace here is skipped
// when Initialize never set one.
void TallyvaneToolbarUtils::Terminate() {
  GuardedSteps steps(mLog, mTraceInfo, "Term error ");
  steps.Run([&] {
    if (mLog != nullptr) steps.Trace("term inspector");
    mMain = nullptr;
    mLog = nullptr;
  });
}

std::string TallyvaneToolbarUtils::StandardName() const {
  // Reads through the hub, so it only answers between Initialize and Terminate, which clears
  // mMain.
  return Required(Required(mMain).Strings()).mOutlookStandardToolbarName;
}

std::string TallyvaneToolbarUtils::ProductBarName() const {
  return Required(Required(mMain).Strings()).mLogName;
}

bool TallyvaneToolbarUtils::DeleteBarsNamed(CommandBars& bars, const std::string& name, GuardedSteps& steps) {
  // Walks from the last index down, so a deletion only shifts bars already visited: with five bars
  // and bar 4 named, deleting 4 leaves bars 1 to 3 at their indexes.
  for (int index = bars.Count(); index >= 1; --index) {
    std::shared_ptr<CommandBar> bar;
    bool named = false;
    if (!steps.Attempt([&] {
          bar = bars.Item(index);
          named = bar->Name() == name;
        }) ||
        !named) {
      continue;
    }
    steps.SetLabel("make delete call");
    steps.Trace("delete it");
    // Stops at the first failed deletion; bars at lower indexes are left as they are.
    if (!steps.Run([&] { bar->Delete(); })) return false;
  }
  return true;
}

void TallyvaneToolbarUtils::RemoveMyToolbar(const std::shared_ptr<Inspector>& Inspector, const std::string& toolbar) {
  GuardedSteps steps(mLog, mTraceInfo, "remove toolbars error ", " ", mStepLabel);
  steps.Trace("remove my toolbar: " + toolbar);
  steps.Run("remove command bar", [&] { DeleteBarsNamed(*Required(Inspector.get()).CommandBars(), toolbar, steps); });
}

std::shared_ptr<CommandBar> TallyvaneToolbarUtils::ReplaceStandardToolbar(const std::shared_ptr<Inspector>& Inspector,
                                                                         const std::string& toolbar) {
  GuardedSteps steps(mLog, mTraceInfo, "replace toolbars error ");
  steps.Trace("replace toolbar");
  mStepLabel = "set up command bars";
  std::shared_ptr<CommandBars> bars;
  if (!steps.Run([&] { bars = Required(Inspector.get()).CommandBars(); })) return nullptr;
  std::shared_ptr<CommandBar> standard;
  // A failed read leaves `standard` null; hiding is then skipped and the rest goes on.
  steps.Run([&] { standard = bars->Item(StandardName()); });
  if (standard != nullptr) {
    mStepLabel = "Make standard toolbar invis";
    steps.Trace("invis toolbar - standard");
    steps.Run([&] {
      if (standard->Visible()) standard->SetVisible(false);
    });
  }
  // A window met for the first time has no bar of ours yet: then nothing
  // is deleted, and that is no failure.
  mStepLabel = "delete my toolbar";
  steps.Run([&] { DeleteBarsNamed(*bars, toolbar, steps); });
  mStepLabel = "add my toolbar";
  std::shared_ptr<CommandBar> bar;
  // The added bar is named by ProductBarName, whatever `toolbar` holds; position 1 docks it at the
  // top, and a failure here returns null.
  steps.Run([&] {
    bar = bars->Add(ProductBarName());
    bar->SetVisible(true);
    bar->SetPosition(1);
  });
  return bar;
}

std::shared_ptr<CommandBar> TallyvaneToolbarUtils::GetStandardToolBar(const std::shared_ptr<Inspector>& Inspector) {
  GuardedSteps steps(mLog, mTraceInfo, "getstandard error ");
  std::shared_ptr<CommandBar> standard;
  steps.Run([&] { standard = Required(Inspector.get()).CommandBars()->Item(StandardName()); });
  return standard;
}

void TallyvaneToolbarUtils::EnableStandardToolBar(const std::shared_ptr<Inspector>& Inspector) {
  GuardedSteps steps(mLog, mTraceInfo, "enable standard error ");
  steps.Trace("enable standard toolbar");
  steps.Run([&] {
    auto standard = Required(Inspector.get()).CommandBars()->Item(StandardName());
    const bool visible = standard->Visible();
    steps.Trace(std::string("visible? ") + (visible ? "True" : "False"));
    // Only a hidden bar is shown again; a visible one is left untouched.
    if (!visible) standard->SetVisible(true);
  });
}
