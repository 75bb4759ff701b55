// The add-in's table of fixed texts: user-visible texts, file, view and form
// names, menu captions, report texts, error messages and registry value
// names. Every class reads a text through the hub's string table by the
// member's name, so the member names are an interface between the add-in's
// parts. Members are empty until Initialize sets them.
#pragma once

#include <cstdint>
#include <string>

class TallyvaneStrings {
 public:
  // Sets every member to its value. The work log later replaces
  // mCalendarName with the work-log folder's actual name.
  void Initialize();
  // The table holds no object reference; kept for the hub's shut-down order.
  void Terminate() {}

  // Names, files and views.
  std::string mLogName;
  std::string mCalendarName;
  std::string mFolderName;
  std::string mLogNameAccessible;
  std::string mNoProject;
  std::string mProjectListFileName;
  std::string mHistoryFile;
  std::string mFormName;
  std::string mTableView;
  std::string mTableViewName;
  std::string mCalendarViewName;
  // Marker and prompt texts.
  std::string mUnknownString;
  std::string mNoValue;
  std::string mSelectAKeyword;
  std::string mSameAsThisItem;
  std::string mSelectAll;
  std::string mDetailStart;
  std::string mDetailEnd;
  std::string mMinShort;
  std::string mOutboxname;
  std::string mComposing;
  std::string mSelectAProject;
  std::string mCancel;
  std::string mFAQName;
  std::string mUserGuideName;
  std::string mQuickStartZent;
  std::string mMakerWebAddress;  // the maker's site; update checks add their page and query
  // Captions of the activity window's own buttons.
  std::string mOurSaveAndCloseButton;
  std::string mOurViewProjectsButton;
  std::string mOurSaveButton;
  // Description texts of activities.
  std::string mDescriptionVarious;
  std::string mDescriptionVariousIncluding;
  std::string mFolderTail;
  std::string mDescriptionURLIncluded;
  // Command-bar and form names.
  std::string mSetProjectForTicked;
  std::string mSetProjectForSelCals;
  std::string mOutlookStandardToolbarName;
  std::string mOutlookSaveAndCloseButton;
  std::string mOutlookDeleteButton;
  std::string mOutlookPrintButton;
  std::string mOutlookHelpButton;
  std::string mMainPageName;
  std::string mProjectPageName;
  std::string mIfSubjectBox;
  std::string mProjectComboBox;
  std::string mFormClass;
  // Project lists and choices.
  std::string mAddNewProject;
  std::string mAllProjects;
  std::string mPrecedenceHigh;
  std::string mPrecedenceMedium;
  std::string mPrecedenceLow;
  std::string mGranuleSize2;
  std::string mGranuleSize5;
  std::string mGranuleSize6;
  std::string mGranuleSize10;
  std::string mProjectSubjectText;
  // Application display names (an activity's application text is matched against these).
  std::string mApplicationPPT;
  std::string mApplicationExcel;
  std::string mApplicationIE;
  std::string mApplicationIE7;
  std::string mApplicationWord;
  std::string mApplicationOutlookread;
  std::string mApplicationOutlookwrote;
  std::string mApplicationOutlook;
  std::string mApplicationOutlookRoot;
  std::string mApplicationFirefox;
  std::string mApplicationChrome;
  std::string mApplicationNotes;
  std::string mApplicationNotepad;
  std::string mApplicationExplorer;
  // Report texts.
  std::string mReportText;
  std::string mReportTailInitString;
  std::string mReportDetailText;
  std::string mReportRecip;
  std::string mReportCSVHeader;
  std::string mReportProgress1;
  std::string mReportProgress2;
  std::string mReportHour;
  std::string mReportHours;
  std::string mReportMinutes;
  std::string mReportMins;
  std::string mReportActivityList;
  std::string mReportBy;
  std::string mReportProject;
  std::string mReportApplication;
  std::string mReportDescription;
  std::string mReportDate;
  std::string mReportDateTime;
  std::string mReportDateInversion;
  std::string mReportDateInvalid;
  std::string mReportWeekdayInvalid;
  std::string mReport2002header;
  // In front of a report's address when the report is shown instead of
  // sent: the user sends it.
  std::string mReportSendTo;
  // In front of the path and reason of a report's CSV file that could not
  // be written or attached.
  std::string mReportWithoutCSV;
  // Menu captions.
  std::string mToolbarGoTLCalendar;
  std::string mToolbarTableView;
  std::string mToolbarTriggerSync;
  std::string mToolbarViewSettings;
  std::string mToolbarTriggerReport;
  std::string mToolbarTriggerProblemReport;
  std::string mToolbarSetProject;
  std::string mToolbarHelp;
  std::string mToolbarFAQ;
  std::string mToolbarFAQ2;
  std::string mToolbarUpdates;
  std::string mToolbarAbout;
  std::string mToolbarViewQuickstart;
  // Error messages shown to the user.
  std::string mErrorBadProjectName;
  std::string mErrorInvalidProjectChar;
  std::string mErrorSaveFirst;
  std::string mErrorBadPrecedence;
  std::string mErrorInvalidEmail;
  // Registry value names, all under the product key.
  std::string mRegistryValueInstall;
  std::string mRegistryValueOLFolder;
  std::string mRegistryValueOLFolderID;
  std::string mRegistryValueOLFolderName;
  std::string mRegistryValueProjectList;
  std::string mRegistryValueVersion;
  std::string mRegistryValueProjectXML;
  std::string mRegistryValueDefaultProjects;
  std::string mRegistryValueGranuleSize;
  // Other.
  std::string mBCMSuffix;
  int32_t mBCMSuffixLen = 0;
  std::string VARIOUS_SEP;
};
