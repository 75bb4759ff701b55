// The import's readers of outside text on any bytes: a granule line as the
// import reads it, and the bookkeeping text. Nothing may crash; a
// bookkeeping text that reads writes back to a text that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "addin/worklog/import_marks.h"
#include "addin/worklog/slot_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto fields = SlotFields::Read(SlotFields::Bounded(std::string(text)))) {
    (void)fields->Text("StartTime");
    (void)fields->Text("EndTime");
  }
  // Any real day may have an entry.
  constexpr int32_t kLastDay = 99991231;
  if (auto marks = ImportMarks::Parse(text, kLastDay)) {
    auto again = ImportMarks::Parse(marks->Text(), kLastDay);
    if (!again || again->Text() != marks->Text()) std::abort();
  }
  return 0;
}
