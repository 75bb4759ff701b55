/*
 * Fills the add-in's table of fixed texts in one pass. Most members are literals. Some are built
 * from members set earlier in the same pass, and one is the default project store built by a
 * helper. The installation's support and web constants are used only here, to fill three members.
 */
#include "addin/core/tallyvane_strings.h"

namespace {

// Settings of the installation: where problem reports go and where the
// quick-start guide lives.
constexpr char kSupportAddress[] = "support@tallyvane.example";
// These are read only by Initialize, for mReportRecip, mMakerWebAddress and mQuickStartZent.
constexpr char kMakerWebAddress[] = "http://www.tallyvane.example";
constexpr char kQuickStartAddress[] = "http://www.tallyvane.example/quickstart.html";

// The project store used while "ProjectXML" is empty: five projects of
// medium precedence without rules, each element followed by "|", in the
// form the project store keeps.
std::string DefaultProjectStore() {
  // Each of the five names adds one project element followed by "|", so the store also ends with
  // "|".
  std::string store;
  for (const char* name : {"Critical", "Supportive", "Wish", "Personal", "Other"}) {
    store += "<project><name>";
    store += name;
    // Every project starts with its three rule lists empty and precedence 2.
    store += "</name><subjrules></subjrules><peoplerules></peoplerules><notsubjrules></notsubjrules>"
             "<precedence>2</precedence></project>|";
  }
  return store;
}

}  // namespace

// Members built from other members are assigned after the members they use.
void TallyvaneStrings::Initialize() {
  mLogName = "Tallyvane";
  mCalendarName = "Tallyvane";
  mFolderName = "Tallyvane";
  mLogNameAccessible = "&Tallyvane";
  mNoProject = "No Project";
  mProjectListFileName = "TallyvaneProjectList.out";
  mHistoryFile = "TallyvaneHistory.out";
  mFormName = "WorkLogForm.oft";
  mTableView = "WorkLogCategoryView.xml";
  // Built from mLogName, which must already be set: "Tallyvane List".
  mTableViewName = mLogName + " List";
  mCalendarViewName = mLogName + " Calendar";
  mUnknownString = "None";
  mNoValue = "<None>";
  mSelectAKeyword = "<word or phrase to match an activity to this project>";
  mSameAsThisItem = "This description";
  mSelectAll = "Select All";
  mDetailStart = "Your activities include: ";
  mDetailEnd = "(end of list)";
  mMinShort = "min";
  mOutboxname = "Outbox";
  mComposing = "Composed";
  mSelectAProject = "Select A Project...";
  mCancel = "Cancel";
  mFAQName = "FAQ.html";
  mUserGuideName = "userguide.html";
  // Comes from the constant, not from mMakerWebAddress, so the two are set independently.
  mQuickStartZent = kQuickStartAddress;
  mMakerWebAddress = kMakerWebAddress;
  mOurSaveAndCloseButton = "Save a&nd Close";
  mOurViewProjectsButton = "Pro&ject Settings...";
  mOurSaveButton = "&Save";
  mDescriptionVarious = "Various";
  mDescriptionVariousIncluding = "including: ";
  mFolderTail = " Folder";
  mDescriptionURLIncluded = "(see url...)";
  mSetProjectForTicked = "Set Tallyvane project";
  mSetProjectForSelCals = "Set TL project for selected meetings";
  mOutlookStandardToolbarName = "Standard";
  mOutlookSaveAndCloseButton = "&Save and Close";
  mOutlookDeleteButton = "&Delete";
  mOutlookPrintButton = "&Print";
  mOutlookHelpButton = "Microsoft Office Outlook &Help";
  mMainPageName = "Activity";
  mProjectPageName = "Project Keywords";
  mIfSubjectBox = "IfSubjectBox";
  mProjectComboBox = "ProjectComboBox";
  mFormClass = "IPM.Appointment.TLActivity1";
  mAddNewProject = "<New project..>";
  mAllProjects = "All Projects";
  mPrecedenceHigh = "High";
  mPrecedenceMedium = "Medium";
  mPrecedenceLow = "Low";
  mGranuleSize2 = "2 minutes";
  mGranuleSize5 = "5 minutes";
  mGranuleSize6 = "6 minutes";
  mGranuleSize10 = "10 minutes";
  mProjectSubjectText = "Project:";
  mApplicationPPT = "Microsoft Powerpoint";
  mApplicationExcel = "Microsoft Excel";
  mApplicationIE = "Microsoft Internet Explorer";
  mApplicationIE7 = "Windows Internet Explorer";
  mApplicationWord = "Microsoft Word";
  mApplicationOutlook = "Microsoft Outlook";
  // Built from mApplicationOutlook, which must be assigned on the line before.
  mApplicationOutlookread = mApplicationOutlook + " (reading)";
  mApplicationOutlookwrote = mApplicationOutlook + " (writing)";
  mApplicationOutlookRoot = "Outlook";
  mApplicationFirefox = "Mozilla Firefox";
  mApplicationChrome = "Google Chrome";
  mApplicationNotes = "Lotus Notes";
  mApplicationNotepad = "Notepad";
  mApplicationExplorer = "Windows Explorer";
  // Gives "Tallyvane Report".
  mReportText = mLogName + " Report";
  mReportTailInitString = "Total time at PC: ";
  // Starts with two CRLF pairs, so the detail heading follows a blank line.
  mReportDetailText = "\r\n\r\nDetailed activities grouped by project\r\n";
  mReportRecip = kSupportAddress;
  // Eight comma-separated column names, in the order the CSV rows are expected to follow.
  mReportCSVHeader = "Project,Application,Description,People,Day,Start time,End time,Duration (minutes)";
  mReportProgress1 = "Creating report..";
  mReportProgress2 = "Gathering data for: ";
  mReportHour = "hour";
  mReportHours = "hours";
  mReportMinutes = "minutes";
  mReportMins = "mins";
  mReportActivityList = "Activity List";
  mReportBy = "By";
  mReportProject = "Project";
  mReportApplication = "Application";
  mReportDescription = "Description";
  mReportDate = "Date";
  mReportDateTime = "Date and Time";
  mReportDateInversion = "The end date you entered occurs before the start date.";
  mReportDateInvalid = "The date you entered does not exist.";
  mReportWeekdayInvalid = "Please choose the day of the week for the weekly report.";
  // Depends on mReportRecip, which is set above, so the header names the support address.
  mReport2002header = "Please send this problem report to: " + mReportRecip + "\r\n";
  mReportSendTo = "Please send this report to: ";
  mReportWithoutCSV = "This report goes without its CSV file: ";
  mToolbarGoTLCalendar = "View Activities in a &Calendar";
  mToolbarTableView = "View Activities in a &List";
  // The access key sits in the fixed part, giving "Refre&sh Tallyvane".
  mToolbarTriggerSync = "Refre&sh " + mLogName;
  mToolbarViewSettings = "Se&ttings...";
  mToolbarTriggerReport = "Create &Reports...";
  mToolbarTriggerProblemReport = "&Report a Problem";
  mToolbarSetProject = "Set Project for &Activities...";
  mToolbarHelp = "&Help";
  mToolbarFAQ = mLogName + " &Help";
  // Uses the accessible name, so the ampersand falls on the log name: "&Tallyvane Help".
  mToolbarFAQ2 = mLogNameAccessible + " Help";
  mToolbarUpdates = "&Check for Updates";
  mToolbarAbout = "&About " + mLogName;
  mToolbarViewQuickstart = "View Tallyvane Quick Start &Guide";
  mErrorBadProjectName = "Invalid project selected";
  mErrorInvalidProjectChar = "Project names may not include the | character.";
  mErrorSaveFirst = "You must save or cancel your last change.";
  mErrorBadPrecedence = "Invalid precedence selected";
  mErrorInvalidEmail = "Invalid single email address";
  mRegistryValueInstall = "Install Directory";
  mRegistryValueOLFolder = "Outlook Folder";
  mRegistryValueOLFolderID = "Outlook Folder Unique ID";
  mRegistryValueOLFolderName = "Outlook Folder Display Name";
  mRegistryValueProjectList = "Project List";
  mRegistryValueVersion = "CurrentVersion";
  mRegistryValueProjectXML = "ProjectXML";
  // Holds the default project store itself, not the name of a registry value.
  mRegistryValueDefaultProjects = DefaultProjectStore();
  mRegistryValueGranuleSize = "Granule Size";
  mBCMSuffix = " (BCM)";
  // The length of " (BCM)", which is 6 characters.
  mBCMSuffixLen = static_cast<int32_t>(mBCMSuffix.size());
  // Set last; nothing else in Initialize depends on it.
  VARIOUS_SEP = ", ";
}
