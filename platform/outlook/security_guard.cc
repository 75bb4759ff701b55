/*
 * Counts each guarded call since the last Set and raises 287 while refusing once the count reaches
 * from_call: with from_call 3, two calls pass.
 */
#include "platform/outlook/security_guard.h"

#include "platform/outlook/error.h"

namespace platform::outlook {

void SecurityGuard::Set(GuardSetting setting) {
  setting_ = setting;
  calls_ = 0;
}

void SecurityGuard::Check(std::string_view object, std::string_view call) {
  ++calls_;
  if (setting_.refuse && calls_ >= setting_.from_call) {
    Raise(object, call, "the e-mail security guard refused a guarded call", kErrorGuardRefused);
  }
}

}  // namespace platform::outlook
