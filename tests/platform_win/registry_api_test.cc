/*
 * Tests the Reg* calls against hive files kept under the fixture's TempSystemRoot, so each test
 * starts from empty hives. Keys are created with RegCreateKeyExA through Create and text values
 * written through SetText, then read back, enumerated, deleted or opened with narrower rights to
 * check the status codes, sizes and stored bytes the calls give. The last test sets an environment
 * variable to stand for a user without administrator rights and checks that the machine hive turns
 * read-only while the user's hive stays writable.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win/registry_store.h"
#include "platform/win/win32_registry.h"
#include "tests/platform_win/temp_system_root.h"

namespace {

constexpr const char* kProductKey = "Software\\hollowMeridian\\Tallyvane";

class RegistryApiTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning void; a
  // failure is recorded and the key, possibly still null, is returned.
  HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }
  // The size includes the terminator, so "15" is stored as 3 bytes.
  static LSTATUS SetText(HKEY key, const char* name, const char* text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
  }
  platform::win::testing::TempSystemRoot root_;
};

TEST_F(RegistryApiTest, TypedValuesComeBackWithTheirTypes) {
  HKEY key = Create(HKEY_CURRENT_USER, kProductKey);
  ASSERT_EQ(SetText(key, "Granule Size", "15"), ERROR_SUCCESS);
  DWORD fifteen = 15;
  ASSERT_EQ(RegSetValueExA(key, "Drop Idle", 0, REG_DWORD, reinterpret_cast<BYTE*>(&fifteen), 4), ERROR_SUCCESS);

  char text[16];
  DWORD type = 0, size = sizeof text;
  // The name is looked up in lowercase, so value names ignore case; size comes back as 3, the two
  // characters and their terminator.
  ASSERT_EQ(RegQueryValueExA(key, "granule size", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(text, "15");

  DWORD number = 0;
  size = sizeof number;
  ASSERT_EQ(RegQueryValueExA(key, "Drop Idle", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(number, 15u);
  RegCloseKey(key);
}

TEST_F(RegistryApiTest, MissingKeyAndMissingValueAreBothFileNotFound) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  key = Create(HKEY_CURRENT_USER, kProductKey);
  char text[8];
  DWORD size = sizeof text;
  EXPECT_EQ(RegQueryValueExA(key, "Granule Size", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryApiTest, OpeningForWritingNeverCreates) {
  HKEY key = nullptr;
  // A missing key opened for writing is not created, nor is the user's hive file; its parent is
  // missing too.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_WRITE, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(platform::win::registry::HivePath(platform::win::registry::Root::kCurrentUser)));
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryApiTest, TooSmallBufferGivesMoreDataAndTheSizeNeeded) {
  HKEY key = Create(HKEY_CURRENT_USER, kProductKey);
  ASSERT_EQ(SetText(key, "Project List", "abcdef"), ERROR_SUCCESS);
  // With a 4-byte buffer for the 7 bytes of "abcdef" and its terminator, the call gives
  // ERROR_MORE_DATA and the size needed; with no buffer it succeeds and only reports the size.
  char text[4] = {'x', 'x', 'x', 'x'};
  DWORD size = sizeof text;
  EXPECT_EQ(RegQueryValueExA(key, "Project List", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 7u);
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Project List", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);
  RegCloseKey(key);
}

// REG_SZ data is cut after its first NUL, or given one: "ab", a NUL and "cd" keeps 3 bytes, "xyz"
// becomes 4, and an empty write stores a lone NUL.
TEST_F(RegistryApiTest, TextIsStoredUpToItsTerminator) {
  HKEY key = Create(HKEY_CURRENT_USER, kProductKey);
  struct Case {
    const char* what;
    std::string given;
    std::string stored;
  } cases[] = {
      {"bytes after the terminator", std::string("ab\0cd", 5), std::string("ab\0", 3)},
      {"no terminator", "xyz", std::string("xyz\0", 4)},
      {"nothing", "", std::string("\0", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.given.data()),
                             static_cast<DWORD>(c.given.size())),
              ERROR_SUCCESS);
    char out[16];
    DWORD size = sizeof out;
    ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(out), &size), ERROR_SUCCESS);
    // size now holds the stored length, so the comparison includes the NULs.
    EXPECT_EQ(std::string(out, size), c.stored);
  }
  RegCloseKey(key);
}

TEST_F(RegistryApiTest, CreateTellsNewFromExistingAndNamesIgnoreCase) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\hollowMeridian\\Tallyvane", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(key);
  // A differently cased path opens the same key and reports it as existing.
  key = Create(HKEY_CURRENT_USER, "SOFTWARE\\HOLLOWMERIDIAN\\tallyvane", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);

  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ, &software), ERROR_SUCCESS);
  char name[32];
  DWORD size = sizeof name;
  ASSERT_EQ(RegEnumKeyExA(software, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "hollowMeridian");  // the first spelling is kept
  // A size far shorter than the name gives ERROR_MORE_DATA; index 1 then shows Software has a
  // single subkey.
  size = 4;
  EXPECT_EQ(RegEnumKeyExA(software, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(software, 1, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(software);
}

TEST_F(RegistryApiTest, ValuesEnumerateInTheOrderTheyWereSet) {
  HKEY key = Create(HKEY_CURRENT_USER, kProductKey);
  for (const char* name : {"Zeta", "alpha", "Mid"}) ASSERT_EQ(SetText(key, name, name), ERROR_SUCCESS);
  // Setting a name that differs only in case keeps the first spelling and position, so the listing
  // below has three names in the order first set.
  ASSERT_EQ(SetText(key, "ALPHA", "again"), ERROR_SUCCESS);  // replaces in place
  std::string seen;
  char name[16];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    LSTATUS s = RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (s == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(s, ERROR_SUCCESS);
    seen += std::string(name) + ",";
  }
  EXPECT_EQ(seen, "Zeta,alpha,Mid,");
  RegCloseKey(key);
}

TEST_F(RegistryApiTest, DeletingKeys) {
  HKEY key = Create(HKEY_CURRENT_USER, kProductKey);
  // RegDeleteKeyA refuses a key that still has subkeys and reports a missing one as not found;
  // RegDeleteTreeA removes the key with everything under it.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\hollowMeridian"), ERROR_ACCESS_DENIED);  // has a subkey
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\nothing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\hollowMeridian"), ERROR_SUCCESS);
  EXPECT_EQ(SetText(key, "Granule Size", "15"), ERROR_KEY_DELETED);  // the handle outlived its key
  RegCloseKey(key);
  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(software, ""), ERROR_SUCCESS);  // the key itself
  RegCloseKey(software);
}

TEST_F(RegistryApiTest, BadPathsAndHandles) {
  HKEY key = nullptr;
  // A leading, doubled or trailing backslash, or a control character, makes a path bad; a handle
  // number never given out is refused by both open and close.
  for (const char* path : {"\\Software", "Software\\\\x", "Software\\", "Soft\nware"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
  }
  EXPECT_EQ(RegOpenKeyExA(platform::win::HandleFromNumber<HKEY>(0x1234), "x", 0, KEY_READ, &key),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(platform::win::HandleFromNumber<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryApiTest, HandleRightsAreEnforced) {
  RegCloseKey(Create(HKEY_CURRENT_USER, kProductKey));
  HKEY reader = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &reader), ERROR_SUCCESS);
  // Rights follow the mask the handle was opened with: read alone cannot set a value, and
  // set-value alone cannot query one.
  EXPECT_EQ(SetText(reader, "Granule Size", "15"), ERROR_ACCESS_DENIED);
  RegCloseKey(reader);
  HKEY writer = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_SET_VALUE, &writer), ERROR_SUCCESS);
  EXPECT_EQ(SetText(writer, "Granule Size", "15"), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(writer, "Granule Size", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  RegCloseKey(writer);
}

TEST_F(RegistryApiTest, StandardUserCannotWriteTheMachineHive) {
  // The key is made while writes are still allowed, so the read case has something to open.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, kProductKey));
  ::setenv("TALLYVANE_ADMIN", "0", 1);
  struct Case {
    const char* what;
    REGSAM sam;
    LSTATUS expected;
  } cases[] = {
      {"read", KEY_READ, ERROR_SUCCESS},
      {"write", KEY_WRITE, ERROR_ACCESS_DENIED},
      {"set value only", KEY_SET_VALUE, ERROR_ACCESS_DENIED},
      {"all (63)", 63, ERROR_ACCESS_DENIED},
  };
  // Any mask asking for a write right is refused, the mask 63 included, while a read-only open
  // still succeeds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, c.sam, &key), c.expected);
    if (key != nullptr) RegCloseKey(key);
  }
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Other", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  // Writes straight to the root handle are checked too, not only those through opened keys.
  EXPECT_EQ(SetText(HKEY_LOCAL_MACHINE, "x", "y"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetText(HKEY_CURRENT_USER, "x", "y"), ERROR_SUCCESS);  // the user's own hive stays writable
}

}  // namespace
