// The e-mail security guard: one switch per session, shared by every add-in.
// Off, the guarded members run; refusing (optionally from the k-th guarded
// call on), they raise 287 as if the user had refused the prompt.
// Guarded: MailItem Recipients.Add, Send, SenderEmailAddress and EntryID,
// Recipient.Address, and reading AppointmentItem.Body.
#pragma once

#include <string_view>

namespace platform::outlook {

struct GuardSetting {
  bool refuse = false;
  int from_call = 1;  // counted over all guarded calls since the setting
};

class SecurityGuard {
 public:
  void Set(GuardSetting setting);
  const GuardSetting& Setting() const { return setting_; }

  // Counts the call; throws Error(287) while refusing.
  void Check(std::string_view object, std::string_view call);

 private:
  GuardSetting setting_;
  int calls_ = 0;
};

}  // namespace platform::outlook
