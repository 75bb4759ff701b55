// The pump of a progress dialog: events queued while a long operation runs
// are handled inside its Update calls, and the user's cancel press arrives
// there too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/events/event_queue.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/recorder.h"
#include "platform/ui/screen.h"
#include "tests/platform_office/expect_error.h"

namespace platform::ui {
namespace {

// A progress dialog as an add-in builds one on the dialog model.
class ProgressForm : public Form {
 public:
  ProgressForm() : Form("ProgressBarForm") {
    cancel_click_ = LoadCancel->Click.Subscribe([this] {
      cancelled_ = true;
      Hide();
    });
    LoadCancel->SetDefault(true);
    LoadCancel->SetCancel(true);
  }
  void Initialise(int max, bool show_cancel) {
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(max);
    ProgressBar1->SetValue(0);
    LoadCancel->SetVisible(show_cancel);
    cancelled_ = false;
  }
  void Update(int value) {
    ZOrder();
    ProgressBar1->SetValue(std::clamp(value, 0, ProgressBar1->Max()));
    Refresh();
    DoEvents();
  }
  bool IsCancelled() const { return cancelled_; }

  std::shared_ptr<ProgressBar> ProgressBar1 = Add<ProgressBar>("ProgressBar1");
  std::shared_ptr<CommandButton> LoadCancel = Add<CommandButton>("LoadCancel");

 private:
  office::Subscription cancel_click_;
  bool cancelled_ = false;
};

class ProgressPumpTest : public ::testing::Test {
 protected:
  ProgressPumpTest() { Reset(); }
  ~ProgressPumpTest() override { Reset(); }
  static void Reset() {
    platform::events::Clear();
    ClearPumpActions();
    ClearRecorded();
  }

  // A long operation: `steps` units of work, Update after each, stopping
  // when the user cancels. Returns the steps done.
  static int Run(ProgressForm& progress, int steps, std::vector<std::string>& log) {
    progress.Initialise(steps, true);
    progress.Show();
    for (int i = 1; i <= steps; ++i) {
      log.push_back("work " + std::to_string(i));
      progress.Update(i);
      if (progress.IsCancelled()) return i;
    }
    return steps;
  }
};

TEST_F(ProgressPumpTest, EventsQueuedDuringTheOperationRunInsideUpdate) {
  ProgressForm progress;
  std::vector<std::string> log;
  platform::events::Post([&] { log.push_back("SelectionChange"); });
  AtPump("ProgressBarForm", 2, [&](Form&) {
    // Delivered meanwhile: a new mail whose handler queues one more event.
    platform::events::Post([&] {
      log.push_back("ItemAdd");
      platform::events::Post([&] { log.push_back("queued by ItemAdd"); });
    });
  });
  EXPECT_EQ(Run(progress, 3, log), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"work 1", "SelectionChange", "work 2", "ItemAdd",
                                           "queued by ItemAdd", "work 3"}));
}

TEST_F(ProgressPumpTest, CancelAtTheKthUpdateHidesTheDialogAndStopsTheWork) {
  ProgressForm progress;
  std::vector<std::string> log;
  AtPump("ProgressBarForm", 2, [](Form& f) { f.Find<CommandButton>("LoadCancel")->UserClick(); });
  EXPECT_EQ(Run(progress, 40, log), 2);
  EXPECT_FALSE(progress.Visible());
  EXPECT_TRUE(progress.Loaded());
  std::vector<std::string> values;
  for (const auto& r : Recorded()) {
    if (r.control == "ProgressBar1") values.push_back(r.value);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(ProgressPumpTest, AHiddenCancelButtonCannotBePressed) {
  ProgressForm progress;
  progress.Initialise(10, false);
  progress.Show();
  EXPECT_EQ(office::ErrorNumberOf([&] { progress.UserPressEscape(); }), office::kErrInvalidCall);
  EXPECT_FALSE(progress.IsCancelled());
  EXPECT_EQ(office::ErrorNumberOf([&] { progress.ProgressBar1->SetValue(11); }),
            office::kErrInvalidPropertyValue);
}

TEST_F(ProgressPumpTest, AnOperationStartedFromAPumpedEventPumpsInTurn) {
  ProgressForm outer;
  std::vector<std::string> log;
  AtPump("ProgressBarForm", 1, [&](Form&) {
    platform::events::Post([&] {
      // A scheduled report started by an event inside an import.
      ProgressForm inner;
      platform::events::Post([&] { log.push_back("inside inner"); });
      log.push_back("inner ran " + std::to_string(Run(inner, 1, log)));
    });
  });
  Run(outer, 2, log);
  EXPECT_EQ(log, (std::vector<std::string>{"work 1", "work 1", "inside inner", "inner ran 1", "work 2"}));
}

}  // namespace
}  // namespace platform::ui
