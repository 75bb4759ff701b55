/*
 * Reads and extends the attachment list kept in its mail's record. The mail is reached through
 * Owner, which passes the member name to EnterOwner. Item and Add each return a new Attachment
 * holding its own copy of the name and bytes, so later changes to the list leave it unchanged.
 */
#include "platform/outlook/attachments.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/outlook/error.h"
#include "platform/outlook/mail_item.h"
#include "platform/outlook/session.h"

namespace platform::outlook {

std::shared_ptr<MailItem> Attachments::Owner(const char* member) const {
  return EnterOwner(mail_, *this, member);
}

int Attachments::Count() { return static_cast<int>(Owner("Count")->record().attachments.size()); }

std::shared_ptr<Attachment> Attachments::Item(int index) {
  auto mail = Owner("Item");
  const auto& attachments = mail->record().attachments;
  CheckIndex(Kind(), index, attachments.size());
  // CheckIndex has already rejected anything outside 1..count; with two attachments, Item(1) reads
  // element 0.
  const AttachmentRecord& a = attachments[index - 1];
  return std::make_shared<Attachment>(session_ref(), a.file_name, a.bytes);
}

std::shared_ptr<Attachment> Attachments::Add(const std::string& path) {
  auto mail = Owner("Add");
  std::error_code ec;
  // The error_code form does not throw. A missing path or a directory raises here.
  if (!std::filesystem::is_regular_file(path, ec)) Raise(Kind(), "Add", "cannot find the file " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in) Raise(Kind(), "Add", "cannot read the file " + path);
  // Only the last path component is kept as the name, and the whole file is read into bytes.
  AttachmentRecord a{std::filesystem::path(path).filename().string(),
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
  // bad() catches a read that failed part-way after the open succeeded.
  if (in.bad()) Raise(Kind(), "Add", "cannot read the file " + path);
  mail->mutable_record().attachments.push_back(a);
  return std::make_shared<Attachment>(session_ref(), a.file_name, a.bytes);
}

std::string Attachment::FileName() {
  Enter("FileName");
  return file_name_;
}

long Attachment::Size() {
  Enter("Size");
  return static_cast<long>(bytes_.size());
}

const std::vector<uint8_t>& Attachment::Bytes() {
  Enter("Bytes");
  return bytes_;
}

}  // namespace platform::outlook
