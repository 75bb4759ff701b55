/*
 * Reads and writes a journal entry's type text, kept in the record's journal_type field.
 */
#include "platform/outlook/journal_item.h"

namespace platform::outlook {

std::string JournalItem::Type() {
  Enter("Type");
  return record().journal_type;
}

void JournalItem::SetType(const std::string& type) { SetField(&ItemRecord::journal_type, type, "Type"); }

}  // namespace platform::outlook
