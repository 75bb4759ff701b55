// The attachments of a mail. Add copies the file's bytes at the call, so the
// caller may delete the file right after; a missing file raises.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/session_object.h"

namespace platform::outlook {

class MailItem;
class Attachment;

class Attachments : public SessionObject {
 public:
  Attachments(std::weak_ptr<Session> session, std::shared_ptr<MailItem> mail)
      : SessionObject(std::move(session), "Attachments"), mail_(std::move(mail)) {}

  int Count();
  std::shared_ptr<Attachment> Item(int index);  // from 1
  std::shared_ptr<Attachment> Add(const std::string& path);

 private:
  std::shared_ptr<MailItem> Owner(const char* member) const;
  std::shared_ptr<MailItem> mail_;
};

class Attachment : public SessionObject {
 public:
  Attachment(std::weak_ptr<Session> session, std::string file_name, std::vector<uint8_t> bytes)
      : SessionObject(std::move(session), "Attachment"), file_name_(std::move(file_name)), bytes_(std::move(bytes)) {}

  std::string FileName();
  long Size();
  const std::vector<uint8_t>& Bytes();

 private:
  std::string file_name_;
  std::vector<uint8_t> bytes_;
};

}  // namespace platform::outlook
