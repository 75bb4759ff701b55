// Reading one line of a slot's text forms (see slot.h), without the trace
// facility, so that a program that must not open trace files (the add-in's
// import) reads the lines the tracker and the granularizer write exactly as
// they do. Slot(std::string_view) is this reader with its trace around it.
#pragma once

#include <string>
#include <string_view>

#include "common/key_order.h"
#include "common/slot_map.h"
#include "common/version.h"

TV_VERSION_RECORD(slot_line_h)

// Which value a key given twice in one line keeps.
enum class RepeatedKey {
  kKeepLater,  // the tracker and the granularizer
  kKeepFirst,  // the work-log import
};

// Receives the pairs of a line in the order they stand in it; a key given
// twice comes twice.
class SlotLineVisitor {
 public:
  virtual ~SlotLineVisitor() = default;
  virtual void pair(std::string_view key, std::string_view value) = 0;
};

// Hands every pair of one line of either form, as readSlotLine reads them, to
// the visitor, which can pick the keys it wants without building a slot.
void visitSlotLine(std::string_view line, SlotLineVisitor& visitor);

// Adds the keys of one line of either form to `slot`. Never fails: text that
// does not follow the forms yields fewer keys or none. Pipe values lose their
// blanks at both ends; XML values are taken as they stand (see xmlUnescape).
void readSlotLine(std::string_view line, SlotMap& slot, RepeatedKey repeated = RepeatedKey::kKeepLater);

// Makes the slot hold the keys of the line and nothing else, as a fresh
// slot read with kKeepLater would; the slot's storage serves again.
void replaceWithSlotLine(std::string_view line, SlotMap& slot);

// Turns the XML form's escaped value text back into the value: the five
// entities (&amp; &lt; &gt; &quot; &apos;) and numeric character references
// (&#N; &#xH;, written out as UTF-8) become their characters. Anything else,
// such as a stray '&', an unknown entity, a reference to no character or
// "]]>", stays as it stands, so every value the writer escapes reads back
// unchanged.
std::string xmlUnescape(std::string_view text);
