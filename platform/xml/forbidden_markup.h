// The document-level checks that the XML DOM makes before it parses: no
// document type declaration (so no entity is ever declared, let alone
// fetched from outside) and no reference to anything but the five
// predefined entities and valid character references.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::xml {

struct MarkupProblem {
  size_t offset;       // byte offset of the offending markup
  std::string reason;  // for parseError.reason
};

// Scans `text` outside comments, CDATA sections and processing
// instructions; the first problem found, or nothing.
std::optional<MarkupProblem> FindForbiddenMarkup(std::string_view text);

}  // namespace platform::xml
