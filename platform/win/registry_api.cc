// The registry functions of win32_registry.h over the hive store: reads take
// the current version of the hive, every change goes through UpdateHive.
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/registry_handles.h"
#include "platform/win/registry_store.h"
#include "platform/win/win32_registry.h"

namespace reg = platform::win::registry;

namespace {

// Joins a handle's path and a sub-key; a null or empty sub-key is the key itself.
LSTATUS JoinKeyPath(const std::string& base, LPCSTR sub_key, std::string* path) {
  // A null or empty sub-key names the key itself, without any path checks.
  if (sub_key == nullptr || *sub_key == '\0') {
    *path = base;
    return ERROR_SUCCESS;
  }
  std::vector<std::string> names;
  // The sub-key is checked alone, then joined to the handle's path and checked again. A handle at
  // a root (empty path) takes the sub-key as it is.
  if (!reg::SplitKeyPath(sub_key, &names)) return ERROR_BAD_PATHNAME;
  *path = base.empty() ? std::string(sub_key) : base + "\\" + sub_key;
  // The limits hold for the whole path below the root.
  if (!reg::SplitKeyPath(*path, &names)) return ERROR_BAD_PATHNAME;
  return ERROR_SUCCESS;
}

// Refuses control bytes below 0x20 and DEL. Bytes from 0x80 up are allowed, and the empty name of
// the default value passes.
bool ValidValueName(const char* name) {
  for (const char* p = name; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Reads the hive behind `ref` and finds the handle's own key in it.
LSTATUS ReadKey(const reg::KeyRef& ref, std::shared_ptr<const reg::Hive>* hive, const reg::Key** key) {
  // The hive returned is a shared snapshot that keeps *key alive while the caller reads it. A
  // failed read passes the store's status on, and a key removed since the handle opened gives
  // ERROR_KEY_DELETED.
  DWORD status;
  *hive = reg::ReadHive(ref.root, &status);
  if (*hive == nullptr) return static_cast<LSTATUS>(status);
  *key = (*hive)->Find(ref.path);
  return *key != nullptr ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Applies `change` to the handle's own key under the hive's lock.
LSTATUS ChangeKey(const reg::KeyRef& ref, const std::function<DWORD(reg::Key&, bool*)>& change) {
  // The key is looked up again inside the update, since it may have been deleted after the handle
  // was resolved. `change` reports through *changed whether it altered the key.
  return static_cast<LSTATUS>(reg::UpdateHive(ref.root, [&](reg::Hive& hive, bool* changed) -> DWORD {
    reg::Key* key = hive.Find(ref.path);
    if (key == nullptr) return ERROR_KEY_DELETED;
    return change(*key, changed);
  }));
}

// A data buffer needs a size. Without a buffer, only the needed size is reported. A buffer too
// small gets ERROR_MORE_DATA, the needed size and no copy: 12 bytes of data with *data_size 8
// leave *data_size at 12.
LSTATUS CopyValue(const reg::Value& v, LPDWORD type, LPBYTE data, LPDWORD data_size) {
  if (data != nullptr && data_size == nullptr) return ERROR_INVALID_PARAMETER;
  if (type != nullptr) *type = v.type;
  if (data_size == nullptr) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(v.data.size());
  if (data != nullptr && *data_size < needed) {
    *data_size = needed;
    return ERROR_MORE_DATA;
  }
  if (data != nullptr) std::memcpy(data, v.data.data(), needed);
  *data_size = needed;
  return ERROR_SUCCESS;
}

// Copies an enumerated name; sizes count characters, the terminator included
// on the way in and left out on the way out.
LSTATUS CopyName(std::string_view name, LPSTR buffer, LPDWORD size) {
  if (buffer == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  // A 5-character name needs *size of at least 6. On success *size becomes 5.
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LSTATUS OpenExisting(const reg::KeyRef& parent, const reg::Key& key, REGSAM sam, PHKEY result) {
  // Only the root decides whether `sam` may be granted. The new handle takes the path stored in
  // the found key.
  if (!reg::AccessAllowed(parent.root, sam)) return ERROR_ACCESS_DENIED;
  *result = reg::OpenKeyHandle({parent.root, key.path, sam, false});
  return ERROR_SUCCESS;
}

// An open key as it is now, for the calls that read it; `needed` are the
// rights the handle must hold.
struct KeyView {
  reg::KeyRef ref;
  // Holding the hive keeps the snapshot that `key` points into alive for as long as the view
  // lives.
  std::shared_ptr<const reg::Hive> hive;
  const reg::Key* key = nullptr;
};

LSTATUS ResolveWithRights(HKEY key, REGSAM needed, reg::KeyRef* ref) {
  if (!reg::ResolveKey(key, ref)) return ERROR_INVALID_HANDLE;
  // Every bit of `needed` must be in the handle's access mask, or the call gets
  // ERROR_ACCESS_DENIED.
  return (ref->access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS ViewKey(HKEY key, REGSAM needed, KeyView* view) {
  if (LSTATUS s = ResolveWithRights(key, needed, &view->ref); s != ERROR_SUCCESS) return s;
  return ReadKey(view->ref, &view->hive, &view->key);
}

// A sub-key below an open key, and the hive it is to be found in.
struct SubKey {
  reg::KeyRef parent;
  std::string path;
  std::shared_ptr<const reg::Hive> hive;
};

// Resolves the parent without checking its rights, builds the full path and reads the hive. A
// parent that is gone gives ERROR_KEY_DELETED, so callers only look the sub-key up in
// target->hive.
LSTATUS LocateSubKey(HKEY key, LPCSTR sub_key, SubKey* target) {
  if (!reg::ResolveKey(key, &target->parent)) return ERROR_INVALID_HANDLE;
  if (LSTATUS s = JoinKeyPath(target->parent.path, sub_key, &target->path); s != ERROR_SUCCESS) return s;
  const reg::Key* own;
  return ReadKey(target->parent, &target->hive, &own);
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM sam, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  SubKey target;
  if (LSTATUS s = LocateSubKey(key, sub_key, &target); s != ERROR_SUCCESS) return s;
  // Looks up in the same snapshot that confirmed the parent.
  const reg::Key* found = target.hive->Find(target.path);
  if (found == nullptr) return ERROR_FILE_NOT_FOUND;
  return OpenExisting(target.parent, *found, sam, result);
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM sam, void*, PHKEY result,
                        LPDWORD disposition) {
  if (result == nullptr || sub_key == nullptr) return ERROR_INVALID_PARAMETER;
  SubKey target;
  if (LSTATUS s = LocateSubKey(key, sub_key, &target); s != ERROR_SUCCESS) return s;
  const reg::KeyRef& parent = target.parent;
  const std::string& path = target.path;
  // An existing key opens as in RegOpenKeyEx, with no need for KEY_CREATE_SUB_KEY on the parent.
  if (const reg::Key* found = target.hive->Find(path)) {
    if (disposition != nullptr) *disposition = REG_OPENED_EXISTING_KEY;
    return OpenExisting(parent, *found, sam, result);
  }
  if ((parent.access & KEY_CREATE_SUB_KEY) == 0 || !reg::AccessAllowed(parent.root, sam)) {
    return ERROR_ACCESS_DENIED;
  }
  std::string spelled;
  bool created = false;
  LSTATUS s = static_cast<LSTATUS>(reg::UpdateHive(parent.root, [&](reg::Hive& h, bool* changed) -> DWORD {
    // The parent is checked again under the hive's lock, since the snapshot above may be stale.
    // Create can also find a key made meanwhile, so `created` decides the disposition.
    if (h.Find(parent.path) == nullptr) return ERROR_KEY_DELETED;
    spelled = h.Create(path, &created).path;
    *changed = created;
    return ERROR_SUCCESS;
  }));
  if (s != ERROR_SUCCESS) return s;
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = reg::OpenKeyHandle({parent.root, spelled, sam, false});
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD data_size) {
  KeyView view;
  if (LSTATUS s = ViewKey(key, KEY_QUERY_VALUE, &view); s != ERROR_SUCCESS) return s;
  const reg::Value* v = view.key->FindValue(value_name == nullptr ? "" : value_name);
  if (v == nullptr) return ERROR_FILE_NOT_FOUND;
  return CopyValue(*v, type, data, data_size);
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD, DWORD type, const BYTE* data, DWORD data_size) {
  reg::KeyRef ref;
  if (LSTATUS s = ResolveWithRights(key, KEY_SET_VALUE, &ref); s != ERROR_SUCCESS) return s;
  const char* name = value_name == nullptr ? "" : value_name;
  if ((data == nullptr && data_size != 0) || !ValidValueName(name)) return ERROR_INVALID_PARAMETER;
  // Null data with size 0 stores an empty value.
  std::string bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : data_size);
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // Text ends at its first terminator; a missing terminator is supplied.
    bytes.resize(std::strlen(bytes.c_str()));
    bytes.push_back('\0');
  }
  return ChangeKey(ref, [&](reg::Key& k, bool* changed) -> DWORD {
    // *changed is set even when the new value equals the old one.
    k.SetValue(name, type, std::move(bytes));
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR value_name) {
  reg::KeyRef ref;
  if (LSTATUS s = ResolveWithRights(key, KEY_SET_VALUE, &ref); s != ERROR_SUCCESS) return s;
  const char* name = value_name == nullptr ? "" : value_name;
  return ChangeKey(ref, [&](reg::Key& k, bool* changed) -> DWORD {
    *changed = k.RemoveValue(name);
    return *changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

namespace {

// Removes the key at `sub_key` below `key`; with `whole_tree` false only a
// key without subkeys, as RegDeleteKey does.
LSTATUS DeleteKey(HKEY key, LPCSTR sub_key, bool whole_tree) {
  reg::KeyRef ref;
  if (!reg::ResolveKey(key, &ref)) return ERROR_INVALID_HANDLE;
  // Permission comes from the root's policy for KEY_SET_VALUE.
  if (!reg::AccessAllowed(ref.root, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string path;
  // An empty sub-key names the handle's own key, which is deleted unless it is a root.
  if (LSTATUS s = JoinKeyPath(ref.path, sub_key, &path); s != ERROR_SUCCESS) return s;
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a root cannot be deleted
  return static_cast<LSTATUS>(reg::UpdateHive(ref.root, [&](reg::Hive& h, bool* changed) -> DWORD {
    if (h.Find(ref.path) == nullptr) return ERROR_KEY_DELETED;
    if (h.Find(path) == nullptr) return ERROR_FILE_NOT_FOUND;
    // Without whole_tree, a key with children gives ERROR_ACCESS_DENIED and nothing is removed.
    if (!whole_tree && !h.Children(path).empty()) return ERROR_ACCESS_DENIED;
    *changed = h.RemoveTree(path);
    return ERROR_SUCCESS;
  }));
}

}  // namespace

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR sub_key) {
  // Unlike RegDeleteTree, a null sub-key is refused here.
  if (sub_key == nullptr) return ERROR_INVALID_PARAMETER;
  return DeleteKey(key, sub_key, false);
}

LSTATUS RegDeleteTreeA(HKEY key, LPCSTR sub_key) {
  if (sub_key != nullptr && *sub_key != '\0') return DeleteKey(key, sub_key, true);
  // No sub-key: empty the key itself and keep it.
  reg::KeyRef ref;
  if (LSTATUS s = ResolveWithRights(key, KEY_SET_VALUE, &ref); s != ERROR_SUCCESS) return s;
  return static_cast<LSTATUS>(reg::UpdateHive(ref.root, [&](reg::Hive& h, bool* changed) -> DWORD {
    reg::Key* own = h.Find(ref.path);
    if (own == nullptr) return ERROR_KEY_DELETED;
    *changed = !own->values.empty();
    own->values.clear();
    std::vector<std::string> children;
    // Child paths are copied before any removal, so the loop does not walk pointers into a hive it
    // is changing.
    for (const reg::Key* child : h.Children(ref.path)) children.push_back(child->path);
    // The removal stands before || so it runs for every child, even after *changed is already
    // true.
    for (const std::string& child : children) *changed = h.RemoveTree(child) || *changed;
    return ERROR_SUCCESS;
  }));
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPSTR klass,
                      LPDWORD klass_size, void*) {
  KeyView view;
  if (LSTATUS s = ViewKey(key, KEY_ENUMERATE_SUB_KEYS, &view); s != ERROR_SUCCESS) return s;
  std::vector<const reg::Key*> children = view.hive->Children(view.ref.path);
  // Each call reads a fresh snapshot, so a change between calls can shift which child an index
  // names.
  if (index >= children.size()) return ERROR_NO_MORE_ITEMS;
  // The class buffer is cleared only when it has room for the terminator.
  if (klass != nullptr && klass_size != nullptr && *klass_size > 0) {
    klass[0] = '\0';  // keys carry no class
    *klass_size = 0;
  }
  // Only the last name of the child's path is given back, sized as CopyName describes.
  return CopyName(reg::LastName(children[index]->path), name, name_size);
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR value_name, LPDWORD value_name_size, LPDWORD,
                      LPDWORD type, LPBYTE data, LPDWORD data_size) {
  KeyView view;
  if (LSTATUS s = ViewKey(key, KEY_QUERY_VALUE, &view); s != ERROR_SUCCESS) return s;
  // Values are indexed in the key's stored order: index 3 of a key with three values gives
  // ERROR_NO_MORE_ITEMS.
  if (index >= view.key->values.size()) return ERROR_NO_MORE_ITEMS;
  const reg::Value& v = view.key->values[index];
  // A name that does not fit stops the call before any data is copied, so *data_size stays as
  // given.
  if (LSTATUS s = CopyName(v.name, value_name, value_name_size); s != ERROR_SUCCESS) return s;
  return CopyValue(v, type, data, data_size);
}

LSTATUS RegCloseKey(HKEY key) { return reg::CloseKeyHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }
