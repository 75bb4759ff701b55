/*
 * Tests ProgressBarForm: how Update keeps values within the bar, the events it pumps, cancelling
 * by Escape, and a form whose cancel button is hidden. Teardown clears the pump actions and queued
 * events, so none carry over to the next test.
 */
#include "addin/core/progress_bar_form.h"

#include <gtest/gtest.h>

#include "platform/events/event_queue.h"
#include "platform/ui/screen.h"

namespace {

class ProgressBarFormTest : public ::testing::Test {
 protected:
  ProgressBarFormTest() {
    form_.Initialise("Tallyvane", "Loading activities...", "loading Monday", "Cancel", 100, true);
    form_.Show();
  }
  ~ProgressBarFormTest() override {
    platform::ui::ClearPumpActions();
    platform::events::Clear();
  }
  ProgressBarForm form_;
};

TEST_F(ProgressBarFormTest, ValuesAreKeptWithinTheBar) {
  struct Case {
    int32_t value, shown;
  } cases[] = {{-5, 0}, {0, 0}, {40, 40}, {100, 100}, {250, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    form_.Update(c.value);
    EXPECT_EQ(form_.ProgressBar1->Value(), c.shown);
  }
  EXPECT_EQ(form_.Caption(), "Tallyvane");
  EXPECT_EQ(form_.Label2->Caption(), "loading Monday");
}

TEST_F(ProgressBarFormTest, UpdateLetsPendingEventsRunBeforeItReturns) {
  int delivered = 0;
  platform::events::Post([&] {
    ++delivered;
    platform::events::Post([&] { ++delivered; });  // queued meanwhile: runs too
  });
  // One pump runs both the posted event and the event that it posts.
  form_.Update(1);
  EXPECT_EQ(delivered, 2);
  EXPECT_EQ(form_.PumpCount(), 1);
}

TEST_F(ProgressBarFormTest, CancelIsSeenAtTheNextPollAndLastsUntilInitialise) {
  // Escape is pressed during the second pump, so the first Update sees no cancel and the second
  // one does.
  platform::ui::AtPump("ProgressBarForm", 2, [](platform::ui::Form& form) {
    form.UserPressEscape();
  });
  form_.Update(1);
  EXPECT_FALSE(form_.IsCancelled());
  form_.Update(2);
  EXPECT_TRUE(form_.IsCancelled());
  EXPECT_FALSE(form_.Visible());
  EXPECT_TRUE(form_.Loaded());  // hidden, not unloaded
  // Cancel stays set through later updates until Initialise clears it.
  form_.Update(3);
  EXPECT_TRUE(form_.IsCancelled());
  form_.Initialise("Tallyvane", "Updating items...", "", "Cancel", 40, true);
  EXPECT_FALSE(form_.IsCancelled());
}

TEST_F(ProgressBarFormTest, AHiddenCancelButtonCannotBePressed) {
  form_.Initialise("Tallyvane", "Upgrading your activities to Tallyvane V2.",
                   " This may take several minutes...", "", 100, false);
  form_.Show();
  EXPECT_FALSE(form_.LoadCancel->Visible());
  // No user can press a hidden button: Esc reaches nothing.
  EXPECT_THROW(form_.UserPressEscape(), platform::office::AutomationError);
  EXPECT_FALSE(form_.IsCancelled());
}

}  // namespace
