/*
 * Records the registry values that writes touch, keyed by area, key and name. For each value it
 * keeps the raw value before the first write and after the latest one. PutBack walks the entries
 * from newest to oldest and restores only the values still as the save left them.
 * RegistryWritesRecorded swaps the journal into TallyvaneUtils for the length of a scope.
 */
#include "addin/core/registry_write_journal.h"

#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_utils.h"

// A linear search; one entry per area, key and name.
RegistryWriteJournal::Entry* RegistryWriteJournal::Find(HKEY area, const std::string& key, const std::string& name) {
  for (Entry& entry : entries_) {
    if (entry.area == area && entry.key == key && entry.name == name) return &entry;
  }
  return nullptr;
}

void RegistryWriteJournal::NoteBefore(HKEY area, const std::string& key, const std::string& name) {
  std::optional<RegistryRawValue> now = RegistryReadRaw(area, key, name);
  if (Entry* entry = Find(area, key, name)) {
    // Changed by another writer since the last save wrote it: that
    // writer's value is the one to put back.
    if (now != entry->written) entry->before = std::move(now);
    return;
  }
  // A first write starts with both states equal to the current value until NoteAfter records the
  // result.
  entries_.push_back(Entry{area, key, name, now, now});
}

void RegistryWriteJournal::NoteAfter(HKEY area, const std::string& key, const std::string& name) {
  // Only values that NoteBefore already noted are updated.
  if (Entry* entry = Find(area, key, name)) entry->written = RegistryReadRaw(area, key, name);
}

void RegistryWriteJournal::PutBack() {
  while (!entries_.empty()) {
    const Entry& entry = entries_.back();
    const std::optional<RegistryRawValue> now = RegistryReadRaw(entry.area, entry.key, entry.name);
    // What cannot be read is unknown: nothing is put back over it.
    if (!now) throw step_error::InvalidArgument(entry.name + " could not be read to be put back");
    // A value already back at its earlier state needs no write.
    if (now != entry.before) {
      if (!entry.before || !entry.written) {
        throw step_error::InvalidArgument(entry.name + " was not read around the save and cannot be put back");
      }
      // A value that differs from what the save wrote is another writer's, so it is left alone,
      // and its entry is then dropped.
      if (now == entry.written) {
        const LSTATUS status = RegistryWriteRaw(entry.area, entry.key, entry.name, *entry.before);
        if (status != ERROR_SUCCESS) {
          throw step_error::InvalidArgument("registry error " + std::to_string(status) + " putting back " +
                                            entry.name);
        }
      }
    }
    // An entry is dropped only once it has been handled, so a throw keeps it.
    entries_.pop_back();
  }
}

RegistryWritesRecorded::RegistryWritesRecorded(TallyvaneUtils& utils, RegistryWriteJournal& journal)
    : utils_(utils), previous_(utils.RecordWritesIn(&journal)) {}

RegistryWritesRecorded::~RegistryWritesRecorded() { utils_.RecordWritesIn(previous_); }
