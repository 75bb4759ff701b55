/*
 * Keeps a hive as one ordered map from case-folded key path to Key, so lookups ignore ASCII case
 * while each Key keeps its own spelling. The root is the empty path: the constructor creates it,
 * and RemoveTree refuses to remove it. Because folded paths sort as strings, a key's descendants
 * sit together right after it in the map, which Children relies on. SplitKeyPath checks names and
 * depth for callers before they create keys.
 */
#include "platform/win/registry_hive.h"

#include <algorithm>

namespace platform::win::registry {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  // FoldCase keeps the length, so the size check only rejects early without building strings.
  return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

bool IsBelow(std::string_view folded_path, std::string_view folded_parent) {
  // Under the root every other key counts as below; the root itself, the empty path, does not.
  if (folded_parent.empty()) return !folded_path.empty();
  // The size test needs at least one character after the separator, and the separator test keeps
  // "ab\c" from counting as below "a".
  return folded_path.size() > folded_parent.size() + 1 &&
         folded_path.substr(0, folded_parent.size()) == folded_parent &&
         folded_path[folded_parent.size()] == '\\';
}

}  // namespace

std::string FoldCase(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view LastName(std::string_view path) {
  auto slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const Value* Key::FindValue(std::string_view name) const {
  for (const Value& v : values) {
    if (SameName(v.name, name)) return &v;
  }
  return nullptr;
}

void Key::SetValue(std::string_view name, DWORD type, std::string data) {
  for (Value& v : values) {
    // An existing value keeps its first spelling of the name; only its type and data change.
    if (SameName(v.name, name)) {
      v.type = type;
      v.data = std::move(data);
      return;
    }
  }
  // New values are appended, so values keep the order in which they were first set.
  values.push_back(Value{std::string(name), type, std::move(data)});
}

bool Key::RemoveValue(std::string_view name) {
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const Value& v) { return SameName(v.name, name); });
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

bool SplitKeyPath(std::string_view path, std::vector<std::string>* names, std::string* why) {
  names->clear();
  if (path.empty()) return true;
  auto refuse = [why](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  size_t start = 0;
  for (;;) {
    size_t end = path.find('\\', start);
    std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
    // Catches a path that starts or ends with a backslash or holds two backslashes in a row.
    if (name.empty()) return refuse("a key name is empty");
    for (unsigned char c : name) {
      if (c < 0x20 || c == 0x7F) return refuse("a key name holds a control character");
    }
    if (name.size() > kLongestKeyName) {
      return refuse("a key name is longer than " + std::to_string(kLongestKeyName) + " characters");
    }
    // Checked before the name is kept, so that the work stays bounded
    // however deep the path claims to go.
    if (names->size() == kDeepestKey) return refuse("the key is more than " + std::to_string(kDeepestKey) + " levels deep");
    names->emplace_back(name);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

Hive::Hive() { keys_.emplace("", Key{}); }

const Key* Hive::Find(std::string_view path) const {
  auto it = keys_.find(FoldCase(path));
  return it == keys_.end() ? nullptr : &it->second;
}

Key* Hive::Find(std::string_view path) {
  auto it = keys_.find(FoldCase(path));
  return it == keys_.end() ? nullptr : &it->second;
}

Key& Hive::Create(std::string_view path, bool* created) {
  // A hive file names every parent before its children, so the key or its
  // parent is usually there already: found at once, a line costs its own
  // length rather than a walk down every level of a deep key.
  if (auto it = keys_.find(FoldCase(path)); it != keys_.end()) {
    if (created != nullptr) *created = false;
    return it->second;
  }
  if (const size_t cut = path.rfind('\\'); cut != std::string_view::npos) {
    if (auto parent = keys_.find(FoldCase(path.substr(0, cut))); parent != keys_.end()) {
      // The parent's stored spelling is reused: creating "FOO\bar" under an existing "Foo" stores
      // "Foo\bar".
      std::string full = parent->second.path + "\\" + std::string(path.substr(cut + 1));
      if (created != nullptr) *created = true;
      return keys_.try_emplace(FoldCase(full), Key{full, {}}).first->second;
    }
  }
  std::vector<std::string> names;
  SplitKeyPath(path, &names);
  Key* key = &keys_.at("");
  bool made = false;
  for (const std::string& name : names) {
    // A new key is spelled under its parent's existing spelling.
    std::string full = key->path.empty() ? name : key->path + "\\" + name;
    auto [it, inserted] = keys_.try_emplace(FoldCase(full), Key{full, {}});
    key = &it->second;
    // This ends up reporting only whether the last level, the key itself, was new.
    made = inserted;
  }
  if (created != nullptr) *created = made;
  return *key;
}

bool Hive::RemoveTree(std::string_view path) {
  const std::string folded = FoldCase(path);
  // The root cannot be removed; this also returns false when the key is absent.
  if (folded.empty() || keys_.erase(folded) == 0) return false;
  // This scans the whole map, dropping every key whose folded path lies below the removed one.
  std::erase_if(keys_, [&](const auto& entry) { return IsBelow(entry.first, folded); });
  return true;
}

std::vector<const Key*> Hive::Children(std::string_view path) const {
  const std::string folded = FoldCase(path);
  std::vector<const Key*> out;
  // For a non-root key, its descendants begin at folded+"\" in sort order, and the loop stops at
  // the first key not below it. For the root, every key is scanned.
  auto it = folded.empty() ? keys_.begin() : keys_.lower_bound(folded + "\\");
  for (; it != keys_.end() && (folded.empty() || IsBelow(it->first, folded)); ++it) {
    if (!IsBelow(it->first, folded)) continue;  // the root itself
    std::string_view rest = std::string_view(it->first).substr(folded.empty() ? 0 : folded.size() + 1);
    // Only direct children are kept: under "a", "a\b" is kept and "a\b\c" is skipped.
    if (rest.find('\\') == std::string_view::npos) out.push_back(&it->second);
  }
  return out;
}

std::vector<const Key*> Hive::AllKeys() const {
  std::vector<const Key*> out;
  out.reserve(keys_.size());
  // Keys come in folded-path order, so each parent comes before its children.
  for (const auto& entry : keys_) out.push_back(&entry.second);
  return out;
}

}  // namespace platform::win::registry
