// A small add-in for the host's contract tests. It registers itself as
// "HostTest.Connect" and writes what it hears, one line each, to the file
// named by HOST_TEST_ADDIN_LOG: the connection events, the logon, new and
// closing explorers, and new Inbox mail. Each explorer gets two buttons:
//   "Run Operation"  a long operation of five steps behind a progress
//                    dialog whose Update pumps the host's events
//   "Ask"            a Yes/No message box; the answer is logged
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/office/add_in_connection.h"
#include "platform/office/add_in_registration.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_button.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bars.h"
#include "platform/outlook/application.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/item.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"

namespace {

namespace office = platform::office;
namespace outlook = platform::outlook;
namespace ui = platform::ui;

// The ProgId that tv_create_addin answers to and that registration writes, so creation and
// registration agree.
constexpr const char* kProgId = "HostTest.Connect";

// Opens the log in append mode for each line and closes it at once, so earlier lines are kept and
// each line is on disk before the next event. When the variable is unset, nothing is written.
void Log(const std::string& line) {
  if (const char* path = std::getenv("HOST_TEST_ADDIN_LOG")) std::ofstream(path, std::ios::app) << line << '\n';
}

class ProgressForm : public ui::Form {
 public:
  ProgressForm() : Form("ProgressBarForm") {
    SetCaption("Host test");
    cancel_click_ = LoadCancel->Click.Subscribe([this] { cancelled_ = true; });
  }
  // Update sets the bar and then calls DoEvents, which lets queued events run. That is where a
  // click on LoadCancel can be handled mid-operation.
  void Update(int value) {
    Bar->SetValue(value);
    DoEvents();
  }
  bool cancelled() const { return cancelled_; }

  // Member initialisers run before the constructor body, so Bar and LoadCancel already exist when
  // the constructor subscribes to LoadCancel's Click.
  std::shared_ptr<ui::ProgressBar> Bar = Add<ui::ProgressBar>("Bar");
  std::shared_ptr<ui::CommandButton> LoadCancel = Add<ui::CommandButton>("LoadCancel");

 private:
  office::Subscription cancel_click_;
  bool cancelled_ = false;
};

// Logs each of five steps before updating the bar, so a cancel handled during step N's Update logs
// "work N" and then "cancelled at N". Unload runs on both the normal and the cancelled path.
void RunOperation() {
  ProgressForm progress;
  progress.Show();
  for (int step = 1; step <= 5; ++step) {
    Log("work " + std::to_string(step));
    progress.Update(step);
    if (progress.cancelled()) {
      Log("cancelled at " + std::to_string(step));
      break;
    }
  }
  progress.Unload();
}

class Connection : public office::AddInConnection {
 public:
  // Keeps the application and its explorer collection, and logs the mode number and how many
  // explorers already exist. It adds buttons to each existing explorer and subscribes to later
  // ones. It also subscribes to the logon, whose handler in turn subscribes to new items in the
  // default folder it fetches.
  void OnConnection(std::shared_ptr<outlook::Application> app, office::ConnectMode mode,
                    std::shared_ptr<office::AddInInst> inst, office::Custom&) override {
    app_ = app;
    explorers_ = app->Explorers();
    Log("OnConnection " + inst->ProgId() + " mode " + std::to_string(static_cast<int>(mode)) + " explorers " +
        std::to_string(explorers_->Count()));
    for (const auto& e : explorers_->Enumerate()) Wrap(e);
    subscriptions_.push_back(explorers_->OnNewExplorer.Subscribe([this](const std::shared_ptr<outlook::Explorer>& e) {
      Log("NewExplorer");
      Wrap(e);
    }));
    subscriptions_.push_back(app->OnMapiLogonComplete.Subscribe([this] {
      Log("MapiLogonComplete");
      // inbox_ keeps the Items collection whose ItemAdd is subscribed. That subscription joins the
      // same list, so OnDisconnection clears it with the rest.
      inbox_ = app_->GetNamespace("MAPI")->GetDefaultFolder(6)->Items();
      subscriptions_.push_back(inbox_->OnItemAdd.Subscribe(
          [](const std::shared_ptr<outlook::Item>& item) { Log("ItemAdd " + item->Subject()); }));
    }));
  }
  // Clears button and event subscriptions first, then releases the inbox items, the explorer
  // collection and the application.
  void OnDisconnection(office::RemoveMode mode, office::Custom&) override {
    Log("OnDisconnection mode " + std::to_string(static_cast<int>(mode)));
    buttons_.clear();
    subscriptions_.clear();
    inbox_.reset();
    explorers_.reset();
    app_.reset();
  }
  void OnAddInsUpdate(office::Custom&) override { Log("OnAddInsUpdate"); }
  void OnStartupComplete(office::Custom&) override { Log("OnStartupComplete"); }
  void OnBeginShutdown(office::Custom&) override { Log("OnBeginShutdown"); }

 private:
  // Each explorer gets a close handler that logs how many explorers explorers_ reports at that
  // moment, plus two buttons on its Standard bar.
  void Wrap(const std::shared_ptr<outlook::Explorer>& explorer) {
    subscriptions_.push_back(explorer->OnClose.Subscribe([this] {
      Log("Explorer Close, " + std::to_string(explorers_->Count()) + " left");
    }));
    auto bar = explorer->CommandBars()->Item("Standard");
    AddButton(bar, "Run Operation", RunOperation);
    AddButton(bar, "Ask", [] {
      Log(ui::MsgBox("Proceed?", ui::Buttons::kYesNo) == ui::Answer::kYes ? "answer Yes" : "answer No");
    });
  }
  // run is a plain function pointer captured by the click handler. Only captureless callables such
  // as RunOperation and the Ask lambda can be passed, the lambda converting implicitly.
  void AddButton(const std::shared_ptr<office::CommandBar>& bar, const std::string& caption, void (*run)()) {
    auto button = std::dynamic_pointer_cast<office::CommandBarButton>(
        bar->Controls()->Add(office::kControlButton, std::nullopt, std::nullopt, std::nullopt, true));
    button->SetCaption(caption);
    buttons_.push_back(button->Click.Subscribe([run](std::shared_ptr<office::CommandBarButton>, bool&) { run(); }));
  }

  std::shared_ptr<outlook::Application> app_;
  std::shared_ptr<outlook::Explorers> explorers_;
  std::shared_ptr<outlook::Items> inbox_;
  // There are two lists because explorer and application events return outlook::Subscription while
  // button clicks return office::Subscription. Both are cleared on disconnection.
  std::vector<outlook::Subscription> subscriptions_;
  std::vector<office::Subscription> buttons_;
};

}  // namespace

// Returns a Connection allocated with new only for the matching ProgId, and nullptr for any other.
extern "C" office::AddInConnection* tv_create_addin(const char* prog_id) {
  return std::string(prog_id) == kProgId ? new Connection() : nullptr;
}

// Registers the ProgId with its display name, description and load-at-startup mode. The library is
// located by the address of this very function, so the entry names whichever file contains it.
extern "C" long DllRegisterServer() {
  return office::RegisterAddIn({kProgId, "Host test", "The host's contract-test add-in", office::kLoadAtStartup,
                                office::LibraryContaining(reinterpret_cast<const void*>(&DllRegisterServer))});
}

// Removes the registration under the same ProgId.
extern "C" long DllUnregisterServer() { return office::UnregisterAddIn(kProgId); }
