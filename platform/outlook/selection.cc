/*
 * Serves the items fixed at construction; each call enters the session first, and Item maps its
 * 1-based index onto the list.
 */
#include "platform/outlook/selection.h"

#include "platform/outlook/error.h"

namespace platform::outlook {

int Selection::Count() {
  Enter("Count");
  return static_cast<int>(items_.size());
}

std::shared_ptr<Item> Selection::Item(int index) {
  Enter("Item");
  CheckIndex(Kind(), index, items_.size());
  return items_[index - 1];
}

}  // namespace platform::outlook
