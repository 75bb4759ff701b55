// A node of the XML DOM subset the add-ins use: the first node a simple
// "a/b" path selects, its text, its serialisation.
//
// Nodes keep the parsed tree they belong to alive, so a node stays valid
// after its document has loaded another text.
#pragma once

#include <memory>
#include <string>

#include <pugixml.hpp>

namespace platform::xml {

class DOMNode {
 public:
  DOMNode(std::shared_ptr<pugi::xml_document> tree, pugi::xml_node node)
      : tree_(std::move(tree)), node_(node) {}
  virtual ~DOMNode() = default;

  // The first element, in document order, reached from this node by the
  // element names of `path` ("slot/StartTime"), or null. Paths hold names
  // and "/" only; anything else raises AutomationError.
  std::shared_ptr<DOMNode> selectSingleNode(const std::string& path) const;

  // The text of the node and everything under it, entities undone.
  std::string text() const;
  // Replaces the node's content with one text node; raises on a document.
  void set_text(const std::string& value);

  // The node's markup, written without added white space; "" for an empty
  // document.
  std::string xml() const;

  std::string nodeName() const { return node_.name(); }

 protected:
  std::shared_ptr<pugi::xml_document> tree_;
  pugi::xml_node node_;
};

}  // namespace platform::xml
