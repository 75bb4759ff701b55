#include "platform/setup/installer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/office/add_in_loader.h"
#include "platform/office/add_in_registration.h"
#include "platform/setup/install_folder.h"
#include "platform/setup/install_manifest.h"
#include "platform/setup/msiexec.h"
#include "platform/setup/product_code.h"
#include "platform/setup/removal.h"
#include "platform/setup/results.h"
#include "platform/setup/system_msiexec.h"
#include "platform/win/administrator.h"
#include "platform/win/registry_key_name.h"
#include "platform/win/registry_text.h"
#include "platform/win/system_root.h"
#include "platform/win/win32_registry.h"

namespace platform::setup {
namespace {

namespace fs = std::filesystem;

// The deliverables, where the build puts them; those not built are skipped.
struct Deliverable {
  const char* name;
  const char* built_at;
  bool add_in = false;  // registered once installed
};
constexpr Deliverable kDeliverables[] = {
    {"tlwatch", "tracker/tlwatch"},
    {"tlwatch-relaunch", "tracker/tlwatch-relaunch"},
    {"granularize", "granularize/granularize"},
    {"libTallyvane.so", "addin/libTallyvane.so", true},
    {"libMailsnap.so", "mailcapture/libMailsnap.so", true},
    {"uninstaller", "uninstaller/uninstaller"},
};

constexpr const char* kProductKey = "Software\\hollowMeridian\\Tallyvane";

// How every refused install ends: what the user can do about it.
constexpr const char* kNothingInstalled =
    "nothing was installed; once what is named above is put right, run tallyvane-setup install again";

// The installation values besides "Install Directory". Mode flags are texts
// "true"/"false"; the e-mail guard is not expected until Outlook refuses a call.
struct InstallValue {
  const char* name;
  const char* text;
};
constexpr InstallValue kValues[] = {
    {"Outlook Security Popups", "false"},
    {"Tallyvane Mode", "true"},
    {"Tallynet Mode", "false"},
};

// The installation values (of kValues) that the installation in place
// holds, by name: what an upgrade keeps rather than the defaults, since
// they are the administrator's settings or the add-ins' own record ("Outlook
// Security Popups" = "true" once the mail program refused a guarded call).
std::map<std::string, std::string> InstallationValuesInPlace() {
  std::map<std::string, std::string> values;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (const InstallValue& v : kValues) {
    if (auto text = platform::win::ReadRegistryText(key, v.name)) values[v.name] = *text;
  }
  RegCloseKey(key);
  return values;
}

// The levels of a key path, outermost first: A, A\B, A\B\C for A\B\C.
std::vector<std::string> KeyLevels(const std::string& path) {
  std::vector<std::string> levels;
  for (size_t end = 0; end != std::string::npos;) {
    end = path.find('\\', end + 1);
    levels.push_back(path.substr(0, end));
  }
  return levels;
}

bool KeyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

class Installation {
 public:
  Installation(std::ostream& err) : err_(err) {}

  bool Begin(const std::string& manifest) {
    records_folder_ = fs::path(manifest).parent_path();
    std::error_code ec;
    made_records_folder_ = !fs::exists(fs::symlink_status(records_folder_, ec));
    return manifest_.Create(manifest);
  }
  const std::string& BeginFailure() const { return manifest_.why(); }

  // Creates `folder` and its missing parents (install_folder.h), recording
  // each one made.
  bool MakeFolder(const fs::path& folder) {
    std::string why;
    const auto record = [&](const std::string& made) {
      return Record({EntryKind::kFolder, RecordedPath(made), "", ""});
    };
    return MakeInstallFolder(folder.string(), record, &why) ||
           Fail("cannot install into " + folder.string() + ": " + why);
  }

  // An installation folder outside the system root is reached at removal
  // from the folder that was there before it, as the rest is from the root.
  bool RecordOutsideBase(const fs::path& folder) {
    if (RecordedPath(folder.string())[0] != '/') return true;
    fs::path base = folder;
    std::error_code ec;
    while (!fs::exists(fs::symlink_status(base, ec)) && base.has_parent_path() && base.parent_path() != base) {
      base = base.parent_path();
    }
    return Record({EntryKind::kBase, base.string(), "", ""});
  }

  bool CopyFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
      return Fail(to.string() + " is in the way; it was not installed here: move it elsewhere");
    }
    if (!fs::copy_file(from, to, fs::copy_options::none, ec)) {
      return Fail("cannot copy " + from.string() + ": " + ec.message());
    }
    // What the user runs from the installation is the user's to change alone.
    fs::permissions(to, fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove, ec);
    const std::string identity = Identity(to);
    if (identity.empty()) {
      fs::remove(to, ec);
      return false;
    }
    return Record({EntryKind::kFile, RecordedPath(to.string()), "", identity});
  }

  bool CopyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      const fs::path target = to / fs::relative(it->path(), from);
      if (it->is_directory() && !MakeFolder(target)) return false;
      if (it->is_regular_file() && !CopyFile(it->path(), target)) return false;
    }
    return !ec || Fail("cannot read " + from.string() + ": " + ec.message());
  }

  // Creates the key level by level, recording the levels it made.
  bool MakeKey(const std::string& path) {
    for (const std::string& level : KeyLevels(path)) {
      HKEY key = nullptr;
      DWORD disposition = 0;
      LSTATUS s = RegCreateKeyExA(HKEY_LOCAL_MACHINE, level.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  &disposition);
      if (s != ERROR_SUCCESS) return Fail("cannot create the registry key " + level + ": error " + std::to_string(s));
      RegCloseKey(key);
      if (disposition == REG_CREATED_NEW_KEY && !Record({EntryKind::kKey, FullName(HKEY_LOCAL_MACHINE, level), "", ""})) {
        return false;
      }
    }
    return true;
  }

  // Registers an installed add-in through its own DllRegisterServer, loaded
  // from the installation so that the registration names the installed
  // file. What it wrote is recorded as keys and values, also when it failed
  // half-way, so that removal takes it back without loading the library:
  // the library takes the platform from the program that loads it, and a
  // later build's msiexec is another program.
  bool RegisterAddIn(const fs::path& library) {
    std::vector<std::string> made;  // levels above the registrations, made by this one
    for (const std::string& level : KeyLevels(platform::office::kAddInsKey)) {
      if (!KeyExists(HKEY_CURRENT_USER, level)) made.push_back(level);
    }
    std::string why;
    const LSTATUS s = platform::office::RegisterLibrary(library.string(), &why);
    for (const platform::office::AddInRegistration& r : platform::office::RegistrationsOf(library.string())) {
      for (const std::string& level : made) {
        if (!Record({EntryKind::kKey, FullName(HKEY_CURRENT_USER, level), "", ""})) return false;
      }
      made.clear();
      if (!RecordKeyWithValues(platform::office::RegistrationKey(r.prog_id))) return false;
    }
    return s == ERROR_SUCCESS || Fail("cannot register " + library.string() + ": " + why);
  }

  bool SetValue(const std::string& path, const std::string& name, const std::string& text) {
    HKEY key = nullptr;
    LSTATUS s = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key);
    if (s == ERROR_SUCCESS) {
      s = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
      RegCloseKey(key);
    }
    if (s != ERROR_SUCCESS) return Fail("cannot set \"" + name + "\": error " + std::to_string(s));
    return Record({EntryKind::kValue, FullName(HKEY_LOCAL_MACHINE, path), name, ""});
  }

  // Records the key `path` under HKEY_CURRENT_USER and every value in it.
  bool RecordKeyWithValues(const std::string& path) {
    if (!Record({EntryKind::kKey, FullName(HKEY_CURRENT_USER, path), "", ""})) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
    bool ok = true;
    for (DWORD i = 0; ok; ++i) {
      char name[256];
      DWORD size = sizeof name;
      if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      ok = Record({EntryKind::kValue, FullName(HKEY_CURRENT_USER, path), name, ""});
    }
    RegCloseKey(key);
    return ok;
  }

  // Takes back everything recorded, and the record itself, and the folder
  // of records when this install made it and nothing else is in it.
  void RollBack(const std::string& manifest) {
    const Removal removal = RemoveEntries(manifest_.entries());
    for (const std::string& problem : removal.problems) err_ << "tallyvane-setup: " << problem << "\n";
    for (const std::string& kept : removal.kept) err_ << "tallyvane-setup: " << kept << "\n";
    std::remove(manifest.c_str());
    std::error_code ec;
    if (made_records_folder_) fs::remove(records_folder_, ec);
  }

 private:
  static std::string FullName(HKEY root, const std::string& path) {
    return platform::win::registry::FullKeyName(root, path);
  }
  // What an installed file is, for removal to know it again; empty, told,
  // when it cannot be read back.
  std::string Identity(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    std::string identity = fd >= 0 ? FileIdentity(fd) : "";
    if (fd >= 0) ::close(fd);
    if (identity.empty()) Fail("cannot read " + file.string() + " back: " + std::strerror(errno));
    return identity;
  }
  bool Record(const Entry& e) {
    return manifest_.Record(e) || Fail("cannot record " + e.path + " in the installation record");
  }
  bool Fail(const std::string& why) {
    err_ << "tallyvane-setup: " << why << "\n";
    return false;
  }

  std::ostream& err_;
  ManifestWriter manifest_;
  fs::path records_folder_;
  bool made_records_folder_ = false;
};

// True when the recorded installation holds each deliverable of
// `build_dir` as built: this very build's, not an earlier one's.
bool RecordsThisBuild(const std::string& manifest, const std::string& build_dir) {
  std::vector<Entry> entries;
  std::string why;
  if (!ReadManifest(manifest, &entries, &why)) return false;
  for (const Deliverable& d : kDeliverables) {
    const fs::path built = fs::path(build_dir) / d.built_at;
    if (!fs::is_regular_file(built)) continue;
    const std::string identity = FileIdentityAt(built.string());
    const auto installed = [&](const Entry& e) {
      return e.kind == EntryKind::kFile && fs::path(e.path).filename() == d.name && e.identity == identity;
    };
    if (identity.empty() || std::none_of(entries.begin(), entries.end(), installed)) return false;
  }
  return true;
}

// The files this build puts into `folder`: each deliverable built, then the
// resources, in the order the install copies them.
std::vector<fs::path> FilesToInstall(const InstallOptions& options, const fs::path& folder) {
  std::vector<fs::path> files;
  for (const Deliverable& d : kDeliverables) {
    if (fs::is_regular_file(fs::path(options.build_dir) / d.built_at)) files.push_back(folder / d.name);
  }
  std::error_code ec;
  if (!fs::is_directory(options.resources_dir, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(options.resources_dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(folder / fs::relative(it->path(), options.resources_dir));
  }
  return files;
}

// What stands where this install puts a file and is not a file of the
// earlier installation as that one installed it. Its removal would keep
// such a file, which would then be in the way of this install: found
// before anything is removed, the earlier installation stays whole.
std::vector<std::string> InTheWayOfAnUpgrade(const std::string& manifest, const std::vector<fs::path>& files) {
  std::vector<Entry> earlier;
  std::string why;
  if (!ReadManifest(manifest, &earlier, &why)) return {};  // its removal says why, and removes nothing
  std::vector<std::string> in_the_way;
  for (const fs::path& file : files) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) continue;
    const std::string recorded = RecordedPath(file.string());
    const std::string identity = FileIdentityAt(file.string());
    const auto installed_so = [&](const Entry& e) {
      return (e.kind == EntryKind::kFile || e.kind == EntryKind::kAddIn) &&
             (e.path == recorded || e.path == file.string()) && !identity.empty() &&
             (e.identity.empty() || e.identity == identity);
    };
    if (std::none_of(earlier.begin(), earlier.end(), installed_so)) in_the_way.push_back(file.string());
  }
  return in_the_way;
}

}  // namespace

InstallOptions DefaultInstallOptions() {
  return {TV_BUILD_DIR, TV_RESOURCES_DIR, platform::win::SystemRootPath("Program Files/Tallyvane"), ProductCode(),
          true};
}

int Install(const InstallOptions& options, std::ostream& out, std::ostream& err) {
  if (!platform::win::UserIsAdministrator()) {
    err << "tallyvane-setup: installing needs an administrator (TALLYVANE_ADMIN=0 says this user is not one);"
        << " nothing was installed: run it again as an administrator\n";
    return kInstallFailure;
  }
  fs::path folder = fs::absolute(options.install_dir).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();  // given with a final slash
  const std::string manifest = ManifestPath(NormalizedProductCode(options.product_code));
  Installation install(err);
  std::map<std::string, std::string> values;  // kValues' texts, the defaults unless kept from an earlier build
  for (const InstallValue& v : kValues) values[v.name] = v.text;
  bool begun = install.Begin(manifest);
  if (!begun && errno == EEXIST) {
    if (RecordsThisBuild(manifest, options.build_dir)) {
      err << "tallyvane-setup: Tallyvane " << options.product_code << " is installed already; remove it first with"
          << " msiexec /x " << options.product_code << "\n";
      return kAlreadyInstalled;
    }
    // An earlier build's installation: this one takes its place. Nothing of
    // the user's settings and data is recorded, so its removal keeps them;
    // the installation values it removes are set again as they were.
    const std::vector<std::string> in_the_way = InTheWayOfAnUpgrade(manifest, FilesToInstall(options, folder));
    for (const std::string& file : in_the_way) {
      err << "tallyvane-setup: " << file << " is in the way; it is not the earlier installation's as installed:"
          << " move it elsewhere\n";
    }
    if (!in_the_way.empty()) {
      err << "tallyvane-setup: the earlier installation is left as it was; " << kNothingInstalled << "\n";
      return kInstallFailure;
    }
    for (const auto& [name, text] : InstallationValuesInPlace()) values[name] = text;
    out << "Tallyvane " << options.product_code << " is installed from an earlier build: it is removed first,"
        << " keeping the user's settings and data\n";
    if (RemoveProduct(options.product_code, out, err) != kSuccess) {
      err << "tallyvane-setup: the earlier installation could not be removed whole, so " << kNothingInstalled << "\n";
      return kInstallFailure;
    }
    begun = install.Begin(manifest);
  }
  if (!begun) {
    if (!install.BeginFailure().empty()) {
      err << "tallyvane-setup: the installer folder cannot be used: " << install.BeginFailure() << "\n";
    } else {
      err << "tallyvane-setup: cannot write " << manifest << ": " << std::strerror(errno) << "\n";
    }
    err << "tallyvane-setup: " << kNothingInstalled << "\n";
    return kInstallFailure;
  }
  bool ok = install.RecordOutsideBase(folder) && install.MakeFolder(folder);
  for (const Deliverable& d : kDeliverables) {
    const fs::path built = fs::path(options.build_dir) / d.built_at;
    if (ok && fs::is_regular_file(built)) ok = install.CopyFile(built, folder / d.name);
  }
  if (ok && fs::is_directory(options.resources_dir)) ok = install.CopyTree(options.resources_dir, folder);
  ok = ok && install.MakeKey(kProductKey) && install.SetValue(kProductKey, "Install Directory", folder.string() + "/");
  for (const InstallValue& v : kValues) ok = ok && install.SetValue(kProductKey, v.name, values[v.name]);
  // Last, once every file and value an add-in may read is in place.
  for (const Deliverable& d : kDeliverables) {
    if (ok && d.add_in && fs::is_regular_file(folder / d.name)) ok = install.RegisterAddIn(folder / d.name);
  }
  ok = ok && (!options.provide_system_msiexec || ProvideSystemMsiexec(err));
  if (!ok) {
    install.RollBack(manifest);
    err << "tallyvane-setup: " << kNothingInstalled << "\n";
    return kInstallFailure;
  }
  out << "Tallyvane " << options.product_code << " is installed in " << folder.string() << "\n";
  return kSuccess;
}

}  // namespace platform::setup
