// How a window's text is answered to WM_GETTEXTLENGTH and WM_GETTEXT, by
// DefWindowProc for our own windows and on behalf of other processes'.
#pragma once

#include <string>

#include "platform/win/sim/desktop_state.h"
#include "platform/win/win32_user.h"

namespace platform::win {

// The control text when the window has one, else its title.
const std::string& AnsweredText(const sim::Window& window);

// WM_GETTEXTLENGTH: the length. WM_GETTEXT: copies at most wparam - 1
// characters to the buffer in lparam, terminated, and returns the count.
LRESULT AnswerTextMessage(const std::string& text, UINT msg, WPARAM wparam, LPARAM lparam);

bool IsTextMessage(UINT msg);

}  // namespace platform::win
