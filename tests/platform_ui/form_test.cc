/*
 * Checks the form model through a settings-like Dialog whose constructor subscribes to each
 * control's events and to the form's QueryUnload and Unloaded, logging every one. Each test drives
 * the dialog either by code (setters) or as the user would (UserPick, UserType, UserClick, key
 * presses, close box) and compares the log, load state and visibility with what the model should
 * raise. Further tests cover a form destroyed by its own QueryUnload sink, refusals that list the
 * names the form does offer, and the text DescribeForm gives.
 */
#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/combo_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/describe_form.h"
#include "platform/ui/recorder.h"
#include "platform/ui/screen.h"
#include "tests/platform_office/expect_error.h"

namespace platform::ui {
namespace {

using office::ErrorNumberOf;

// A settings-like dialog that logs its events and can refuse a user close.
class Dialog : public Form {
 public:
  Dialog() : Form("SettingsForm") {
    SetCaption("Settings");
    // The default and cancel buttons are what UserPressEnter and UserPressEscape click in
    // EnterEscAndTheCloseBox.
    OK->SetDefault(true);
    Cancel->SetCancel(true);
    Days->SetText("7");
    subs_.push_back(OK->Click.Subscribe([this] { log.push_back("OK"); }));
    subs_.push_back(Cancel->Click.Subscribe([this] { log.push_back("Cancel"); }));
    subs_.push_back(Days->Change.Subscribe([this] { log.push_back("Days " + Days->Text()); }));
    subs_.push_back(ApplyPast->Click.Subscribe([this] { log.push_back("ApplyPast " + std::to_string(ApplyPast->Value())); }));
    subs_.push_back(Project->Click.Subscribe([this] { log.push_back("pick " + std::to_string(Project->ListIndex())); }));
    subs_.push_back(Project->Change.Subscribe([this] { log.push_back("typed " + Project->Text()); }));
    subs_.push_back(QueryUnload.Subscribe([this](bool& cancel, UnloadMode mode) {
      log.push_back(mode == UnloadMode::kFormControlMenu ? "QueryUnload user" : "QueryUnload code");
      // Only a close from the form's control menu can be refused, so a code Unload still goes
      // through while refuse_user_close is set.
      cancel = refuse_user_close && mode == UnloadMode::kFormControlMenu;
    }));
    subs_.push_back(Unloaded.Subscribe([this] { log.push_back("Unloaded"); }));
  }

  // These members are built in declaration order before the constructor body subscribes to them,
  // and the order of the Add calls is the order the refusal message and DescribeForm list the
  // controls in.
  std::shared_ptr<CommandButton> OK = Add<CommandButton>("SaveandCloseButton");
  std::shared_ptr<CommandButton> Cancel = Add<CommandButton>("CancelButton");
  std::shared_ptr<TextBox> Days = Add<TextBox>("DaysText");
  std::shared_ptr<CheckBox> ApplyPast = Add<CheckBox>("ApplyPastCheck");
  std::shared_ptr<ComboBox> Project = Add<ComboBox>("ProjectComboBox");
  std::vector<std::string> log;
  bool refuse_user_close = false;

 private:
  // Holds the subscription handles for as long as the dialog lives.
  std::vector<office::Subscription> subs_;
};

class FormTest : public ::testing::Test {
 protected:
  // Members are built before the constructor body, so ClearRecorded runs after dialog_ has been
  // constructed.
  FormTest() { ClearRecorded(); }
  Dialog dialog_;
};

TEST_F(FormTest, CodeWritesRaiseNoEventsAndUserActionsDo) {
  dialog_.Show();
  for (const char* p : {"Alpha", "beta"}) dialog_.Project->AddItem(p);
  // Inserting at index 2 gives the list Alpha, beta, <New project..>.
  dialog_.Project->AddItem("<New project..>", 2);
  dialog_.Project->SetListIndex(1);
  // Setting text that equals an entry selects that entry, so ListIndex goes from 1 to 0 without
  // any event being logged.
  dialog_.Project->SetText("Alpha");
  dialog_.ApplyPast->SetValue(CheckBox::kChecked);
  dialog_.Days->SetText("3");
  EXPECT_TRUE(dialog_.log.empty());
  EXPECT_EQ(dialog_.Project->ListIndex(), 0);

  // Picking "beta" raises Click with ListIndex 1, which is logged as "pick 1".
  dialog_.Project->UserPick("beta");
  dialog_.Project->UserType("gamma");
  dialog_.Project->UserType("<New project..>");
  dialog_.ApplyPast->UserClick();
  dialog_.Days->UserType("14");
  EXPECT_EQ(dialog_.log, (std::vector<std::string>{"pick 1", "typed gamma", "typed <New project..>",
                                                   "ApplyPast 0", "Days 14"}));
  EXPECT_EQ(dialog_.Project->ListIndex(), 2);  // typing an entry's text selects it
  // Index 3 lies past the last of the three entries, which are 0 to 2.
  EXPECT_EQ(ErrorNumberOf([&] { dialog_.Project->UserPick(3); }), office::kErrInvalidCall);
  dialog_.Project->SetStyle(ComboBox::kDropdownList);
  // A dropdown-list combo box takes picks only, so typing is refused.
  EXPECT_EQ(ErrorNumberOf([&] { dialog_.Project->UserType("x"); }), office::kErrInvalidCall);
}

TEST_F(FormTest, EnterEscAndTheCloseBox) {
  struct Case {
    const char* name;
    void (Form::*action)();
    bool refuse;
    std::vector<std::string> log;
    bool loaded_after;
  } cases[] = {
      {"Enter", &Form::UserPressEnter, false, {"OK"}, true},
      {"Esc", &Form::UserPressEscape, false, {"Cancel"}, true},
      {"close box", &Form::UserClose, false, {"QueryUnload user", "Unloaded"}, false},
      {"refused close", &Form::UserClose, true, {"QueryUnload user"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dialog for each case keeps one case's log and load state out of the next.
    Dialog dialog;
    dialog.refuse_user_close = c.refuse;
    dialog.Show();
    (dialog.*c.action)();
    EXPECT_EQ(dialog.log, c.log);
    EXPECT_EQ(dialog.Loaded(), c.loaded_after);
    // A form that stays loaded also stays visible here, and an unloaded one is hidden.
    EXPECT_EQ(dialog.Visible(), c.loaded_after);
  }
}

// The owner of a dialog may end inside its QueryUnload (a shut-down while
// the sink waits on the user) and release the form: the unload stops there.
TEST_F(FormTest, AFormReleasedByItsQueryUnloadSinkIsNotTouchedAgain) {
  for (void (Form::*action)() : {&Form::UserClose, &Form::Unload}) {
    auto owned = std::make_unique<Dialog>();
    std::vector<std::string> unloaded;
    // The sink destroys the Dialog while its own QueryUnload is still running.
    auto release = owned->QueryUnload.Subscribe([&](bool&, UnloadMode) { owned.reset(); });
    auto told = owned->Unloaded.Subscribe([&] { unloaded.push_back("Unloaded"); });
    owned->Show();
    // The call goes through a reference because owned becomes null during it.
    Dialog& dialog = *owned;
    (dialog.*action)();
    EXPECT_EQ(owned, nullptr);
    // Once the form has been released, Unloaded is never raised on it.
    EXPECT_TRUE(unloaded.empty());
  }
}

TEST_F(FormTest, CodeUnloadIsToldApartAndTheUserCannotTouchAHiddenForm) {
  dialog_.refuse_user_close = true;
  dialog_.Show();
  // While shown, the dialog is found by its caption; after Unload, lookup by its form name finds
  // nothing.
  EXPECT_EQ(FindOpenForm("Settings"), &dialog_);
  dialog_.Unload();
  EXPECT_EQ(dialog_.log, (std::vector<std::string>{"QueryUnload code", "Unloaded"}));
  EXPECT_FALSE(dialog_.Loaded());
  EXPECT_EQ(FindOpenForm("SettingsForm"), nullptr);
  // An unloaded form refuses user input with kErrInvalidCall.
  EXPECT_EQ(ErrorNumberOf([&] { dialog_.OK->UserClick(); }), office::kErrInvalidCall);
  EXPECT_EQ(ErrorNumberOf([&] { dialog_.UserPressEnter(); }), office::kErrInvalidCall);
  dialog_.Show();  // loads it again
  EXPECT_TRUE(dialog_.Loaded());
  dialog_.OK->SetEnabled(false);
  // Enter is refused when the default button is disabled, even on a loaded form.
  EXPECT_EQ(ErrorNumberOf([&] { dialog_.UserPressEnter(); }), office::kErrInvalidCall);
  // Finding a control under the wrong type is refused with kErrSubscript.
  EXPECT_EQ(ErrorNumberOf([&] { dialog_.Find<TextBox>("SaveandCloseButton"); }), office::kErrSubscript);
}

// A control or entry named wrongly is refused with what could have been
// named, as a script's author needs it.
TEST_F(FormTest, AWrongNameIsRefusedWithWhatTheFormOffers) {
  dialog_.Show();
  dialog_.Project->AddItem("Alpha");
  dialog_.Project->AddItem("Beta");
  const struct {
    std::function<void()> call;
    const char* says;
  } cases[] = {
      {[&] { dialog_.Find<CommandButton>("OKButton"); },
       "SettingsForm has no control named OKButton; it has SaveandCloseButton, CancelButton, DaysText, "
       "ApplyPastCheck, ProjectComboBox"},
      {[&] { dialog_.Project->UserPick("Gamma"); },
       "No entry \"Gamma\" in SettingsForm.ProjectComboBox; its entries: \"Alpha\", \"Beta\""},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached only when the call did not throw.
      ADD_FAILURE() << "not refused: " << c.says;
    } catch (const office::AutomationError& e) {
      // The message must begin with the expected text; anything after it is allowed.
      EXPECT_EQ(std::string(e.what()).find(c.says), 0u) << e.what();
    }
  }
}

TEST_F(FormTest, AFormDescribesItsShownControls) {
  dialog_.Show();
  dialog_.Project->AddItem("Alpha");
  dialog_.Project->SetListIndex(0);
  dialog_.ApplyPast->SetCaption("&Back apply");
  dialog_.Days->SetEnabled(false);
  dialog_.Cancel->SetVisible(false);
  // The hidden Cancel button is left out, the OK button shows its empty caption, and a disabled
  // control still shows its text.
  EXPECT_EQ(DescribeForm(dialog_),
            "SettingsForm \"Settings\" shown\n"
            "  SaveandCloseButton: button \"\" default\n"
            "  DaysText: text box \"7\" disabled\n"
            "  ApplyPastCheck: check box \"&Back apply\" = 0\n"
            "  ProjectComboBox: combo box \"Alpha\" entry 0 of 1\n");
}

}  // namespace
}  // namespace platform::ui
