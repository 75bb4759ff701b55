// TallyvaneUtils: registry values with defaults.
#include "addin-shared/guarded_steps.h"
#include "addin-shared/product_key.h"
#include "addin-shared/step_error.h"
#include "addin/core/registry_write_journal.h"
#include "addin/core/tallyvane_utils.h"

namespace {

// An empty key means the product key; the static copy lets a reference be returned for that case,
// while any other key is the caller's own string.
const std::string& KeyOrProductKey(const std::string& key) {
  static const std::string product_key = kProductKey;
  return key.empty() ? product_key : key;
}

// A refused write returns the registry's status rather than raising; it
// must still leave a line, and the caller must learn of it.
void RequireWritten(LSTATUS status) {
  // Turns a refused status into a raised error, so the surrounding step logs it and the caller's
  // success flag stays false.
  if (status != ERROR_SUCCESS) throw step_error::InvalidArgument("registry error " + std::to_string(status));
}

// Runs `write` of `value` under `key`, noted in `journal` when there is one.
template <typename Write>
void Noted(RegistryWriteJournal* journal, HKEY area, const std::string& key, const std::string& value,
           const Write& write) {
  // The journal is told of the value before and after the write, around the whole step.
  if (journal) journal->NoteBefore(area, key, value);
  write();
  if (journal) journal->NoteAfter(area, key, value);
}

}  // namespace

RegistryData TallyvaneUtils::GetRegistryValue(const std::string& value, const std::string& key,
                                              HKEY area, REGSAM access) {
  GuardedSteps steps(log_, mTraceInfo, "GetRegistryValue error ", " ", label_);
  RegistryData result = std::string();
  // A failed read keeps the empty text, so callers get an empty result rather than an error.
  steps.Run([&] { result = RegistryRead(area, KeyOrProductKey(key), value, access); });
  return result;
}

bool TallyvaneUtils::GetBoolRegistryValue(bool defValue, const std::string& value,
                                          const std::string& key, HKEY area) {
  GuardedSteps steps(log_, mTraceInfo, "GetBoolRegistryValue error ", " ", label_);
  bool result = defValue;
  // A failed read keeps defValue, as does any stored text other than the two flags.
  steps.Run([&] {
    // Compared with case: "True" is neither flag and gives the default.
    std::string text =
        RegistryDataText(RegistryRead(area, KeyOrProductKey(key), value, kRegistryAccessAll));
    if (text == "true") result = true;
    if (text == "false") result = false;
  });
  return result;
}

bool TallyvaneUtils::SetRegistryValue(const std::string& value, const std::string& strvalue,
                                      const std::string& key, HKEY area) {
  GuardedSteps steps(log_, mTraceInfo, "SetRegistryValue error ", " ", label_);
  steps.Trace("SetRegistryValue: " + value + " to " + strvalue);
  bool stored = false;
  // The journal sees the same key the write uses: the product key when `key` is empty.
  Noted(journal_, area, KeyOrProductKey(key), value, [&] {
    steps.Run([&] {
      RequireWritten(RegistryWriteString(area, KeyOrProductKey(key), value, strvalue));
      stored = true;
    });
  });
  return stored;
}

bool TallyvaneUtils::DeleteRegistryValue(const std::string& value, const std::string& key,
                                         HKEY area) {
  GuardedSteps steps(log_, mTraceInfo, "DelRegistryValue error ", " ", label_);
  steps.Trace("DeleteRegistryValue: " + value);
  bool gone = false;
  Noted(journal_, area, KeyOrProductKey(key), value, [&] {
    steps.Run([&] {
      const LSTATUS status = RegistryDeleteValue(area, KeyOrProductKey(key), value);
      // A value that is already absent counts as gone, so deleting twice returns true both times;
      // other refusals are raised and leave gone false.
      if (status != ERROR_FILE_NOT_FOUND) RequireWritten(status);
      gone = true;
    });
  });
  return gone;
}

bool TallyvaneUtils::SetBoolRegistryValue(const std::string& value, bool strvalue,
                                          const std::string& key, HKEY area) {
  GuardedSteps steps(log_, mTraceInfo, "SetBoolRegistryValue error ", " ", label_);
  // The trace shows "True" or "False", but the stored text is lowercase, the only form
  // GetBoolRegistryValue accepts.
  steps.Trace("SetBoolRegistryValue: " + value + " to " + (strvalue ? "True" : "False"));
  bool stored = false;
  Noted(journal_, area, KeyOrProductKey(key), value, [&] {
    steps.Run([&] {
      RequireWritten(RegistryWriteString(area, KeyOrProductKey(key), value, strvalue ? "true" : "false"));
      stored = true;
    });
  });
  return stored;
}

RegistryWriteJournal* TallyvaneUtils::RecordWritesIn(RegistryWriteJournal* journal) {
  // Callers can restore the earlier journal by passing the returned one back; null stops the
  // noting.
  RegistryWriteJournal* previous = journal_;
  journal_ = journal;
  return previous;
}

bool TallyvaneUtils::PutBackRegistryWrites(RegistryWriteJournal& journal) {
  GuardedSteps steps(log_, mTraceInfo, "PutBackRegistryWrites error ", " ", label_);
  // The result is whether PutBack ran through without raising; a failure is logged.
  return steps.Run([&] { journal.PutBack(); });
}
