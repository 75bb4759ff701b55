// tallyvane-scenario: the scenario player as a command.
//
//   tallyvane-scenario check FILE
//   tallyvane-scenario init FILE [--clock-file PATH]
//   tallyvane-scenario play FILE [--clock-file PATH] [--speed F] [--settle-ms N]
//   tallyvane-scenario wait-window CLASS TITLE [--timeout-ms N]
//   tallyvane-scenario show
//
// The clock file is the one the programs under play read
// (TALLYVANE_CLOCK=file:PATH); without --clock-file this command's own
// TALLYVANE_CLOCK must name it. Exit status: 0 done, 1 failed, 2 bad usage
// or a bad scenario. -h or --help prints the usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/sim/scenario.h"
#include "platform/win/sim/settle.h"
#include "platform/win/sim/sim.h"
#include "platform/win/tools/tool_usage.h"

namespace {

using namespace platform::win;
namespace scenario = platform::win::sim::scenario;
namespace tools = platform::win::tools;

constexpr char kUsage[] =
    "usage: tallyvane-scenario check FILE\n"
    "       tallyvane-scenario init FILE [--clock-file PATH]\n"
    "       tallyvane-scenario play FILE [--clock-file PATH] [--speed F] [--settle-ms N]\n"
    "       tallyvane-scenario wait-window CLASS TITLE [--timeout-ms N]\n"
    "       tallyvane-scenario show\n";

// Positional words and --name value options.
struct CommandLine {
  std::vector<std::string> words;
  std::map<std::string, std::string> options;
  bool ok = true;
};

CommandLine Split(int argc, char** argv) {
  CommandLine c;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) != 0) {
      c.words.push_back(a);
    } else if (i + 1 < argc) {
      c.options[a.substr(2)] = argv[++i];
    } else {
      c.ok = false;
    }
  }
  return c;
}

bool Load(const std::string& path, scenario::ParseResult* out) {
  *out = scenario::ParseFile(path);
  for (const scenario::ParseError& e : out->errors) {
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), e.line, e.message.c_str());
  }
  return out->ok();
}

// Points this process's clock at the shared clock file.
bool UseClockFile(const CommandLine& c) {
  auto it = c.options.find("clock-file");
  if (it != c.options.end()) {
    clock::UseFile(it->second);
    return true;
  }
  if (clock::CurrentMode() == clock::Mode::kFile) return true;
  std::fputs("tallyvane-scenario: give --clock-file or TALLYVANE_CLOCK=file:PATH\n", stderr);
  return false;
}

int Play(const CommandLine& c, bool init_only) {
  scenario::ParseResult parsed;
  if (!Load(c.words[1], &parsed)) return 2;
  if (!UseClockFile(c)) return 2;
  scenario::PlayerOptions options;
  options.speed = c.options.count("speed") ? std::atof(c.options.at("speed").c_str()) : 0;
  options.settle_timeout_ms = c.options.count("settle-ms") ? std::atoi(c.options.at("settle-ms").c_str()) : 5000;
  options.warn = [](const std::string& w) { std::fprintf(stderr, "tallyvane-scenario: %s\n", w.c_str()); };
  if (init_only) options.settle_timeout_ms = 0;
  scenario::Player player(std::move(parsed.scenario), options);
  player.Begin();
  if (!init_only) {
    while (player.Step()) {
    }
  }
  return 0;
}

int WaitWindow(const CommandLine& c) {
  int timeout = c.options.count("timeout-ms") ? std::atoi(c.options.at("timeout-ms").c_str()) : 10000;
  if (sim::WaitForWindow(c.words[1], c.words[2], timeout) != nullptr) return 0;
  std::fprintf(stderr, "tallyvane-scenario: no window [%s]%s\n", c.words[1].c_str(), c.words[2].c_str());
  return 1;
}

int Show() {
  for (const sim::TrayIcon& t : sim::TrayIcons()) {
    std::printf("tray window=0x%x id=%u icon=%d tip=\"%s\"\n", t.hwnd, t.id,
                sim::IconResourceId(HandleFromNumber<HICON>(t.icon)), t.tip.c_str());
  }
  for (const sim::MenuEntry& e : sim::ShownMenu()) {
    std::printf("menu %*s%s%s%s %u \"%s\"\n", e.depth * 2, "", e.flags & MF_CHECKED ? "[x]" : "[ ]",
                e.flags & MF_GRAYED ? " grey" : "", e.flags & MF_SEPARATOR ? " ----" : "", e.id, e.text.c_str());
  }
  for (const sim::ShellCall& s : sim::ShellCalls()) {
    std::printf("shell pid=%u verb=\"%s\" file=\"%s\" parameters=\"%s\" directory=\"%s\"\n", s.pid,
                s.verb.c_str(), s.file.c_str(), s.parameters.c_str(), s.directory.c_str());
  }
  for (const sim::PostedMessage& p : sim::ForeignPosts()) {
    std::printf("post from=%u window=0x%x message=0x%x wparam=%llu lparam=%lld\n", p.from_pid, p.hwnd,
                p.message, static_cast<unsigned long long>(p.wparam), static_cast<long long>(p.lparam));
  }
  return 0;
}

int Check(const CommandLine& c) {
  scenario::ParseResult parsed;
  return Load(c.words[1], &parsed) ? 0 : 2;
}

// Each command with its number of words (itself included) and the options
// it reads; anything else is a wrong command line.
struct CommandForm {
  const char* name;
  size_t words;
  std::set<std::string> options;
  int (*run)(const CommandLine&);
};

const CommandForm kCommands[] = {
    {"check", 2, {}, Check},
    {"init", 2, {"clock-file"}, [](const CommandLine& c) { return Play(c, true); }},
    {"play", 2, {"clock-file", "speed", "settle-ms"}, [](const CommandLine& c) { return Play(c, false); }},
    {"wait-window", 3, {"timeout-ms"}, WaitWindow},
    {"show", 1, {}, [](const CommandLine&) { return Show(); }},
};

bool Fits(const CommandForm& form, const CommandLine& c) {
  if (c.words[0] != form.name || c.words.size() != form.words) return false;
  for (const auto& [name, value] : c.options) {
    if (!form.options.count(name)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (tools::AsksForHelp(argc, argv)) return tools::ShowUsage(kUsage, true);
  CommandLine c = Split(argc, argv);
  if (c.ok && !c.words.empty()) {
    for (const CommandForm& form : kCommands) {
      if (Fits(form, c)) return form.run(c);
    }
  }
  return tools::ShowUsage(kUsage, false);
}
