// The `reg` command:
//   reg query  KEY [/v NAME]
//   reg add    KEY [/v NAME] [/t REG_SZ|REG_DWORD] [/d DATA] [/f]
//   reg delete KEY [/v NAME] [/f]
// KEY is a full key name (HKCU\Software\..., HKLM\..., or the long root
// names). Output follows the usual console form; the result is 0 on success
// and 1 on any error. Without /f, `add` refuses to replace an existing value
// and `delete` refuses to run: there is no interactive question.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace platform::win::tools {

// `args` are the words after the program name.
int RunRegCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace platform::win::tools
