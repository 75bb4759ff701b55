// The mark of an activity copy: a user property of the copy that names the
// foreign appointment it was made from, by which an open of the appointment
// finds its copy instead of making another. The copy carries the mark, not
// the appointment, so that making or showing the copy never writes to an
// item the user did not change.
#pragma once

#include <memory>
#include <string>

namespace platform::outlook {
class Item;
class Items;
}  // namespace platform::outlook

// Writes the mark naming the appointment `original_id` into `copy`, before
// its first save: a copy is never stored without it, where the
// appointment's next open, not finding it, would make another.
void MarkActivityCopy(platform::outlook::Item& copy, const std::string& original_id);

// Whether `item` carries the mark naming the appointment `original_id`.
bool IsActivityCopyOf(platform::outlook::Item& item, const std::string& original_id);

// The item of `items` that carries the mark naming `original_id`, or null,
// found by the store's search on the mark. Every item is searched, not only
// those at the appointment's times: the user may have moved the copy since.
std::shared_ptr<platform::outlook::Item> FindActivityCopy(platform::outlook::Items& items,
                                                          const std::string& original_id);
