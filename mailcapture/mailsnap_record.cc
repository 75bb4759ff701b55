// MailsnapMain's e-mail record: building the line for a mail, the duplicate
// test, the recipient lists, the stop after Outlook's e-mail security guard
// has refused a call, and appending the line to the day's file.
#include "addin-shared/guarded_steps.h"
#include "addin-shared/open_windows.h"
#include "addin-shared/step_error.h"
#include "mailcapture/email_view_record.h"
#include "mailcapture/mailsnap_main.h"
#include "platform/fso/file_system_object.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/code_page.h"
#include "platform/outlook/error.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/mail_item.h"
#include "platform/outlook/recipients.h"

namespace outlook = platform::outlook;

namespace {

constexpr char kPopupSeen[] = "disabling the dump plugin from now on because a popup has been seen";
constexpr char kCrLf[] = "\r\n";
constexpr char kSubjectUnread[] = "subject not read: mail not recorded";
constexpr char kSenderUnread[] = "sender not read: mail not recorded";
constexpr char kEntryIdUnread[] = "identifier not read: mail not recorded";

// The probe's labels, padded as the log has always shown them.
std::string Padded(std::string label, size_t width) {
  if (label.size() < width) label.append(width - label.size(), ' ');
  return label;
}

}  // namespace

void MailsnapMain::Silence() {
  mSecurityPopups = true;
  if (mCommonUtils) mCommonUtils->MarkEmailObjectGuardInPlace();
}

void MailsnapMain::StartMailView(const std::shared_ptr<outlook::MAPIFolder>& folder,
                                 const std::shared_ptr<outlook::MailItem>& item, const std::string& tolist,
                                 const std::string& cclist) {
  if (terminated_) return;
  GuardedSteps steps(mAppLog.get(), mTraceInfo, "StartMailView error ");
  steps.Trace("StartMailView called");
  if (mSecurityPopups) return;

  // A mail that was never sent (SentOn in 4501) has no folder yet; one
  // whose SentOn cannot be read, once more either, keeps it.
  bool include_folder = true;
  ReadAgainOnFailure(steps, [&] {
    if (platform::locale::Split(Required(item.get()).SentOn()).year > 2100) {
      steps.Trace("no SentOn so doint include folder");
      include_folder = false;
    }
  });
  // The subject is the granularizer's key to the record, so it is never
  // written blank for want of a read: a failed read is tried once more, and
  // a subject read neither time leaves this view unrecorded.
  std::string subject;
  if (!ReadAgainOnFailure(steps, [&] {
        std::string raw = Required(item.get()).Subject();
        steps.Trace("Convert subject back");
        subject = platform::locale::ThroughCodePage(raw);
      })) {
    steps.Trace(kSubjectUnread);
    return;
  }
  steps.Run([&] {
    steps.Trace("StartMailView, folder: " + Required(folder.get()).Name() + " subject: " + subject +
                " Mail To: " + tolist + " Mail CC: " + cclist);
  });

  // The guard probe: a refusal here (287) silences the add-in from the
  // next call on; this record is still written.
  auto probe = [&](const std::function<void()>& read) {
    if (steps.Attempt(read)) return;
    steps.Trace("security exception on StartMailView" + steps.failure().description);
    if (steps.failure().number == outlook::kErrorGuardRefused) {
      steps.Trace(kPopupSeen);
      Silence();
    }
  };
  probe([&] {
    steps.Trace(Padded("Mail SenderEmail:", 28) + Required(item.get()).SenderEmailAddress() +
                Padded(" Mail SenderName:", 29) + item->SenderName());
  });
  probe([&] { steps.Trace(Padded("Mail EntryID:", 28) + Required(item.get()).EntryID()); });

  // The sender is never guessed either: the name in the place of an address
  // that could not be read would be another value than the mail's. A read
  // the guard refused stays empty, as it would at every try; any other
  // failed read is tried once more, and a sender read neither time leaves
  // this view unrecorded.
  std::string address;
  std::string name;
  const auto read_or_refused = [&](const std::function<void()>& read) {
    return steps.Attempt(read) || steps.failure().number == outlook::kErrorGuardRefused;
  };
  const auto read_sender = [&] {
    address.clear();
    name.clear();
    return read_or_refused([&] { address = Required(item.get()).SenderEmailAddress(); }) &&
           (address.find('@') != std::string::npos ||
            read_or_refused([&] { name = Required(item.get()).SenderName(); }));
  };
  if (!read_sender() && !read_sender()) {
    steps.Trace(kSenderUnread);
    return;
  }
  const std::string sender = RecordSender(address, name);
  // One clock reading gives StartTime and the file's day, so a record built
  // in a day's last second goes into that day's file.
  const platform::locale::Date instant = platform::locale::Now();

  std::string record = "|StartTime:" + std::to_string(SecondsOfDay(instant));
  if (include_folder) {
    // A folder whose name cannot be read, once more either, leaves the
    // pair out.
    ReadAgainOnFailure(steps, [&] { record += "|OutlookFolder:" + RecordValue(Required(folder.get()).Name()); });
  }
  // The identifier holds the rest of the line: without it the line would
  // end here, with no subject for the granularizer to match. A failed read
  // is tried once more, and an identifier read neither time leaves this
  // view unrecorded. A read the guard refused is not tried again, which
  // would only put its prompt before the user once more, and still gives
  // that short line, as it has always done.
  std::string entry_id;
  const auto read_entry_id = [&] { return steps.Run([&] { entry_id = Required(item.get()).EntryID(); }); };
  if (read_entry_id() || (steps.failure().number != outlook::kErrorGuardRefused && read_entry_id())) {
    record += "|OutlookTo:" + RecordValue(tolist) + "|OutlookCc:" + RecordValue(cclist) +
              "|OutlookFrom:" + RecordValue(sender) + "|OutlookSubject:" + CleanField(subject) +
              "|OutlookEntryID:" + RecordValue(entry_id) + "|";
  } else if (steps.failure().number != outlook::kErrorGuardRefused) {
    steps.Trace(kEntryIdUnread);
    return;
  }

  // The whole line, its second included, is the key: only a repeat within
  // one second is dropped, whichever window built it.
  if (record == mLastRecord) return;
  std::string previous = std::move(mLastRecord);
  mLastRecord = std::move(record);
  // A line that did not reach the file is written once more; one that
  // reached it neither time does not count as written.
  if (!WriteEmailRecord(instant) && !WriteEmailRecord(instant)) mLastRecord = std::move(previous);
}

std::optional<std::string> MailsnapMain::BuildRecipList(int recipType,
                                                       const std::shared_ptr<outlook::MailItem>& item) {
  if (terminated_) return std::string();
  GuardedSteps steps(mAppLog.get(), mTraceInfo, "BuildRecipList error ");
  std::string result;
  std::string separator;
  steps.Trace("build recip list");
  // Only Outlook's refusal silences the add-in. Any other failed read ends
  // the walk: the list is unknown, and a list with a name or an address
  // missing, or a recipient put under the wrong type, is never handed on.
  auto read = [&](const std::function<void()>& step) {
    if (steps.Attempt(step)) return true;
    if (steps.failure().number == outlook::kErrorGuardRefused) {
      steps.Trace(kPopupSeen + steps.failure().description + " " + mErrorText);
      Silence();
    } else {
      steps.Trace("BuildRecipList error " + steps.failure().description);
    }
    return false;
  };
  // One walk over the recipients; false when a read failed.
  const auto walk = [&] {
    result.clear();
    separator.clear();
    std::shared_ptr<outlook::Recipients> recipients;
    int count = 0;
    mErrorText = "get recips";
    bool readable = read([&] {
      recipients = Required(item.get()).Recipients();
      count = recipients->Count();
    });
    for (int i = 1; readable && i <= count; ++i) {
      mErrorText = "go through recips";
      std::shared_ptr<outlook::Recipient> recipient;
      bool matches = false;
      std::string entry;
      readable = read([&] { recipient = recipients->Item(i); }) && read([&] {
        // Checked once, before either read: the operands of + are evaluated in any order.
        outlook::Recipient& checked = Required(recipient.get());
        steps.Trace("recip " + checked.Address() + " " + std::to_string(checked.Type()));
      }) && read([&] { matches = recipient->Type() == recipType; });
      if (!readable) break;
      if (!matches) continue;
      readable = read([&] { entry = recipient->Name(); }) && read([&] {
        std::string address = recipient->Address();
        if (address.find('@') != std::string::npos) entry += " (" + address + ")";
      });
      if (!readable) break;
      result += separator + entry;
      separator = ";";
    }
    return readable;
  };
  // A list not read whole is read once more, so that one failed call does
  // not leave the view unrecorded; not after a refusal, which has silenced
  // the add-in.
  const bool whole = !mSecurityPopups && (walk() || (!mSecurityPopups && walk()));
  steps.Trace("build recip list complete");
  // Once silenced, nothing read is ever written: the empty text, as for
  // every later call.
  if (mSecurityPopups) return std::string();
  if (!whole) return std::nullopt;
  return result;
}

bool MailsnapMain::WriteEmailRecord(platform::locale::Date instant) {
  GuardedSteps steps(mAppLog.get(), mTraceInfo, "FlushIt error ");
  steps.Trace("Write to file: " + mLastRecord);
  // A refused folder, a link, a FIFO or a folder at the file's place:
  // the utilities log why, and nothing is written.
  std::shared_ptr<platform::fso::TextStream> stream;
  steps.Run([&] {
    stream = Required(mCommonUtils.get()).OpenDataFile(EmailRecordFileName(instant), true,
                                                      platform::fso::ForAppending);
  });
  if (!stream) return false;
  // One write at the end of the file; after a torn last line (a writer
  // killed mid-line, a full disk) the line end comes first, so the new line
  // is never glued to the fragment.
  bool written = steps.Run([&] {
    std::string line = mLastRecord + kCrLf;
    if (!stream->EndsWithLineEnd()) line = kCrLf + line;
    stream->Write(line);
  });
  steps.Run([&] { stream->Close(); });
  return written;
}
