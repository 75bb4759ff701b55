#include "addin/projects/project_store_text.h"

#include "platform/xml/dom_document.h"

namespace {

// The text of the element `path` selects, or nothing when there is none.
std::optional<std::string> ChildText(const platform::xml::DOMDocument& doc, const char* path) {
  auto node = doc.selectSingleNode(path);
  if (node == nullptr) return std::nullopt;
  return node->text();
}

// The index of the piece that closes the element `pieces[first]` opens,
// or `first` when it opens none, closes its own, or another element begins
// before the close: no join can then read as one project.
size_t ElementClose(const std::vector<std::string_view>& pieces, size_t first) {
  constexpr std::string_view kOpen = "<project>";
  constexpr std::string_view kClose = "</project>";
  if (pieces[first].find(kOpen) == std::string_view::npos || pieces[first].find(kClose) != std::string_view::npos) {
    return first;
  }
  for (size_t i = first + 1; i < pieces.size(); ++i) {
    if (pieces[i].find(kOpen) != std::string_view::npos) return first;
    if (pieces[i].find(kClose) != std::string_view::npos) return i;
  }
  return first;
}

}  // namespace

std::string xmlize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '>': out += "&gt;"; break;
      case '<': out += "&lt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      case '|': out += "&#124;"; break;
      // A reader turns a bare carriage return into a line feed, as XML
      // wants: as a reference it reads back as itself.
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ProjectElement(const StoredProject& p) {
  return "<project><name>" + xmlize(p.name) + "</name><subjrules>" + xmlize(p.subject_rule) +
         "</subjrules><peoplerules>" + xmlize(p.people_rule) + "</peoplerules><notsubjrules>" +
         xmlize(p.not_subject_rule) + "</notsubjrules><precedence>" + xmlize(p.precedence) +
         "</precedence><bcmbillable>" + (p.billable ? "True" : "False") + "</bcmbillable></project>";
}

std::vector<std::string_view> StorePieces(std::string_view value) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t bar = value.find('|'); bar != std::string_view::npos; bar = value.find('|', start)) {
    pieces.push_back(value.substr(start, bar - start));
    start = bar + 1;
  }
  if (start < value.size()) pieces.push_back(value.substr(start));
  return pieces;
}

ParsedPiece ParseProjectElement(std::string_view piece) {
  if (piece.empty()) return {std::nullopt, "empty piece"};
  platform::xml::DOMDocument doc;
  if (!doc.loadXML(std::string(piece))) return {std::nullopt, "not read: " + doc.parseError().reason};
  if (doc.selectSingleNode("project") == nullptr) return {std::nullopt, "not a project element"};
  std::optional<std::string> name = ChildText(doc, "project/name");
  if (!name) return {std::nullopt, "no name"};
  StoredProject project;
  project.name = std::move(*name);
  project.subject_rule = ChildText(doc, "project/subjrules").value_or("");
  project.people_rule = ChildText(doc, "project/peoplerules").value_or("");
  project.not_subject_rule = ChildText(doc, "project/notsubjrules").value_or("");
  std::string precedence = ChildText(doc, "project/precedence").value_or("");
  project.precedence = precedence == "1" || precedence == "3" ? precedence : "2";
  project.billable = ChildText(doc, "project/bcmbillable").value_or("") == "True";
  return {std::move(project), ""};
}

std::vector<StoredPiece> ReadStore(std::string_view value) {
  std::vector<std::string_view> pieces = StorePieces(value);
  std::vector<StoredPiece> read;
  read.reserve(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    StoredPiece piece{pieces[i], ParseProjectElement(pieces[i])};
    size_t close = piece.parsed.project ? i : ElementClose(pieces, i);
    if (close != i) {
      // The pieces lie in the value one after another, so the span from
      // the first to the last is their join with each "|" in its place.
      std::string_view joined(pieces[i].data(), pieces[close].data() + pieces[close].size() - pieces[i].data());
      ParsedPiece whole = ParseProjectElement(joined);
      if (whole.project) {
        piece = {joined, std::move(whole)};
        i = close;
      }
    }
    read.push_back(std::move(piece));
  }
  return read;
}
