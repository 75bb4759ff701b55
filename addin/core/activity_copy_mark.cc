#include "addin/core/activity_copy_mark.h"

#include "addin-shared/entry_id.h"
#include "platform/outlook/item.h"
#include "platform/outlook/items.h"
#include "platform/outlook/user_properties.h"
#include "platform/outlook/variant.h"

namespace {

constexpr char kCopiedFromProperty[] = "Copied From";

}  // namespace

void MarkActivityCopy(platform::outlook::Item& copy, const std::string& original_id) {
  auto properties = copy.UserProperties();
  auto mark = properties->Item(kCopiedFromProperty);
  if (mark == nullptr) mark = properties->Add(kCopiedFromProperty, platform::outlook::kOlText, false);
  mark->SetValue(original_id);
}

bool IsActivityCopyOf(platform::outlook::Item& item, const std::string& original_id) {
  auto mark = item.UserProperties()->Item(kCopiedFromProperty);
  return mark != nullptr && SameEntryID(platform::outlook::VariantText(mark->Value()), original_id);
}

std::shared_ptr<platform::outlook::Item> FindActivityCopy(platform::outlook::Items& items,
                                                          const std::string& original_id) {
  // An empty id names no appointment, and the filter's quotes cannot hold
  // one of their own: neither can be a mark's.
  if (original_id.empty() || original_id.find('"') != std::string::npos) return nullptr;
  // The store's search, not a walk of the folder: reports ask for every
  // appointment of their days. The search compares texts in any case; the
  // mark must name the appointment exactly.
  auto marked = items.Restrict(std::string("[") + kCopiedFromProperty + "] = \"" + original_id + "\"");
  for (int index = 1, count = marked->Count(); index <= count; ++index) {
    auto item = marked->Item(index);
    if (IsActivityCopyOf(*item, original_id)) return item;
  }
  return nullptr;
}
