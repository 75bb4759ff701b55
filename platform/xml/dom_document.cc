#include "platform/xml/dom_document.h"

#include <algorithm>

#include "platform/xml/forbidden_markup.h"

namespace platform::xml {
namespace {

// Everything a stored view definition may hold, white space included, so
// that loading and writing it back changes nothing that matters. Read as a
// fragment so that text beside the document element is kept, and refused
// below, rather than dropped without a word.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                                   pugi::parse_wconv_attribute | pugi::parse_declaration |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata |
                                   pugi::parse_fragment;

// Error codes: the parser's own status numbers, and these for our checks.
constexpr long kRefusedMarkup = 100;
constexpr long kNotOneDocumentElement = 101;

bool IsBlank(const char* s) {
  return std::all_of(s, s + std::char_traits<char>::length(s),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Exactly one element at the top, and no text beside it.
bool HasOneDocumentElement(const pugi::xml_document& doc) {
  int elements = 0;
  for (pugi::xml_node n : doc.children()) {
    if (n.type() == pugi::node_element) ++elements;
    if (n.type() == pugi::node_cdata || (n.type() == pugi::node_pcdata && !IsBlank(n.value()))) {
      return false;
    }
  }
  return elements == 1;
}

}  // namespace

DOMDocument::DOMDocument() : DOMNode(std::make_shared<pugi::xml_document>(), {}) {
  node_ = *tree_;
}

void DOMDocument::Fail(long code, size_t offset, const std::string& text, std::string reason) {
  offset = std::min(offset, text.size());
  const size_t line_start = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
  parse_error_.errorCode = code;
  parse_error_.reason = std::move(reason);
  parse_error_.line = 1 + static_cast<long>(std::count(text.begin(), text.begin() + offset, '\n'));
  parse_error_.linepos =
      1 + static_cast<long>(line_start == std::string::npos ? offset : offset - line_start - 1);
}

bool DOMDocument::loadXML(const std::string& text) {
  // A fresh tree each time: nodes handed out earlier keep the old one.
  tree_ = std::make_shared<pugi::xml_document>();
  node_ = *tree_;
  parse_error_ = ParseError();

  if (auto problem = FindForbiddenMarkup(text)) {
    Fail(kRefusedMarkup, problem->offset, text, problem->reason);
  } else {
    auto parsed = std::make_shared<pugi::xml_document>();
    pugi::xml_parse_result result =
        parsed->load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
      Fail(result.status, static_cast<size_t>(result.offset), text, result.description());
    } else if (!HasOneDocumentElement(*parsed)) {
      Fail(kNotOneDocumentElement, text.size(), text,
           "A document must hold exactly one top-level element and no text beside it.");
    } else {
      tree_ = std::move(parsed);
      node_ = *tree_;
      return true;
    }
  }
  return false;
}

}  // namespace platform::xml
