// Test support: every test process works in a temporary folder of its own
// (trace files and day-dated files land there), and helpers for files.
#pragma once

#include <filesystem>
#include <string>

#include "common/slot.h"

namespace testing_support {

// The process's temporary working folder.
const std::filesystem::path& testFolder();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
void appendFile(const std::string& path, const std::string& text);

// A slot from "key=value" pairs, for readable tables.
Slot slotOf(std::initializer_list<std::pair<const char*, const char*>> pairs);
SlotPtr ptrOf(std::initializer_list<std::pair<const char*, const char*>> pairs);

}  // namespace testing_support
