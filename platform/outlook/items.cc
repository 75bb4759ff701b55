/*
 * Implements a folder's item collection in two modes. A live one re-reads its ids from the store
 * whenever the session's folder version changes (plus its edit count once sorted). A snapshot from
 * Restrict keeps fixed ids. Ids become items through the session, and a snapshot hands it
 * preloaded records in parts of kBatchSize ids. Restrict and Find share one SQL search, and a
 * Restrict result keeps the starts it read so a following Sort can reuse them while nothing is
 * written.
 */
#include "platform/outlook/items.h"

#include <strings.h>

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "platform/outlook/error.h"
#include "platform/outlook/filter.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folder_store.h"
#include "platform/outlook/item.h"
#include "platform/outlook/item_batch.h"
#include "platform/outlook/item_store.h"
#include "platform/outlook/session.h"

namespace platform::outlook {
namespace {

// Items of a snapshot loaded together: a day of a report in one part,
// while a snapshot of a whole folder never holds all its records at once.
constexpr size_t kBatchSize = 256;

// Trims only space characters from both ends, then compares case-insensitively: "  [start] "
// passes, "[Start] DESC" does not, and an all-space string ends empty and fails.
bool IsStartProperty(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text.size() == 7 && strncasecmp(text.c_str(), "[Start]", 7) == 0;
}

}  // namespace

std::shared_ptr<Items> Items::ForFolder(const std::shared_ptr<Session>& session, int64_t folder_id) {
  auto items = std::make_shared<Items>(Token{}, session, folder_id, std::nullopt);
  session->WatchFolder(folder_id, items);
  return items;
}

Items::Items(Token, std::weak_ptr<Session> session, int64_t folder_id, std::optional<std::vector<int64_t>> snapshot)
    : SessionObject(std::move(session), "Items"),
      folder_id_(folder_id),
      live_(!snapshot),
      ids_(snapshot ? std::move(*snapshot) : std::vector<int64_t>()) {}

Items::~Items() = default;

const std::vector<int64_t>& Items::Ids(Session& session) {
  if (!live_) return ids_;
  // A live list follows what is stored; a sorted one also follows edits.
  uint64_t version = session.FolderVersion(folder_id_) + (sorted_ ? session.FolderEdits(folder_id_) : 0);
  // Reloads on first use or when the summed number moved, e.g. version 5 plus 3 edits gives 8;
  // Sort clears loaded_ to force a reload in start order.
  if (!loaded_ || version != loaded_version_) {
    ids_ = ItemIdsInFolder(session.db(), folder_id_, sorted_);
    loaded_version_ = version;
    loaded_ = true;
  }
  return ids_;
}

int Items::Count() {
  auto session = Enter("Count");
  return static_cast<int>(Ids(*session).size());
}

ItemBatch* Items::BatchFor(Session& session, int index) {
  if (live_ || !batching_) return nullptr;
  // Index is 1-based and already range-checked: indexes 1 to 256 are part 0, 257 starts part 1,
  // and the part's end is clamped to the list.
  const size_t part = static_cast<size_t>(index - 1) / kBatchSize;
  if (!batch_ || part != batch_part_) {
    const size_t first = part * kBatchSize, last = std::min(ids_.size(), first + kBatchSize);
    batch_ = std::make_unique<ItemBatch>(
        session.db(), std::vector<int64_t>(ids_.begin() + static_cast<std::ptrdiff_t>(first),
                                           ids_.begin() + static_cast<std::ptrdiff_t>(last)));
    batch_part_ = part;
  }
  // A stale batch means a write came after loading; batching then stays off and items are read one
  // at a time.
  if (batch_->Current(session.db())) return batch_.get();
  batching_ = false;
  batch_.reset();
  return nullptr;
}

std::shared_ptr<Item> Items::Item(int index) {
  auto session = Enter("Item");
  const auto& ids = Ids(*session);
  CheckIndex(Kind(), index, ids.size());
  auto item = session->ItemFor(ids[index - 1], BatchFor(*session, index));
  if (!item) Raise(Kind(), "Item", "the item no longer exists");
  return item;
}

std::shared_ptr<Item> Items::Item(const std::string& subject) {
  auto session = Enter("Item");
  // Walks a copy of the ids rather than the returned reference, so the loop does not depend on
  // ids_ staying unchanged; vanished items are skipped.
  for (int64_t id : std::vector<int64_t>(Ids(*session))) {
    auto item = session->ItemFor(id);
    if (item && item->record().subject == subject) return item;
  }
  Raise(Kind(), "Item", "no item has the subject \"" + subject + "\"");
}

std::shared_ptr<Item> Items::GetFirst() {
  auto session = Enter("GetFirst");
  const auto& ids = Ids(*session);
  return ids.empty() ? nullptr : session->ItemFor(ids.front());
}

std::shared_ptr<Item> Items::Add(const std::string& message_class) {
  auto session = Enter("Add");
  auto folder = session->ReadFolder(folder_id_);
  if (!folder) Raise(Kind(), "Add", "the folder no longer exists");
  // The folder's default class stays unless the request names a published form (its class and form
  // win) or a class the session knows; anything else falls back without raising.
  std::string cls = DefaultMessageClassOf(folder->item_type);
  std::shared_ptr<const FormDefinition> form;
  if (!message_class.empty()) {
    if (auto published = session->PublishedForm(message_class)) {
      cls = published->message_class;
      form = published;
    } else if (session->IsKnownClass(message_class)) {
      cls = message_class;
    }
  }
  return NewItem(session, folder_id_, cls, form);
}

Items::Matched Items::Matches(Session& session, const std::string& text, const char* call) {
  Filter filter = ParseFilter(text, call);
  // Read in the same statement as the matches, so it is the length of the
  // folder's items as they are searched.
  const std::string sql = SearchSql(filter);
  Statement& s = session.db().Prepare(sql.c_str());
  s.Bind(1, folder_id_);
  // Parameter 1 is the folder; each user-property term binds two, any other term one: a
  // user-property term then one other term fill 2, 3 and 4.
  int parameter = 2;
  for (const auto& term : filter.terms) {
    if (term.column == FilterColumn::kUserProperty) {
      s.Bind(parameter++, std::string_view(term.property));
      s.Bind(parameter++, std::string_view(term.text));
    } else {
      s.Bind(parameter++, term.value);
    }
  }
  Matched matched;
  while (s.Step()) matched.found.emplace_back(s.Int(0), s.Int(1));
  matched.data_version = session.db().ReadVersion();
  // Put in id order here: rows found on an index of another order would
  // make SQLite set up a sorter for each search.
  std::sort(matched.found.begin(), matched.found.end());
  return matched;
}

std::shared_ptr<Items> Items::Restrict(const std::string& filter) {
  auto session = Enter("Restrict");
  // Taken before the search, so any own write after it makes the remembered starts unusable for
  // Sort.
  const int64_t written_at = session->db().OwnChanges();
  const Matched matched = Matches(*session, filter, "Restrict");
  std::vector<int64_t> matches, starts;
  matches.reserve(matched.found.size());
  starts.reserve(matched.found.size());
  const auto take = [&](int64_t id, int64_t start) {
    matches.push_back(id);
    starts.push_back(start);
  };
  if (live_ && !sorted_) {
    // In an unsorted live collection store order is id order already.
    for (const auto& [id, start] : matched.found) take(id, start);
  } else {
    // Otherwise the result keeps this collection's order: the sorted live list or snapshot is
    // walked and only matched ids kept, each with its searched start.
    const std::unordered_map<int64_t, int64_t> wanted(matched.found.begin(), matched.found.end());
    for (int64_t id : Ids(*session)) {
      if (auto found = wanted.find(id); found != wanted.end()) take(id, found->second);
    }
  }
  auto result = std::make_shared<Items>(Token{}, session, folder_id_, std::move(matches));
  result->starts_ = std::move(starts);
  result->starts_written_at_ = written_at;
  result->starts_version_ = matched.data_version;
  return result;
}

std::shared_ptr<Item> Items::Find(const std::string& filter) {
  auto session = Enter("Find");
  // Matches come oldest first; a live collection holds all of them.
  std::unordered_set<int64_t> members;
  // Matches arrive in id order, so the first one that is a member is returned; a live collection
  // contains every match.
  if (!live_) members.insert(ids_.begin(), ids_.end());
  const Matched matched = Matches(*session, filter, "Find");
  for (const auto& [id, start] : matched.found) {
    if (live_ || members.count(id)) return session->ItemFor(id);
  }
  return nullptr;
}

void Items::Sort(const std::string& property) {
  auto session = Enter("Sort");
  if (!IsStartProperty(property)) Raise(Kind(), "Sort", "cannot sort by \"" + property + "\"; only [Start]");
  // A live collection only switches to start order and drops its list; the next Ids call reloads
  // it sorted.
  if (live_) {
    sorted_ = true;
    loaded_ = false;
    return;
  }
  if (ids_.empty()) return;
  // Starts from Restrict are reused only if they cover every id and neither this session nor
  // another writer changed the store since.
  const bool known = starts_.size() == ids_.size() && starts_written_at_ == session->db().OwnChanges() &&
                     starts_version_ == session->db().CurrentVersion();
  std::vector<int64_t> keys = known ? std::move(starts_) : StoredStartMinutes(session->db(), ids_);
  std::vector<size_t> order(ids_.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts positions so keys stay aligned: ids [7, 3, 9] with starts [60, 30, 60] give order [1, 0,
  // 2], so ids [3, 7, 9].
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<int64_t> sorted;
  sorted.reserve(ids_.size());
  for (size_t i : order) sorted.push_back(ids_[i]);
  ids_ = std::move(sorted);
  // The starts no longer line up with the reordered ids, so a later Sort reads them again.
  starts_.clear();
}

bool Items::IncludeRecurrences() {
  // Enter runs only for its checks; the answer is always false.
  Enter("IncludeRecurrences");
  return false;
}

}  // namespace platform::outlook
