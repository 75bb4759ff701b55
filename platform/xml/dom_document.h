// The XML document of the DOM subset: load a text, ask it for nodes, write
// it back out.
//
// Never resolves an external entity: a document with a document type
// declaration, or with a reference to anything but the five predefined
// entities and character references, is refused with a parse error.
#pragma once

#include <string>

#include "platform/xml/dom_node.h"

namespace platform::xml {

struct ParseError {
  long errorCode = 0;  // 0 after a successful load
  std::string reason;
  long line = 0;  // 1-based
  long linepos = 0;  // 1-based column (in bytes)
};

class DOMDocument : public DOMNode {
 public:
  DOMDocument();

  // Parses `text` (UTF-8). False on a malformed or refused document, which
  // leaves the document empty and parseError() saying why and where.
  bool loadXML(const std::string& text);
  const ParseError& parseError() const { return parse_error_; }

 private:
  void Fail(long code, size_t offset, const std::string& text, std::string reason);

  ParseError parse_error_;
};

}  // namespace platform::xml
