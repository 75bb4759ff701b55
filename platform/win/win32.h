// The Win32 subset that Tallyvane's product code is written against, as one
// include. Each facility has its own header and implementation file.
#pragma once

#include "platform/win/win32_types.h"
#if __has_include("platform/win/win32_kernel.h")
#include "platform/win/win32_kernel.h"
#endif
#if __has_include("platform/win/win32_system.h")
#include "platform/win/win32_system.h"
#endif
#if __has_include("platform/win/win32_registry.h")
#include "platform/win/win32_registry.h"
#endif
#if __has_include("platform/win/win32_user.h")
#include "platform/win/win32_user.h"
#endif
#if __has_include("platform/win/win32_shell.h")
#include "platform/win/win32_shell.h"
#endif
#if __has_include("platform/win/win32_dde.h")
#include "platform/win/win32_dde.h"
#endif
#if __has_include("platform/win/win32_psapi.h")
#include "platform/win/win32_psapi.h"
#endif
#if __has_include("platform/win/win32_version.h")
#include "platform/win/win32_version.h"
#endif
