/*
 * Reads and writes a node of a pugixml tree: finds the first element on a simple path, gathers or
 * replaces its text, and prints its markup. selectSingleNode first turns the path into checked
 * element-name steps, then searches depth-first from node_. A match comes back as a new DOMNode
 * sharing tree_, so it keeps the tree alive. text walks the subtree without recursion, and xml
 * prints the subtree raw in UTF-8.
 */
#include "platform/xml/dom_node.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "platform/office/automation_error.h"

namespace platform::xml {
namespace {

using office::AutomationError;

bool IsNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':' || c >= 0x80;
}

// Splits on every '/'. An empty step (from "", "a//b", "/a" or "a/") raises, and so does a step
// that starts with a digit, '-' or '.'; either way the search never runs. Example:
// "slot/StartTime" gives {"slot", "StartTime"}.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> steps;
  std::string_view rest = path;
  while (true) {
    const size_t slash = rest.find('/');
    std::string_view step = rest.substr(0, slash);
    bool valid = !step.empty() && !(step[0] >= '0' && step[0] <= '9') && step[0] != '-' &&
                 step[0] != '.';
    for (unsigned char c : step) valid = valid && IsNameChar(c);
    if (!valid) {
      throw AutomationError(office::kErrInvalidCall,
                            "selectSingleNode supports only element paths like \"a/b\": " + path);
    }
    steps.emplace_back(step);
    if (slash == std::string_view::npos) return steps;
    rest.remove_prefix(slash + 1);
  }
}

// Depth-first over the children named by each step, so that the first match
// in document order wins even when an earlier branch has no deeper match.
pugi::xml_node FirstMatch(pugi::xml_node from, const std::vector<std::string>& steps, size_t i) {
  for (pugi::xml_node child = from.child(steps[i].c_str()); child;
       child = child.next_sibling(steps[i].c_str())) {
    if (i + 1 == steps.size()) return child;
    if (pugi::xml_node found = FirstMatch(child, steps, i + 1)) return found;
  }
  return {};
}

}  // namespace

std::shared_ptr<DOMNode> DOMNode::selectSingleNode(const std::string& path) const {
  const auto steps = SplitPath(path);
  pugi::xml_node found = FirstMatch(node_, steps, 0);
  // Returns null when nothing matches; a match gets its own DOMNode over the same shared tree.
  return found ? std::make_shared<DOMNode>(tree_, found) : nullptr;
}

std::string DOMNode::text() const {
  std::string out;
  // A text or CDATA node is its own text, since it has no children for the walk below to visit.
  if (node_.type() == pugi::node_pcdata || node_.type() == pugi::node_cdata) return node_.value();
  // Iterative walk: a deeply nested document must not exhaust the stack.
  for (pugi::xml_node n = node_.first_child(); n && n != node_;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != node_ && !n.next_sibling()) n = n.parent();
    if (n != node_) n = n.next_sibling();
  }
  return out;
}

void DOMNode::set_text(const std::string& value) {
  if (node_.type() != pugi::node_element) {
    throw AutomationError(office::kErrInvalidCall, "text can be set only on an element");
  }
  while (node_.first_child()) node_.remove_child(node_.first_child());
  node_.append_child(pugi::node_pcdata).set_value(value.c_str());
}

std::string DOMNode::xml() const {
  std::ostringstream out;
  node_.print(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

}  // namespace platform::xml
