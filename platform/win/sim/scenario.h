// Scenario files: a working day on the simulated desktop as a timeline of
// steps (the format is described in README.md beside this file), and the
// player that applies each step when the platform clock reaches its time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/win/sim/desktop_state.h"
#include "platform/win/sim/input.h"

namespace platform::win::sim::scenario {

// A window is added, or the fields given change on an existing one.
struct WindowStep {
  uint32_t handle = 0;
  std::optional<std::string> class_name, title, text;
  std::optional<uint32_t> owner, parent;
  std::optional<DWORD> pid, tid;
  std::optional<std::optional<RECT>> rect;  // inner nullopt: unreadable
  std::optional<bool> hung, title_unreadable;
};
struct CloseStep {
  uint32_t handle = 0;
};
struct ForegroundStep {
  uint32_t handle = 0;  // 0: none
};
struct CursorStep {
  POINT to{0, 0};
};
struct ProcessStep {
  Process process;
};
// Changes one program file's version resource: its translation table, one
// string table's values, or removes the resource.
struct VersionStep {
  std::string path;
  bool remove = false;
  std::optional<std::vector<std::pair<WORD, WORD>>> translations;
  std::string table;
  std::map<std::string, std::string> values;
};
struct DdeStep {
  DdeServer server;
  bool stop = false;  // every item of server.service and server.topic stops
};
struct InputStep {
  InputKind kind = InputKind::kKey;
  int count = 0;
  std::optional<POINT> to;  // moves only
};
struct IdleStep {};
struct MenuStep {
  MenuChoice choice;
};
struct PowerStep {
  WPARAM code = 0;
};
struct TrayStep {
  UINT mouse_message = 0;
};
// The clock is set to another moment (forward or back).
struct ClockStep {
  int64_t to = 0;  // seconds since the epoch
};

using Action = std::variant<WindowStep, CloseStep, ForegroundStep, CursorStep, ProcessStep,
                            VersionStep, DdeStep, InputStep, IdleStep, MenuStep, PowerStep,
                            TrayStep, ClockStep>;

struct Step {
  int line = 0;
  int64_t at = 0;  // seconds since the epoch: the clock reading it applies at
  Action action;
};

struct Scenario {
  std::vector<Step> steps;
};

struct ParseError {
  int line = 0;
  std::string message;
};

struct ParseResult {
  Scenario scenario;
  std::vector<ParseError> errors;  // every bad line; play nothing when any
  bool ok() const { return errors.empty(); }
};

// Times are local time (TZ) of the `day` lines.
ParseResult Parse(std::string_view text);
// As Parse; an unreadable file is an error of line 0.
ParseResult ParseFile(const std::string& path);

struct PlayerOptions {
  // Each clock step waits (real time, at most this long) until the programs
  // on the desktop have handled it; 0 waits not at all.
  int settle_timeout_ms = 5000;
  // Simulated seconds per real second; 0 plays as fast as programs settle.
  double speed = 0;
  // Told about steps that could not be applied and programs that lag.
  std::function<void(const std::string&)> warn;
};

// Plays a scenario through the platform clock of this process: under a
// manual clock for in-process tests, under a file clock (TALLYVANE_CLOCK or
// clock::UseFile) to drive programs running in other processes.
class Player {
 public:
  Player(Scenario scenario, PlayerOptions options = {});

  // Sets the clock to the first step's time; the first Step applies it.
  // Unmatched menu choices left on the desktop from before are dropped.
  // Throws std::runtime_error when the clock cannot be written.
  void Begin();
  // Applies every step due at the clock's current second, then moves the
  // clock one second on (clock steps set it instead) and lets the programs
  // settle. False when no step is left. Throws std::runtime_error when a
  // program was shown a menu that a `menu choose` step named nothing of,
  // with the step's line and the entries the menu offered, and at the end
  // when a `menu choose` step's choice was never used by any menu.
  bool Step();
  // Begin, then Step until the end.
  void PlayAll();

  bool done() const { return next_ >= scenario_.steps.size(); }
  int64_t now() const { return now_; }  // seconds since the epoch

 private:
  void Apply(const scenario::Step& step);
  // At the end: a second more for the programs, then throws when a
  // scripted choice is still waiting.
  void ThrowOnUnusedChoice();
  // At the end: throws when a program that lagged still has not handled
  // the last second after one more wait (it follows another clock).
  void ThrowOnProgramsLeftBehind();
  // Throws std::runtime_error naming the clock file when it cannot be
  // written.
  void MoveClockTo(int64_t seconds);

  Scenario scenario_;
  PlayerOptions options_;
  size_t next_ = 0;
  int64_t now_ = 0;
  int64_t real_start_micros_ = 0;
  int64_t sim_start_ = 0;
  std::vector<DWORD> laggards_;
};

}  // namespace platform::win::sim::scenario
