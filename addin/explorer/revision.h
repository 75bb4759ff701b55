// The revision text that the window classes write into their start-up log
// lines, so a log names the build that wrote it.
#pragma once

inline constexpr const char* kExplorerRevision = "addin/explorer 2.1";
