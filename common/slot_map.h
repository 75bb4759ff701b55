// The keys and values of a slot: a map from key to value text in key order
// (see key_order.h), with the operations of std::map that slots use.
//
// The pairs lie in one array. A slot holds a dozen keys or so: a search of a
// short array beats a walk of tree nodes, copying a slot costs one
// allocation instead of one per key, and folding two slots walks both arrays
// alongside. As with any array, adding or removing a key moves the pairs
// after it: iterators and references into the map do not survive a change
// of its keys (a change of a value keeps them). A key must not be changed in
// place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/key_order.h"
#include "common/version.h"

TV_VERSION_RECORD(slot_map_h)

class SlotMap {
 public:
  using key_type = std::string;
  using mapped_type = std::string;
  using value_type = std::pair<std::string, std::string>;
  using size_type = size_t;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  SlotMap() = default;
  // Like std::map's: a key given twice keeps its first value.
  SlotMap(std::initializer_list<value_type> pairs) {
    for (const value_type& pair : pairs) emplace(pair.first, pair.second);
  }

  iterator begin() noexcept { return pairs_.begin(); }
  iterator end() noexcept { return pairs_.end(); }
  const_iterator begin() const noexcept { return pairs_.begin(); }
  const_iterator end() const noexcept { return pairs_.end(); }
  const_iterator cbegin() const noexcept { return pairs_.begin(); }
  const_iterator cend() const noexcept { return pairs_.end(); }

  bool empty() const noexcept { return pairs_.empty(); }
  size_type size() const noexcept { return pairs_.size(); }
  void clear() noexcept { pairs_.clear(); }
  void reserve(size_type n) { pairs_.reserve(n); }
  void swap(SlotMap& other) noexcept { pairs_.swap(other.pairs_); }

  // The first pair whose key does not sort before `key`.
  iterator lower_bound(std::string_view key) { return begin() + lowerIndex(key); }
  const_iterator lower_bound(std::string_view key) const { return begin() + lowerIndex(key); }

  // A slot's keys are few: a scan that passes over keys of another length
  // beats the branches of a binary search.
  iterator find(std::string_view key) { return begin() + findIndex(key); }
  const_iterator find(std::string_view key) const { return begin() + findIndex(key); }
  size_type count(std::string_view key) const { return find(key) != end() ? 1 : 0; }
  bool contains(std::string_view key) const { return find(key) != end(); }

  std::string& at(std::string_view key) {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("SlotMap::at");
    return it->second;
  }
  const std::string& at(std::string_view key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("SlotMap::at");
    return it->second;
  }

  // The key's value, added empty when the key is new.
  std::string& operator[](std::string_view key) { return emplace(key, std::string_view()).first->second; }

  // Adds the pair unless the key is there; the iterator is the key's pair
  // either way, the flag whether it was added.
  template <typename K, typename V>
  std::pair<iterator, bool> emplace(K&& key, V&& value) {
    const std::string_view k(key);
    auto at = lower_bound(k);
    if (at != end() && at->first == k) return {at, false};
    return {pairs_.emplace(at, std::string(std::forward<K>(key)), std::string(std::forward<V>(value))), true};
  }
  std::pair<iterator, bool> insert(const value_type& pair) { return emplace(pair.first, pair.second); }
  template <typename V>
  std::pair<iterator, bool> insert_or_assign(std::string_view key, V&& value) {
    auto placed = emplace(key, std::string_view());
    placed.first->second = std::forward<V>(value);
    return placed;
  }
  // emplace, with the position the key belongs before as a guess: the keys
  // of a line mostly come in order, and each then costs one comparison.
  template <typename K, typename V>
  iterator emplace_hint(const_iterator hint, K&& key, V&& value) {
    const std::string_view k(key);
    const bool fits = (hint == cend() || compareKeys(k, hint->first) < 0) &&
                      (hint == cbegin() || compareKeys(std::prev(hint)->first, k) < 0);
    if (!fits) return emplace(std::forward<K>(key), std::forward<V>(value)).first;
    return pairs_.emplace(hint, std::string(std::forward<K>(key)), std::string(std::forward<V>(value)));
  }

  // Makes the map hold exactly these pairs, given in key order without a key
  // twice, writing them over the pairs it held so that their storage serves
  // again.
  template <typename Pairs>
  void assignSorted(const Pairs& pairs) {
    size_type at = 0;
    for (const auto& [key, value] : pairs) {
      if (at < pairs_.size()) {
        // Slots of one kind hold the same keys: a key already in place stays.
        if (!sameText(pairs_[at].first, key)) pairs_[at].first.assign(key);
        pairs_[at].second.assign(value);
      } else {
        pairs_.emplace_back(std::string(key), std::string(value));
      }
      ++at;
    }
    pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(at), pairs_.end());
  }

  iterator erase(const_iterator pos) { return pairs_.erase(pos); }
  size_type erase(std::string_view key) {
    auto it = find(key);
    if (it == end()) return 0;
    pairs_.erase(it);
    return 1;
  }

  friend bool operator==(const SlotMap& a, const SlotMap& b) { return a.pairs_ == b.pairs_; }

 private:
  size_type findIndex(std::string_view key) const {
    const size_type n = pairs_.size();
    for (size_type at = 0; at < n; ++at) {
      const std::string& candidate = pairs_[at].first;
      if (sameText(candidate, key)) return at;
    }
    return n;
  }
  size_type lowerIndex(std::string_view key) const {
    auto at = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                               [](const value_type& pair, std::string_view k) { return compareKeys(pair.first, k) < 0; });
    return static_cast<size_type>(at - pairs_.begin());
  }

  std::vector<value_type> pairs_;
};
