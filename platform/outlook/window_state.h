// The life of an explorer or item window. A closing window still answers
// (its Close event reads Caption); a closed one raises on every call.
#pragma once

namespace platform::outlook {

enum class WindowState { kOpening, kOpen, kClosing, kClosed };

}  // namespace platform::outlook
