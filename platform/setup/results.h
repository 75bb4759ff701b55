// Exit codes of the installer stand-ins, as the installer service gives them.
#pragma once

namespace platform::setup {

inline constexpr int kSuccess = 0;
inline constexpr int kInstallFailure = 1603;     // a fatal error; nothing was left half-done
inline constexpr int kUnknownProduct = 1605;     // the product is not installed
inline constexpr int kAlreadyInstalled = 1638;   // another copy is installed
inline constexpr int kInvalidCommandLine = 1639;

}  // namespace platform::setup
