// The subfolders of a folder (or the top folders of the namespace, one per
// store), in creation order. Item(name) raises when there is none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/outlook/session_object.h"

namespace platform::outlook {

class MAPIFolder;

class Folders : public SessionObject {
 public:
  // parent_id 0: the top folders.
  Folders(std::weak_ptr<Session> session, int64_t parent_id)
      : SessionObject(std::move(session), "Folders"), parent_id_(parent_id) {}

  int Count();
  std::shared_ptr<MAPIFolder> Item(int index);  // from 1
  std::shared_ptr<MAPIFolder> Item(const std::string& name);
  // `type` is a default-folder number giving the kind (9 calendar, 6 mail,
  // ...); -1 takes the parent's kind. A calendar folder gets the standard
  // calendar views. Raises for a duplicate name or under the top level.
  std::shared_ptr<MAPIFolder> Add(const std::string& name, int type = -1);

 private:
  int64_t parent_id_;
};

}  // namespace platform::outlook
