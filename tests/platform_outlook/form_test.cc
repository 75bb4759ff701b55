/*
 * Tests custom form templates, which the fixture writes to disk and loads with
 * CreateItemFromTemplate. The loaded item takes the template's message class, typed user
 * properties and page controls. Publishing the form description to the personal registry makes
 * that class known. After a Reopen, Items.Add with the class in any letter case then yields it.
 * Page controls are checked to read and write their bound property or field directly, and a new
 * folder's views are checked to start from their type's definition and change the store only on
 * Save.
 */
#include <fstream>

#include "platform/outlook/error.h"
#include "platform/outlook/form_description.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/form_page.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/user_properties.h"
#include "platform/outlook/views.h"
#include "tests/platform_outlook/outlook_fixture.h"

namespace platform::outlook::testing {
namespace {

// Declares a class, two typed user properties and one page whose four controls cover a property
// binding, a built-in field binding (Start) and no binding; the tests depend on these exact names.
const char kTemplate[] = R"(<?xml version="1.0"?>
<form messageClass="IPM.Appointment.Example" displayName="Example">
  <property name="Project" type="1"/>
  <property name="ApplyPast" type="6"/>
  <page name="Details">
    <control name="ProjectComboBox" kind="combobox" property="Project"/>
    <control name="ApplyCheckBox" kind="checkbox" property="ApplyPast"/>
    <control name="StartBox" kind="textbox" field="Start"/>
    <control name="NoteBox" kind="textbox"/>
  </page>
</form>
)";

class FormTest : public OutlookTest {
 protected:
  // Always writes to the same path under the test root, so each call replaces the previous
  // template; the loop in BadTemplatesRaise relies on this to try each text in turn.
  std::string Template(const std::string& text) {
    std::string path = root_ + "/form.oft";
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(FormTest, PublishingMakesTheClassAvailableForTheProfile) {
  // Before publishing, the class is unknown, so Add falls back to the base appointment class.
  EXPECT_EQ(calendar_->Items()->Add("IPM.Appointment.Example")->MessageClass(), "IPM.Appointment");
  auto item = app_->CreateItemFromTemplate(Template(kTemplate), calendar_);
  EXPECT_EQ(item->MessageClass(), "IPM.Appointment.Example");
  auto form = item->FormDescription();
  form->SetDisplayName("Activity");
  EXPECT_EQ(form->Class(), kOlFormDescription);
  // This registry value is refused with Error rather than ignored.
  EXPECT_THROW(form->PublishForm(3), Error);
  form->PublishForm(kOlPersonalRegistry);
  form->PublishForm(kOlPersonalRegistry);  // again: harmless
  item->Close(kOlDiscard);
  // Reopen starts again from the store, so the checks below can only see what the publish stored.
  Reopen();
  auto added = calendar_->Items()->Add("ipm.appointment.example");
  EXPECT_EQ(added->MessageClass(), "IPM.Appointment.Example");
  EXPECT_NE(added->UserProperties()->Item("Project"), nullptr);
  // The expected name is the template's, not the one set on the description before publishing.
  EXPECT_EQ(added->FormDescription()->DisplayName(), "Example");
}

TEST_F(FormTest, BadTemplatesRaise) {
  // Each text fails a different check: unparsable XML, a wrong root element, a class without the
  // IPM prefix, a property type that is not accepted and a control kind that is not accepted.
  const char* bad[] = {"not xml", "<other/>", "<form messageClass=\"Note\"/>",
                       "<form messageClass=\"IPM.X\"><property name=\"P\" type=\"9\"/></form>",
                       "<form messageClass=\"IPM.X\"><page name=\"P\"><control name=\"C\" kind=\"slider\"/></page></form>"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(app_->CreateItemFromTemplate(Template(text), calendar_), Error);
  }
  // A path with no file behind it raises as well.
  EXPECT_THROW(app_->CreateItemFromTemplate(root_ + "/missing.oft", calendar_), Error);
}

TEST_F(FormTest, PageControlsAreBoundLiveToTheItem) {
  auto item = AsAppointmentItem(app_->CreateItemFromTemplate(Template(kTemplate), calendar_));
  auto window = item->Display();
  auto page = window->ModifiedFormPages("Details");
  // A page name the template lacks raises rather than returning null, and so does an unknown
  // control name.
  EXPECT_THROW(window->ModifiedFormPages("General"), Error);
  EXPECT_THROW(page->Controls("Missing"), Error);

  auto project = page->Controls("ProjectComboBox");
  item->UserProperties()->Item("Project")->SetValue(std::string("Acme"));
  EXPECT_EQ(project->Text(), "Acme");  // code writes show in the control
  project->SetText("Beta");            // the user's edit lands in the item
  EXPECT_EQ(std::get<std::string>(item->UserProperties()->Item("Project")->Value()), "Beta");
  project->SetList({"Acme", "Beta"});
  project->AddItem("Gamma");
  EXPECT_EQ(project->List().size(), 3u);

  page->Controls("ApplyCheckBox")->SetValue(true);
  EXPECT_TRUE(std::get<bool>(item->UserProperties()->Item("ApplyPast")->Value()));
  // StartBox is bound to the built-in Start field, so writing the control moves the appointment
  // itself, and its text is that value in the locale's general date form.
  page->Controls("StartBox")->SetValue(FromParts(2009, 1, 5, 9, 0, 0));
  EXPECT_DOUBLE_EQ(item->Start(), FromParts(2009, 1, 5, 9, 0, 0));
  EXPECT_EQ(page->Controls("StartBox")->Text(), "1/5/2009 9:00:00 AM");
  page->Controls("NoteBox")->SetText("unbound");
  EXPECT_EQ(page->Controls("NoteBox")->Text(), "unbound");
  // NoteBox has no binding: its text is kept in the control alone, yet Clear on it raises.
  EXPECT_THROW(page->Controls("NoteBox")->Clear(), Error);
}

TEST_F(FormTest, ViewsStartFromTheirTypesDefinition) {
  // A new folder of this type already holds three views.
  auto views = calendar_->Folders()->Add("Work Log", 9)->Views();
  EXPECT_EQ(views->Count(), 3);
  auto view = views->Add("Tallyvane Calendar", kOlCalendarView, 0);
  EXPECT_NE(view->XML().find("<displaytimeunits>"), std::string::npos);
  // View names must be unique regardless of letter case.
  EXPECT_THROW(views->Add("tallyvane calendar", kOlCalendarView, 0), Error);
  EXPECT_THROW(views->Add("Odd", 7, 0), Error);
  EXPECT_THROW(view->SetXML("<view>"), Error);
  view->SetXML("<view><displaytimeunits>5</displaytimeunits></view>");
  // SetXML changes only the view object in hand; the collection keeps handing out the stored XML
  // until Save.
  EXPECT_EQ(views->Item("Tallyvane Calendar")->XML().find("<displaytimeunits>5"), std::string::npos);  // not saved
  view->Save();
  EXPECT_NE(views->Item("Tallyvane Calendar")->XML().find("<displaytimeunits>5"), std::string::npos);
  // After the Add there are four views, so deleting the first brings the count back to three, and
  // the deleted view's name is then not found.
  views->Item(1)->Delete();
  EXPECT_EQ(views->Count(), 3);
  EXPECT_THROW(views->Item("Day/Week/Month"), Error);
}

}  // namespace
}  // namespace platform::outlook::testing
