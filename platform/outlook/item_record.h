// What the store keeps of one item: every property of every item kind the
// stand-in models, with its user properties, recipients and attachments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outlook/variant.h"

namespace platform::outlook {

// SentOn of a mail that was never sent: 1 January 4501.
constexpr double kNeverSent = 949998.0;

struct UserPropertyRecord {
  std::string name;
  int type = kOlText;
  Variant value;
  bool operator==(const UserPropertyRecord&) const = default;
};

struct RecipientRecord {
  int type = 1;  // 1 To, 2 Cc, 3 Bcc
  std::string name;
  std::string address;
  bool operator==(const RecipientRecord&) const = default;
};

struct AttachmentRecord {
  std::string file_name;
  std::vector<uint8_t> bytes;
  bool operator==(const AttachmentRecord&) const = default;
};

struct RecurrenceRecord {
  int type = 0;  // 0 daily, 1 weekly, 2 monthly, 3 month-Nth, 5 yearly, 6 year-Nth
  int interval = 1;
  int day_of_week_mask = 0;  // Sunday 1, Monday 2 ... Saturday 64
  int day_of_month = 0;
  int month_of_year = 0;
  int instance = 0;  // 1..4, 5 = last
  double pattern_start = 0;
  double pattern_end = 950362;  // no end date: 31 December 4501, as Outlook keeps it
};

struct ItemRecord {
  int64_t id = 0;  // 0 until first stored
  int64_t folder_id = 0;
  std::string message_class;
  std::string subject;
  std::string body;
  std::string html_body;
  double start = 0;  // whole minutes, as stored
  double end = 0;
  bool all_day = false;
  bool is_recurring = false;
  bool reminder_set = false;
  bool reminder_play_sound = false;
  std::string mileage;
  std::string billing_information;
  std::string companies;
  std::string categories;
  std::string net_meeting_doc_path;
  std::string journal_type;
  double sent_on = kNeverSent;
  std::string sender_name;
  std::string sender_email;
  RecurrenceRecord recurrence;
  std::vector<UserPropertyRecord> user_properties;
  std::vector<RecipientRecord> recipients;
  std::vector<AttachmentRecord> attachments;
};

}  // namespace platform::outlook
