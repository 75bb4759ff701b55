/*
 * Turns an msiexec command line into a product code and removes the installation recorded under
 * that code. RunMsiexec accepts the remove option and code as two words, or joined into one, and
 * passes only a braced GUID on to RemoveProduct. RemoveProduct then checks the installer folder,
 * the record file and administrator rights, in that order, before reading the record. It hands the
 * entries to RemoveEntries, deletes the record when nothing failed, and otherwise rewrites it with
 * only the failed entries. MsiexecPath picks the program to run: an environment override, or the
 * built path.
 */
#include "platform/setup/msiexec.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/setup/install_manifest.h"
#include "platform/setup/product_code.h"
#include "platform/setup/removal.h"
#include "platform/setup/results.h"
#include "platform/win/administrator.h"
#include "platform/win/registry_hive.h"
#include "platform/win/system_root.h"

namespace platform::setup {
namespace {

constexpr const char* kUsage = "Usage: msiexec /x {product code}\n";

// Compares after FoldCase, against the '/' and '-' spellings of both options.
bool IsRemoveOption(const std::string& word) {
  const std::string folded = platform::win::registry::FoldCase(word);
  return folded == "/x" || folded == "-x" || folded == "/uninstall" || folded == "-uninstall";
}

}  // namespace

int RunMsiexec(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string code;
  // Two words, as in "/x" "{...}"; otherwise one joined word such as "/X{...}". In the joined form
  // only the first two characters are tested, so just "/x" or "-x" can lead it.
  if (args.size() == 2 && IsRemoveOption(args[0])) {
    code = args[1];
  } else if (args.size() == 1 && args[0].size() > 2 && IsRemoveOption(args[0].substr(0, 2))) {
    code = args[0].substr(2);
  }
  // The code names a file of the installation record: only the GUID form
  // is taken, so no command line can reach another path.
  if (!IsProductCode(code)) {
    // Also reached when neither form matched, because `code` is then empty.
    err << "msiexec: invalid command line\n" << kUsage;
    return kInvalidCommandLine;
  }
  return RemoveProduct(code, out, err);
}

int RemoveProduct(const std::string& product_code, std::ostream& out, std::ostream& err) {
  // Looked up under the upper-case form, so "{abcd...}" and "{ABCD...}" find the same record.
  const std::string manifest = ManifestPath(NormalizedProductCode(product_code));
  // The record is read, and removed, only from the installer folder the
  // install used: never through a link put in its place, nor from another
  // user's folder.
  std::string why;
  const bool usable = platform::win::UsePrivateFolder(manifest.substr(0, manifest.find_last_of('/')),
                                                      "the installer folder", &why);
  // When the check failed because the folder does not exist, nothing was ever installed, so this
  // counts as an unknown product rather than a failure.
  const bool no_folder = !usable && errno == ENOENT;
  std::error_code ec;
  // The shape is checked again because callers such as tallyvane-setup uninstall come here
  // directly. symlink_status makes even a dangling link at the record count as present, and `ec`
  // keeps the check from throwing.
  if (!IsProductCode(product_code) || no_folder ||
      (usable && !std::filesystem::exists(std::filesystem::symlink_status(manifest, ec)))) {
    err << "msiexec: This action is only valid for products that are currently installed.\n";
    return kUnknownProduct;
  }
  if (!usable) {
    err << "msiexec: the installer folder cannot be used: " << why << "; nothing was removed\n";
    return kInstallFailure;
  }
  // Tested only after the product is known to exist, so a non-administrator asking about an absent
  // product still gets 1605.
  if (!platform::win::UserIsAdministrator()) {
    err << "msiexec: removing " << product_code << " needs an administrator; nothing was removed\n";
    return kInstallFailure;
  }
  std::vector<Entry> entries;
  if (!ReadManifest(manifest, &entries, &why)) {
    err << "msiexec: " << why << "; nothing was removed\n";
    return kInstallFailure;
  }
  // Kept entries are reported in both outcomes; only failures stop the record from being deleted.
  const Removal removal = RemoveEntries(entries);
  for (const std::string& kept : removal.kept) err << "msiexec: " << kept << "\n";
  if (removal.problems.empty()) {
    std::remove(manifest.c_str());
    out << "Tallyvane " << product_code << " has been removed.\n";
    return kSuccess;
  }
  for (const std::string& problem : removal.problems) err << "msiexec: " << problem << "\n";
  // Only the failed entries are written back, so a later run retries just those.
  if (!WriteManifest(manifest, removal.left)) err << "msiexec: cannot update " << manifest << "\n";
  return kInstallFailure;
}

// An empty TALLYVANE_MSIEXEC counts as unset.
std::string MsiexecPath() {
  const char* override_path = std::getenv("TALLYVANE_MSIEXEC");
  return override_path != nullptr && *override_path != '\0' ? override_path : TV_MSIEXEC_PATH;
}

}  // namespace platform::setup
