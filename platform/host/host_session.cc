#include "platform/host/host_session.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/events/event_queue.h"
#include "platform/host/addin_set.h"
#include "platform/host/failure_text.h"
#include "platform/host/ui_text.h"
#include "platform/host/write_fault_check.h"
#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar_control.h"
#include "platform/office/command_bars.h"
#include "platform/office/inspector_bar_store.h"
#include "platform/office/stored_bar_file.h"
#include "platform/outlook/application.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/item.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/session.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "platform/win/system_root.h"

namespace platform::host {

namespace outlook = platform::outlook;

HostSession::HostSession(HostOptions options, std::ostream& out)
    : options_(std::move(options)),
      out_(out),
      app_(outlook::Application::Open(options_.profile)),
      inspector_bars_(OpenStoredBars()),
      addins_(std::make_unique<AddInSet>([this](const std::string& message) { FailStep(message); },
                                         [this](const std::string& message) {
                                           refused_add_ins_.push_back(message);
                                           ++refused_count_;
                                         })) {
  if (options_.host_version) app_->SetVersion(*options_.host_version);
  if (options_.guard_refuse_from) app_->SetGuard({true, *options_.guard_refuse_from});
  AttachBarsToNewWindows();
  platform::win::SetWriteCheck(WriteCheckOf([this] { return app_ ? &app_->Faults() : nullptr; }));
  // An event that throws is a fault of whoever handled it; the step that
  // pumped it fails, so a script cannot pass over it.
  platform::events::SetErrorSink([this](const std::string& label, const std::string& what) {
    FailStep("event " + (label.empty() ? std::string("(unnamed)") : label) + " failed: " + what);
  });
  platform::ui::SetUnscriptedHandler([this](const platform::ui::MessageBoxRecord& box) {
    if (!terminal_) {
      FailStep("a message box that no answer line prepared: " + MessageBoxLine(box));
      return CautiousAnswer(box.buttons);
    }
    return AskOnTerminal(box);
  });
}

// The item windows' stored bars are the profile's: read at start, written
// through on each change, the template when there is no file yet.
std::shared_ptr<platform::office::InspectorBarStore> HostSession::OpenStoredBars() {
  const std::string path =
      platform::win::SystemRootPath("profiles/" + options_.profile + "/" + kStoredBarsFile);
  std::string problem;
  auto store = platform::office::InspectorBarStore::Create(
      platform::office::LoadStoredBars(path, platform::office::InspectorBarsTemplate(), &problem));
  if (!problem.empty()) out_ << "stored command bars: " << problem << "; the mail program's own bars are used\n";
  store->OnChange([this, path](const std::vector<platform::office::BarSpec>& bars) {
    // The program's own bookkeeping: a sweep of the system's writes leaves
    // it alone.
    platform::win::WriteKindScope not_swept(nullptr);
    if (!platform::office::SaveStoredBars(path, bars)) FailStep("the stored command bars could not be written to " + path);
  });
  return store;
}

HostSession::~HostSession() {
  Stop();
  platform::win::SetWriteCheck(nullptr);
  platform::events::SetErrorSink(nullptr);
  platform::ui::ResetMessageBoxes();
  platform::ui::ClearPumpActions();
}

// The program gives every new window its bars before anyone else hears of
// it: the host subscribes first, so the add-ins' NewExplorer and
// NewInspector handlers find the bars there.
void HostSession::AttachBarsToNewWindows() {
  window_hooks_.push_back(
      app_->Explorers()->OnNewExplorer.Subscribe([this](const std::shared_ptr<outlook::Explorer>& e) {
        auto bars = platform::office::CommandBars::Create(platform::office::ExplorerBarsTemplate());
        RecordBuiltInCommands(*bars);
        e->SetCommandBars(std::move(bars));
      }));
  window_hooks_.push_back(
      app_->Inspectors()->OnNewInspector.Subscribe([this](const std::shared_ptr<outlook::Inspector>& i) {
        auto bars = inspector_bars_->NewInspectorBars();
        RecordBuiltInCommands(*bars);
        i->SetCommandBars(std::move(bars));
      }));
}

void HostSession::RecordBuiltInCommands(platform::office::CommandBars& bars) {
  bar_hooks_.push_back(
      bars.BuiltInCommand.Subscribe([this](const std::shared_ptr<platform::office::CommandBarControl>& control) {
        built_in_executions_.push_back("control " + std::to_string(control->Id()) + " \"" + control->Caption() +
                                       "\"");
      }));
}

platform::ui::Answer HostSession::AskOnTerminal(const platform::ui::MessageBoxRecord& box) {
  static const char* const kChoices[] = {"[O]K", "[Y]es/[N]o", "[Y]es/[N]o/[C]ancel"};
  while (true) {
    out_ << "message box \"" << box.title << "\": " << box.prompt << "\n  "
         << kChoices[static_cast<int>(box.buttons)] << "? " << std::flush;
    std::string line;
    if (!std::getline(*terminal_, line)) return CautiousAnswer(box.buttons);
    try {
      return ReadAnswer(line);
    } catch (const std::invalid_argument& e) {
      out_ << e.what() << '\n';
    }
  }
}

void HostSession::ConnectAddInLate(const std::string& prog_id) {
  app();  // raises once the session has ended
  addins_->ConnectLate(prog_id, app_);
}

outlook::Application& HostSession::app() {
  if (!app_) throw std::logic_error("the session has ended");
  return *app_;
}

outlook::NameSpace& HostSession::ns() { return *app().GetNamespace("MAPI"); }

void HostSession::Start() {
  if (started_ || stopped_) {
    throw std::logic_error(started_ ? "the session has already started" : "the session has ended");
  }
  started_ = true;
  auto inbox = ns().GetDefaultFolder(outlook::kFolderInbox);
  for (int i = 0; i < options_.explorers; ++i) app_->Explorers()->Add(inbox);
  // Item windows at start-up are new mails, as the program opens them
  // when it is started to write one.
  for (int i = 0; i < options_.inspectors; ++i) app_->CreateItem(outlook::kOlMailItem)->Display();
  addins_->LoadRegistered();
  addins_->Connect(app_);
  addins_->AddInsUpdate();
  addins_->StartupComplete();
  app_->OnMapiLogonComplete.Fire();
}

void HostSession::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (started_) {
    addins_->BeginShutdown();
    // A window that an earlier handler closed meanwhile is passed over; one
    // that fails to close, or a list of windows that cannot be read, is
    // reported and the shut-down goes on: the add-ins are still
    // disconnected, and see what is left open.
    Try([&] {
      for (const auto& inspector : app_->Inspectors()->Enumerate()) {
        if (inspector->state() == outlook::WindowState::kOpen) Try([&] { inspector->Close(outlook::kOlDiscard); });
      }
    });
    Try([&] {
      for (const auto& explorer : app_->Explorers()->Enumerate()) {
        if (explorer->state() == outlook::WindowState::kOpen) Try([&] { explorer->Close(); });
      }
    });
    addins_->DisconnectAll();
  }
  // Nothing queued may outlive the objects it would call.
  platform::events::Clear();
  addins_.reset();
  if (options_.list_calls) ListCalls();
  window_hooks_.clear();
  bar_hooks_.clear();
  app_.reset();
}

void HostSession::ListCalls() {
  for (const auto& [call, count] : app().Faults().Calls()) {
    out_ << "call " << call.first << ' ' << call.second << ' ' << count << '\n';
  }
  out_.flush();
}

void HostSession::Try(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    FailStep(FailureText(e));
  }
}

void HostSession::FailStep(const std::string& message) {
  if (!step_failure_) step_failure_ = message;
}

std::optional<std::string> HostSession::TakeStepFailure() { return std::exchange(step_failure_, std::nullopt); }

std::vector<std::string> HostSession::TakeRefusedAddIns() { return std::exchange(refused_add_ins_, {}); }

}  // namespace platform::host
