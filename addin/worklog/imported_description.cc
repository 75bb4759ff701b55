/*
 * Reads and writes the ImportedDescription property, so the import can tell a Description the user
 * changed from the text it last wrote itself.
 */
#include "addin/worklog/imported_description.h"

#include "platform/outlook/outlook.h"

using platform::outlook::VariantText;

std::optional<std::string> UserDescription(platform::outlook::UserProperties& properties) {
  auto imported = properties.Item(kImportedDescription);
  auto current = properties.Item("Description");
  // Lacking either property, there is nothing to compare, so the description counts as the
  // import's.
  if (imported == nullptr || current == nullptr) return std::nullopt;
  std::string description = VariantText(current->Value());
  if (description == VariantText(imported->Value())) return std::nullopt;
  return description;
}

void RecordImportedDescription(platform::outlook::UserProperties& properties, const std::string& description) {
  auto imported = properties.Item(kImportedDescription);
  if (imported == nullptr) imported = properties.Add(kImportedDescription, platform::outlook::kOlText, false);
  imported->SetValue(description);
}
