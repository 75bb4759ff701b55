#include "addin/hub/open_dialogs.h"

#include <gtest/gtest.h>

#include <memory>

#include "addin-shared/host_calls.h"
#include "platform/ui/form.h"

namespace {

// Dialogs are opened and closed from inside clicks, so a host call is always
// running when one is kept: a closed one must still be let go of.
TEST(OpenDialogsTest, AClosedDialogIsFreedByTheNextKeepEvenInsideACall) {
  HostCalls calls;
  OpenDialogs dialogs(calls);
  std::weak_ptr<platform::ui::Form> first_seen;
  {
    HostCall call(calls);
    auto first = std::make_shared<platform::ui::Form>("DiagsForm");
    first_seen = first;
    first->Show();
    dialogs.Keep(first, first.get());
    first->Unload();
  }
  EXPECT_FALSE(first_seen.expired()) << "kept until the next Keep";
  {
    HostCall call(calls);
    auto second = std::make_shared<platform::ui::Form>("DiagsForm");
    second->Show();
    dialogs.Keep(second, second.get());
    EXPECT_FALSE(first_seen.expired()) << "never freed inside the call that retires it";
  }
  EXPECT_TRUE(first_seen.expired());
}

TEST(OpenDialogsTest, AnOpenDialogLivesUntilUnloadAllUnloadsIt) {
  HostCalls calls;
  OpenDialogs dialogs(calls);
  auto form = std::make_shared<platform::ui::Form>("SetProjectForm");
  std::weak_ptr<platform::ui::Form> seen = form;
  form->Show();
  dialogs.Keep(form, form.get());
  form.reset();
  ASSERT_FALSE(seen.expired());
  dialogs.UnloadAll();
  EXPECT_TRUE(seen.expired());
}

}  // namespace
