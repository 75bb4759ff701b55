// The e-mail security guard test and its mark.
#include <string>
#include <variant>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/outlook_version.h"
#include "addin-shared/product_key.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin-shared/tallyvane_win32_api_calls.h"

namespace {

constexpr char kSecurityPopups[] = "Outlook Security Popups";
constexpr char kPolicyKey[] = "Software\\Policies\\Microsoft\\Security";
constexpr char kCheckAdminSettings[] = "CheckAdminSettings";

// Outlook's administrator settings apply when the policy value is present,
// not empty and not 0.
bool AdminSettingsApply(const RegistryData& policy) {
  if (const int32_t* number = std::get_if<int32_t>(&policy)) return *number != 0;
  const std::string& text = std::get<std::string>(policy);
  return !text.empty() && text != "0";
}

}  // namespace

bool TallyvaneCommonUtils::EmailObjectGuardInPlace() {
  GuardedSteps steps(log_, mTraceInfo, "EmailObjectGuardInPlace error ", " ", label_);
  bool in_place = false;
  std::string popups;
  // Read-only access: an ordinary user may not open the installation's key
  // for writing, and must still see the value the installation set.
  steps.Run("read popups value", [&] {
    popups = RegistryDataText(
        RegistryRead(HKEY_LOCAL_MACHINE, kProductKey, kSecurityPopups, kRegistryAccessQuery));
  });
  if (popups == "true") {
    steps.Trace("Popups says reg");
    return true;
  }
  if (popups == "false") {
    steps.Trace("No popups says reg ");
    return false;
  }
  steps.Run("check version", [&] {
    steps.Trace("Check for Outlook 2002");
    steps.Trace("Outlook version is " + version_);
    int major = OutlookMajorVersion(version_);
    if (major == 10) steps.Trace("Outlook version is 2002 so abandon ship");
    in_place = major == 10 || major == 9 || major == 8;
  });
  if (in_place) return true;
  steps.Run("check admin settings", [&] {
    steps.Trace("not 2002");
    RegistryData policy =
        RegistryRead(HKEY_CURRENT_USER, kPolicyKey, kCheckAdminSettings, kRegistryAccessAll);
    steps.Trace("server security settings: " + RegistryDataText(policy));
    if (AdminSettingsApply(policy)) {
      steps.Trace("server security settings enabled");
      in_place = true;
    }
  });
  return in_place;
}

void TallyvaneCommonUtils::MarkEmailObjectGuardInPlace() {
  GuardedSteps steps(log_, mTraceInfo, "MarkEmailObjectGuardInPlace error ", " ", label_);
  steps.Trace("MarkEmailObjectGuardInPlace");
  // The mark is an installation value: a user without the right to write
  // it gets a logged refusal, and the guard is still met at the next start.
  steps.Run("write popups value", [&] {
    if (RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, kSecurityPopups, "true") !=
        ERROR_SUCCESS) {
      throw step_error::PermissionDenied();
    }
  });
}
