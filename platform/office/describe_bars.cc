/*
 * Turns bar specs into indented text, with a header line for each bar and a numbered line for each
 * control, and pop-up entries nested below their pop-up.
 */
#include "platform/office/describe_bars.h"

namespace platform::office {
namespace {

const char* TypeName(int type) {
  switch (type) {
    case kControlButton:
      return "button";
    case kControlComboBox:
      return "combo box";
    case kControlPopup:
      return "pop-up";
    default:
      return "control";
  }
}

void DescribeControls(const std::vector<ControlSpec>& controls, const std::string& indent, std::string& out) {
  int position = 0;
  for (const auto& c : controls) {
    // Numbering restarts at 1 on each level; unknown types print as "control".
    out += indent + std::to_string(++position) + " " + TypeName(c.type);
    if (c.BuiltIn()) out += " id " + std::to_string(c.id);
    out += " \"" + c.caption + "\"";
    if (!c.tag.empty()) out += " tag \"" + c.tag + "\"";
    if (c.temporary) out += " temporary";
    if (!c.visible) out += " hidden";
    if (!c.enabled) out += " disabled";
    out += "\n";
    // Entries go two spaces deeper than their pop-up; a control without children adds nothing
    // here.
    DescribeControls(c.children, indent + "  ", out);
  }
}

}  // namespace

std::string DescribeBars(const std::vector<BarSpec>& bars) {
  std::string out;
  for (const auto& bar : bars) {
    out += "\"" + bar.name + "\" " + (bar.visible ? "visible" : "hidden") + " position " +
           std::to_string(bar.position) + "\n";
    DescribeControls(bar.controls, "  ", out);
  }
  return out;
}

}  // namespace platform::office
