// One registry write under the hive's lock (lock, read, change, write a new
// file, fsync, rename), on a typical hive (20 values) and a large one (5000
// values). The baseline, measured in the same run, is the bare atomic file
// replacement of a file of the same size: what is left over is the cost of
// locking, parsing and formatting.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/win/registry_store.h"
#include "platform/win/win32_registry.h"
#include "tests/platform_win/temp_system_root.h"

namespace {

namespace reg = platform::win::registry;

HKEY ProductKey() {
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\hollowMeridian\\Tallyvane", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  return key;
}

void SetText(HKEY key, const std::string& name, const std::string& text) {
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
}

void FillHive(HKEY key, int values) {
  for (int i = 0; i < values; ++i) SetText(key, "Setting " + std::to_string(i), "a typical setting text");
}

void BM_RegistryWrite(benchmark::State& state) {
  platform::win::testing::TempSystemRoot root;
  HKEY key = ProductKey();
  FillHive(key, static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) SetText(key, "Current Project", "Project " + std::to_string(n++));
  RegCloseKey(key);
}
BENCHMARK(BM_RegistryWrite)->Arg(20)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_BaselineAtomicReplace(benchmark::State& state) {
  platform::win::testing::TempSystemRoot root;
  HKEY key = ProductKey();
  FillHive(key, static_cast<int>(state.range(0)));
  RegCloseKey(key);
  const std::string hive = reg::HivePath(reg::Root::kCurrentUser);
  const std::string text(std::filesystem::file_size(hive), 'x');
  const std::string fresh = (root.path() / "baseline.new").string();
  const std::string target = (root.path() / "baseline").string();
  for (auto _ : state) {
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(fresh.c_str(), target.c_str());
    int dir = ::open(root.path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
  }
}
BENCHMARK(BM_BaselineAtomicReplace)->Arg(20)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
