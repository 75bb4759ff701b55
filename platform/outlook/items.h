// The items of a folder (live: Count and Item follow later saves, moves and
// deletions) or the result of Restrict (a snapshot of the matches, in source
// order). Store order is creation order unless Sort was called.
//
// ItemAdd is queued (delivered at the next pump) when an item is first stored
// in the folder, moved or sent into it; every live collection of the folder
// raises it, a Restrict result never does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/outlook/events.h"
#include "platform/outlook/session_object.h"

namespace platform::outlook {

class Item;
class ItemBatch;

class Items : public SessionObject, public std::enable_shared_from_this<Items> {
 public:
  // A live collection of the folder's items.
  static std::shared_ptr<Items> ForFolder(const std::shared_ptr<Session>& session, int64_t folder_id);

  int Count();
  std::shared_ptr<platform::outlook::Item> Item(int index);  // from 1
  // The first item whose Subject equals `subject`; raises when none does.
  std::shared_ptr<platform::outlook::Item> Item(const std::string& subject);
  std::shared_ptr<platform::outlook::Item> GetFirst();  // null when empty
  // A new unsaved item of the folder. The class is `message_class` when a
  // form of it is published or it is a standard or fixture class, else the
  // folder's default.
  std::shared_ptr<platform::outlook::Item> Add(const std::string& message_class = "");
  // The matches, in this collection's order; raises on a bad filter.
  std::shared_ptr<Items> Restrict(const std::string& filter);
  // The oldest match (store order), or null.
  std::shared_ptr<platform::outlook::Item> Find(const std::string& filter);
  // Sorts in place by "[Start]", ascending and stable; another property raises.
  void Sort(const std::string& property);
  bool IncludeRecurrences();

  Event<const std::shared_ptr<platform::outlook::Item>&> OnItemAdd;

  // Internal: keeps the shared_ptr constructor reachable for make_shared.
  struct Token {};
  Items(Token, std::weak_ptr<Session> session, int64_t folder_id, std::optional<std::vector<int64_t>> snapshot);
  ~Items();

 private:
  const std::vector<int64_t>& Ids(Session& session);
  // What a search of the folder read: each match's id and stored start, in
  // store order, and the store's version as the search read it.
  struct Matched {
    std::vector<std::pair<int64_t, int64_t>> found;
    int64_t data_version = 0;
  };
  Matched Matches(Session& session, const std::string& filter, const char* call);
  // The loaded records of the snapshot's part that holds `index`; null for a
  // live collection, and once a write came between loading and asking.
  ItemBatch* BatchFor(Session& session, int index);

  int64_t folder_id_;
  bool live_;
  bool sorted_ = false;
  std::vector<int64_t> ids_;
  // The stored start of each of a snapshot's ids as last read, while
  // nobody, this session (`starts_written_at_`) or another program
  // (`starts_version_`), has written since: a Sort right after Restrict
  // needs no second read. Empty when not known.
  std::vector<int64_t> starts_;
  int64_t starts_written_at_ = 0;
  int64_t starts_version_ = 0;
  uint64_t loaded_version_ = 0;
  bool loaded_ = false;
  std::unique_ptr<ItemBatch> batch_;
  size_t batch_part_ = 0;
  // Off once a batch went stale: the caller writes as it goes, so each
  // further batch would be thrown away after its first item.
  bool batching_ = true;
};

}  // namespace platform::outlook
