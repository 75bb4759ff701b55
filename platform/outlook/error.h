// The one error type of the mail-and-calendar stand-in: every failed call
// throws it with a number and a description that names the object and the
// call ("MAPIFolder.Folders.Item: no folder named \"Work\""). Callers log the
// description and go on; only 287 carries a meaning of its own.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::outlook {

// The e-mail security guard refused a guarded call.
constexpr long kErrorGuardRefused = 287;
// Any other failure of a call into the object model.
constexpr long kErrorCallFailed = 440;

class Error : public std::runtime_error {
 public:
  Error(long number, const std::string& description);

  long Number() const { return number_; }
  std::string Description() const { return what(); }

 private:
  long number_;
};

// Throws Error(number, "<object>.<call>: <problem>").
[[noreturn]] void Raise(std::string_view object, std::string_view call, std::string_view problem,
                        long number = kErrorCallFailed);

// Raises "<object>.Item: index N is out of range" unless 1 <= index <= count.
void CheckIndex(std::string_view object, int index, size_t count);

}  // namespace platform::outlook
