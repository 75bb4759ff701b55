// Feeds outside text to the XML DOM's loader. Beyond not crashing: a text
// that loads must write out as a text that loads again, and a refused one
// must leave the document empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/xml/dom_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::xml::DOMDocument doc;
  if (!doc.loadXML(text)) {
    if (!doc.xml().empty() || doc.parseError().reason.empty()) abort();
    return 0;
  }
  const std::string written = doc.xml();
  for (const char* path : {"slot/StartTime", "view/displaytimeunits", "project/name"}) {
    if (auto node = doc.selectSingleNode(path)) node->text();
  }
  platform::xml::DOMDocument again;
  if (!again.loadXML(written)) abort();
  return 0;
}
