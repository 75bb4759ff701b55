/*
 * Collects subjects of items left unchanged; instances nested inside the first add to its list,
 * and only that first one shows them in one message box.
 */
#include "addin/projects/unchanged_items.h"

#include "platform/ui/message_box.h"

namespace {

constexpr char kNotChanged[] = "The project could not be set on these items. They were left as they were:";

}  // namespace

UnchangedItems::UnchangedItems(UnchangedItems*& running, const bool& silenced)
    : running_(running), silenced_(silenced), list_(running != nullptr ? running : this) {
  if (running_ == nullptr) running_ = this;
}

UnchangedItems::~UnchangedItems() {
  if (running_ == this) running_ = nullptr;
}

void UnchangedItems::Add(std::string subject) { list_->subjects_.push_back(std::move(subject)); }

void UnchangedItems::Tell() {
  if (list_ != this || subjects_.empty() || silenced_) return;
  std::string text = kNotChanged;
  for (const std::string& subject : subjects_) text += "\n" + subject;
  // Clearing lets a later Tell show only items added since.
  subjects_.clear();
  platform::ui::MsgBox(text);
}
