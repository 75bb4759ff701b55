#include "platform/win/administrator.h"

#include <cstdlib>
#include <cstring>

namespace platform::win {

bool UserIsAdministrator() {
  // Read on every call: tests and scripts switch it between steps.
  const char* v = std::getenv("TALLYVANE_ADMIN");
  return v == nullptr || std::strcmp(v, "0") != 0;
}

}  // namespace platform::win
