// What the mail side did, for tests and the host: every mail shown in a window
// and every mail sent, with a snapshot of what it held at that moment.
#pragma once

#include <string>
#include <vector>

#include "platform/outlook/item_record.h"

namespace platform::outlook {

struct MailLogEntry {
  enum class Kind { kDisplayed, kSent };
  Kind kind = Kind::kDisplayed;
  std::vector<RecipientRecord> recipients;
  std::string subject;
  std::string body;
  std::string html_body;
  std::vector<AttachmentRecord> attachments;
  std::string eml_path;  // the file written for a sent mail
};

}  // namespace platform::outlook
