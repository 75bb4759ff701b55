#include "tracker/control_text.h"

#include <vector>

#include "common/version.h"

TV_VERSION_RECORD(control_text_cc)

namespace tracker {
namespace {

// One query with the time limit; false when the program did not answer.
bool query(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) {
  return SendMessageTimeout(window, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                            kControlTextTimeoutMs, result) != 0;
}

}  // namespace

std::string getControlText(HWND window) {
  DWORD_PTR length = 0;
  if (!query(window, WM_GETTEXTLENGTH, 0, 0, &length)) return std::string();
  if (length > kMaxControlText) length = kMaxControlText;
  std::vector<char> buffer(length + 1, '\0');
  DWORD_PTR copied = 0;
  if (!query(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), &copied)) {
    return std::string();
  }
  buffer.back() = '\0';  // the other program may not have terminated it
  return std::string(buffer.data());
}

}  // namespace tracker
