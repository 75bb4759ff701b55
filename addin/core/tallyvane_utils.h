// The add-in's general utilities: registry values with defaults, the
// installation folder and files in it, a problem report's attachments, the
// clean-up of old tracker files, Outlook's work-day settings, fields of
// slot elements, the date and weekday pickers of the dialogs, the check of
// a single e-mail address and a day text with a time.
//
// Every operation guards its steps: a failure writes one line under
// mTraceInfo (the operation's prefix, the description and, for the
// operations that keep one, a space and the step label, which all
// operations share) and the next step runs. Nothing is raised; a result
// that was not produced stays empty. Outlook's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "addin-shared/log_sink.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "addin/core/utils_hub.h"
#include "platform/locale/automation_date.h"

class RegistryWriteJournal;
namespace platform::fso { class FileSystemObject; }
namespace platform::outlook { class MailItem; }
namespace platform::ui { class ComboBox; }
namespace platform::xml { class DOMNode; }

class TallyvaneUtils {
 public:
  using Date = platform::locale::Date;
  using ComboBox = platform::ui::ComboBox;

  TallyvaneUtils();
  ~TallyvaneUtils();

  // Keeps the log and the hub until Terminate.
  void Initialize(LogSink* applog, UtilsHub* main);
  void Terminate();

  // The text of the first node matching the path `attrib` under
  // `objXMLIn`; "None" (the string table's mUnknownString) when none does.
  std::string GetTextValue(const platform::xml::DOMNode& objXMLIn, const std::string& attrib);

  // "Install Directory" of the installation, read with query access; ""
  // when absent.
  std::string GetInstallFolderName();
  std::string GetPathToInstallFile(const std::string& filename);
  std::string GetPathToUserGuideFile(const std::string& filename);

  // Attaches the trace files, both add-ins' logs and the slot and granule
  // files of `day` that exist in the data folder. `All` changes nothing.
  void AttachDiagsFiles(platform::outlook::MailItem& item, Date day, bool All);

  // Deletes the data folder's files whose name holds "tracker_" and that
  // were created on a calendar day before the one mSavedDataDays ago.
  void CleanUpOldFiles();

  // Registry values under `key` (the product key when empty) of `area`.
  // Reads open the key create-or-open; writes store the text trimmed.
  RegistryData GetRegistryValue(const std::string& value, const std::string& key = "",
                                HKEY area = HKEY_CURRENT_USER,
                                REGSAM access = kRegistryAccessAll);
  // Exactly "true" or "false"; anything else gives `defValue`.
  bool GetBoolRegistryValue(bool defValue, const std::string& value, const std::string& key = "",
                            HKEY area = HKEY_CURRENT_USER);
  // True when the value was stored; a refused write leaves the old value
  // and logs "SetRegistryValue error " with the registry's status.
  bool SetRegistryValue(const std::string& value, const std::string& strvalue,
                        const std::string& key = "", HKEY area = HKEY_CURRENT_USER);
  // True when the value is gone (deleted, or there was none); a refused
  // delete logs "DelRegistryValue error " with the registry's status.
  bool DeleteRegistryValue(const std::string& value, const std::string& key = "",
                           HKEY area = HKEY_CURRENT_USER);
  // Stores "true" or "false"; the same result as SetRegistryValue.
  bool SetBoolRegistryValue(const std::string& value, bool strvalue, const std::string& key = "",
                            HKEY area = HKEY_CURRENT_USER);
  // The journal the writes and deletes above are noted in from now on
  // (none: null); gives the one before (RegistryWritesRecorded sets it).
  RegistryWriteJournal* RecordWritesIn(RegistryWriteJournal* journal);
  // Puts back what `journal` noted (RegistryWriteJournal::PutBack); false,
  // logged as "PutBackRegistryWrites error ", when a value could not be
  // put back: it and those written before it stay noted.
  bool PutBackRegistryWrites(RegistryWriteJournal& journal);

  // Outlook's calendar options: the work day's start and end in minutes
  // after midnight and its day mask (Sunday 128 ... Saturday 2). Each
  // output keeps its default (480, 1020, 124) where no number is stored.
  void GetWorkDay(int32_t& startTime, int32_t& endTime, int32_t& daymask);

  // `dayDate` plus the whole seconds held by the node `XMLAttribute`;
  // empty (and logged) when the node is missing or holds no number.
  std::optional<Date> GetTimeFromXML(Date dayDate, const platform::xml::DOMNode& objXML,
                                     const std::string& XMLAttribute);

  // Pickers: years 2006 to this year + 2, the locale's abbreviated month
  // names, days "1" to "31"; full weekday names from the locale's first
  // day of the week.
  void DateSelectorInit(ComboBox& yearSelector, ComboBox& monthSelector, ComboBox& daySelector);
  void WeekdaySelectorInit(ComboBox& weekdaySelector);
  void DateSelectorToday(ComboBox& yearSelector, ComboBox& monthSelector, ComboBox& daySelector);
  // The date the pickers show, with calendar carry-over; the zero date
  // (logged) when the year or day is not a number or the month is unknown.
  Date DateSelectorGet(ComboBox& yearSelector, ComboBox& monthSelector, ComboBox& daySelector);

  // The first weekday, Sunday 1, whose full name contains `weekday`; 8
  // when none does.
  int32_t GetWeekdayIndex(const std::string& weekday);

  // True for exactly one address: an "@", a "." after it, no second "@",
  // no "," or ";".
  bool IsValidEmail(const std::string& email);

  // `day`, a space and the 24-hour time `timeMins` minutes after midnight.
  std::string ConvertToDateString(const std::string& day, int32_t timeMins);

  std::string mTraceInfo;

 private:
  LogSink* log_ = nullptr;
  UtilsHub* main_ = nullptr;
  std::unique_ptr<platform::fso::FileSystemObject> file_system_;
  std::string label_;  // the step label every operation shares
  RegistryWriteJournal* journal_ = nullptr;
  // The day and the data folder's modification time of the last clean-up
  // that went through without a failure: until either changes no file can
  // have become old enough, so the folder is not listed again.
  platform::locale::Date cleaned_day_ = -1;
  double cleaned_folder_time_ = 0;
};
