// A sent mail as an .eml file (RFC 5322 with MIME) that a person can open in
// any mail program: plain body, HTML body when there is one (alone when the
// plain body is empty), attachments.
// Header texts cannot break the header: line breaks are removed and anything
// outside printable ASCII is encoded.
#pragma once

#include <string>

#include "platform/outlook/item_record.h"

namespace platform::outlook {

// The whole message text; `date` is an RFC 5322 date ("Mon, 05 Jan 2009
// 09:05:00 +0000"), `unique` (letters, digits, ".") makes the MIME
// boundaries and the Message-ID unique. The sender is the record's sender
// name and address.
std::string ComposeEml(const ItemRecord& mail, const std::string& date, const std::string& unique);

// Writes the mail into `folder` (created owner-only) under a new name, never
// over an existing file. Returns the path; throws Error when it cannot.
std::string WriteEml(const std::string& folder, const ItemRecord& mail);

}  // namespace platform::outlook
