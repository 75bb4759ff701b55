// tallyvane-scenario: the scenario player as a command.
//
//   tallyvane-scenario check FILE
//   tallyvane-scenario init FILE [--clock-file PATH]
//   tallyvane-scenario play FILE [--clock-file PATH] [--speed F] [--settle-ms N]
//   tallyvane-scenario wait-window CLASS TITLE [--timeout-ms N]
//   tallyvane-scenario settle [--clock-file PATH] [--timeout-ms N]
//   tallyvane-scenario show
//
// The clock file is the one the programs under play read
// (TALLYVANE_CLOCK=file:PATH); without --clock-file this command's own
// TALLYVANE_CLOCK must name it. Exit status: 0 done, 1 failed (no such
// window; a scripted menu choice that matched nothing or was never used), 2
// bad usage or a bad scenario. settle waits, as play does after each step,
// until every program on the desktop has handled the clock's present
// elapsed time (1: some did not in time). -h or --help prints the usage.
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
    "       tallyvane-scenario settle [--clock-file PATH] [--timeout-ms N]\n"
    "       tallyvane-scenario show\n";

// Positional words and --name value options; what was wrong with them, if
// anything, naming the word.
struct CommandLine {
  std::vector<std::string> words;
  std::map<std::string, std::string> options;
  std::string last_option;  // an option that ended the line without its value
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
      c.last_option = a;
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
  try {
    player.Begin();
    while (!init_only && player.Step()) {
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tallyvane-scenario: %s: %s\n", c.words[1].c_str(), e.what());
    return 1;
  }
  return 0;
}

int WaitWindow(const CommandLine& c) {
  int timeout = c.options.count("timeout-ms") ? std::atoi(c.options.at("timeout-ms").c_str()) : 10000;
  if (sim::WaitForWindow(c.words[1], c.words[2], timeout) != nullptr) return 0;
  std::fprintf(stderr, "tallyvane-scenario: no window [%s]%s\n", c.words[1].c_str(), c.words[2].c_str());
  return 1;
}

int Settle(const CommandLine& c) {
  if (!UseClockFile(c)) return 2;
  int timeout = c.options.count("timeout-ms") ? std::atoi(c.options.at("timeout-ms").c_str()) : 10000;
  const std::vector<DWORD> pending = sim::WaitForIdle(clock::ElapsedMicros(), timeout);
  for (DWORD pid : pending) std::fprintf(stderr, "tallyvane-scenario: process %u did not settle in time\n", pid);
  return pending.empty() ? 0 : 1;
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

// Each command with its arguments and the options it reads; anything else
// is a wrong command line.
struct CommandForm {
  const char* name;
  std::vector<const char*> arguments;
  std::set<std::string> options;
  int (*run)(const CommandLine&);
};

const CommandForm kCommands[] = {
    {"check", {"FILE"}, {}, Check},
    {"init", {"FILE"}, {"clock-file"}, [](const CommandLine& c) { return Play(c, true); }},
    {"play", {"FILE"}, {"clock-file", "speed", "settle-ms"}, [](const CommandLine& c) { return Play(c, false); }},
    {"wait-window", {"CLASS", "TITLE"}, {"timeout-ms"}, WaitWindow},
    {"settle", {}, {"clock-file", "timeout-ms"}, Settle},
    {"show", {}, {}, [](const CommandLine&) { return Show(); }},
};

// What is wrong with `c` as a command of `form`; empty when it fits.
std::string Misfit(const CommandForm& form, const CommandLine& c) {
  const size_t given = c.words.size() - 1;
  if (given < form.arguments.size()) return std::string("'") + form.name + "' needs " + form.arguments[given];
  if (given > form.arguments.size()) return tools::Unexpected(c.words[form.arguments.size() + 1]);
  for (const auto& [name, value] : c.options) {
    if (!form.options.count(name)) return tools::Unexpected("--" + name) + " for '" + form.name + "'";
  }
  return "";
}

const CommandForm* Find(const std::string& name) {
  for (const CommandForm& form : kCommands) {
    if (name == form.name) return &form;
  }
  return nullptr;
}

std::string Complaint(const CommandLine& c) {
  if (!c.last_option.empty()) {
    // An option no command has is told as unknown, not as missing its value.
    const std::string name = c.last_option.substr(2);
    for (const CommandForm& form : kCommands) {
      if (form.options.count(name)) return "option '" + c.last_option + "' needs a value";
    }
    return tools::Unexpected(c.last_option);
  }
  if (c.words.empty()) return c.options.empty() ? "no command given" : tools::Unexpected("--" + c.options.begin()->first);
  const CommandForm* form = Find(c.words[0]);
  return form != nullptr ? Misfit(*form, c) : "unknown command '" + c.words[0] + "'";
}

}  // namespace

int main(int argc, char** argv) {
  if (tools::AsksForHelp(argc, argv)) return tools::ShowUsage(kUsage);
  // This command writes the clock file that the setting may name.
  if (clock::RefuseBadClockSetting("tallyvane-scenario", true)) return 2;
  const CommandLine c = Split(argc, argv);
  if (const std::string complaint = Complaint(c); !complaint.empty()) {
    return tools::RefuseCommandLine("tallyvane-scenario", complaint);
  }
  return Find(c.words[0])->run(c);
}
