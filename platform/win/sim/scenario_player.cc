// Playing a scenario: each step is applied to the desktop when the platform
// clock reaches its time, one clock second after another.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/win/clock.h"
#include "platform/win/sim/scenario.h"
#include "platform/win/sim/settle.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/sim/sim.h"

namespace platform::win::sim::scenario {
namespace {

// Microseconds in one clock second: clock seconds are multiplied by this for clock::Set, so second
// 5 becomes 5000000.
constexpr int64_t kMicros = 1000000;

// Applies a step's action; false when the desktop refused it.
struct Applier {
  // The scenario line of the step being applied; only MenuStep uses it, stamping it on the choice
  // so later unmatched or unused reports can name that line.
  int line = 0;  // the step's

  // Starts from the window the snapshot already holds under this handle, so a step changes only
  // the fields it gives; a new handle starts from a default Window. Only PutWindow's result can
  // make this step count as refused.
  bool operator()(const WindowStep& s) const {
    Window w;
    if (const Window* existing = Snapshot()->FindWindow(s.handle)) w = *existing;
    w.handle = s.handle;
    if (s.class_name) w.class_name = *s.class_name;
    if (s.title) w.title = *s.title;
    if (s.text) w.control_text = *s.text;
    if (s.owner) w.owner = *s.owner;
    if (s.parent) w.parent = *s.parent;
    if (s.pid) w.pid = *s.pid;
    if (s.tid) w.tid = *s.tid;
    if (s.rect) w.rect = *s.rect;
    if (s.hung) w.hung = *s.hung;
    if (s.title_unreadable) w.title_unreadable = *s.title_unreadable;
    return PutWindow(w);
  }
  bool operator()(const CloseStep& s) const { return RemoveWindow(HandleFromNumber<HWND>(s.handle)); }
  bool operator()(const ForegroundStep& s) const { return SetForeground(HandleFromNumber<HWND>(s.handle)); }
  bool operator()(const CursorStep& s) const {
    SetCursor(s.to);
    return true;
  }
  bool operator()(const ProcessStep& s) const {
    AddProcess(s.process);
    return true;
  }
  // With remove set, the resource is dropped and the step never counts as refused. Otherwise it
  // merges into the resource already there: translations are replaced only when given, and each
  // value overwrites its name in the one table named by the step, leaving other names and tables
  // as they were.
  bool operator()(const VersionStep& s) const {
    if (s.remove) {
      RemoveVersionResource(s.path);
      return true;
    }
    VersionResource r;
    if (const VersionResource* existing = Snapshot()->FindVersion(s.path)) r = *existing;
    if (s.translations) r.translations = *s.translations;
    for (const auto& [name, value] : s.values) r.string_tables[s.table][name] = value;
    SetVersionResource(s.path, r);
    return true;
  }
  bool operator()(const DdeStep& s) const {
    // A stop step removes the server by service and topic alone; any other step adds the whole
    // server description.
    s.stop ? RemoveDdeServer(s.server.service, s.server.topic) : AddDdeServer(s.server);
    return true;
  }
  bool operator()(const InputStep& s) const {
    switch (s.kind) {
      case InputKind::kKey: Type(s.count); break;
      case InputKind::kMove: s.to ? MoveMouse(s.count, *s.to) : MoveMouse(s.count); break;
      case InputKind::kClick: Click(s.count); break;
    }
    return true;
  }
  // Idle and clock steps change nothing on the desktop; Player::Step moves the clock for a
  // ClockStep after Apply returns.
  bool operator()(const IdleStep&) const { return true; }
  bool operator()(const MenuStep& s) const {
    MenuChoice choice = s.choice;
    choice.line = line;
    ChooseMenu(choice);
    return true;
  }
  bool operator()(const PowerStep& s) const {
    PowerBroadcast(s.code);
    return true;
  }
  bool operator()(const TrayStep& s) const { return TrayClick(s.mouse_message); }
  bool operator()(const ClockStep&) const { return true; }  // the player moves the clock
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "line 12: menu choose "Apollo" matched nothing in the menu shown, which offered "Pause" (1001), ..."
std::string UnmatchedText(const UnmatchedMenuChoice& u) {
  std::string text = "line " + std::to_string(u.choice.line) + ": menu choose " +
                     (u.choice.by_id ? std::to_string(u.choice.id) : Quoted(u.choice.text)) +
                     " matched nothing in the menu shown, which offered ";
  std::string offered;
  for (const MenuEntry& e : u.offered) {
    // Grayed, disabled, popup and separator entries are left out of the list; when every entry is
    // left out, the text ends in "no command".
    if (e.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR)) continue;
    offered += (offered.empty() ? "" : ", ") + Quoted(e.text) + " (" + std::to_string(e.id) + ")";
  }
  return text + (offered.empty() ? "no command" : offered);
}

// "line 3: menu choose "Nope" was never used: no menu was shown after it"
std::string UnusedText(const MenuChoice& c) {
  return "line " + std::to_string(c.line) + ": menu choose " + (c.by_id ? std::to_string(c.id) : Quoted(c.text)) +
         " was never used: no menu was shown after it";
}

// Takes every unmatched choice off the desktop but reports only the first one.
void ThrowOnUnmatchedChoice() {
  if (auto unmatched = TakeUnmatchedMenuChoices(); !unmatched.empty()) {
    throw std::runtime_error(UnmatchedText(unmatched.front()));
  }
}

// steady_clock, so pacing is not thrown off when the system's wall clock is changed.
int64_t RealMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Player::Player(Scenario scenario, PlayerOptions options)
    : scenario_(std::move(scenario)), options_(std::move(options)) {}

// Must run before Step: it drops menu choices left from earlier play, starts the clock at the
// first step's time (clock::Time() when there are no steps) and records both starting points that
// pacing measures from.
void Player::Begin() {
  TakeUnmatchedMenuChoices();
  TakeWaitingMenuChoices();
  next_ = 0;
  now_ = scenario_.steps.empty() ? clock::Time() : scenario_.steps.front().at;
  sim_start_ = now_;
  real_start_micros_ = RealMicros();
  MoveClockTo(now_);
}

bool Player::Step() {
  // Every step due at or before now_ is applied in this one call, in order, so several steps at
  // the same second all land before the clock moves on.
  while (!done() && scenario_.steps[next_].at <= now_) {
    const scenario::Step& step = scenario_.steps[next_++];
    Apply(step);
    if (auto* jump = std::get_if<ClockStep>(&step.action)) {
      // The timeline goes on from the new reading; pacing too.
      sim_start_ += jump->to - now_;
      MoveClockTo(jump->to);
    }
  }
  // Once the last step is applied the clock is not advanced again, except by ThrowOnUnusedChoice;
  // the end checks may throw before false is returned.
  if (done()) {
    ThrowOnUnusedChoice();
    ThrowOnProgramsLeftBehind();
    return false;
  }
  // One clock second per call. MoveClockTo waits for the programs to settle first, so any menu
  // they showed in that second is already judged when unmatched choices are checked.
  MoveClockTo(now_ + 1);
  ThrowOnUnmatchedChoice();
  if (options_.speed > 0) {
    // Example: speed 2, 3 clock seconds since sim_start_: due is real_start_micros_ + 1500000. The
    // call sleeps only when it is ahead of that; a speed of 0 or less skips pacing.
    int64_t due = real_start_micros_ + static_cast<int64_t>((now_ - sim_start_) * kMicros / options_.speed);
    int64_t wait = due - RealMicros();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
  }
  return true;
}

void Player::PlayAll() {
  Begin();
  while (Step()) {
  }
}

// Runs only when menu choices are still waiting on the desktop. Unmatched ones are checked before
// waiting ones, so a choice a shown menu refused is reported as unmatched, not unused.
void Player::ThrowOnUnusedChoice() {
  if (Snapshot()->menu_choices.empty()) return;
  // The programs get the second every other step gets to show their menu.
  MoveClockTo(now_ + 1);
  ThrowOnUnmatchedChoice();
  if (auto waiting = TakeWaitingMenuChoices(); !waiting.empty()) {
    throw std::runtime_error(UnusedText(waiting.front()));
  }
}

void Player::ThrowOnProgramsLeftBehind() {
  // Only a process that already lagged and is still behind after this last full wait throws; newly
  // pending processes are passed over, and a settle timeout of 0 or less disables the check.
  if (laggards_.empty() || options_.settle_timeout_ms <= 0) return;
  // One more wait: a slow program catches up here, one that follows
  // another clock (or none) never does.
  const std::vector<DWORD> pending = WaitForIdle(clock::ElapsedMicros(), options_.settle_timeout_ms);
  for (DWORD pid : pending) {
    if (std::find(laggards_.begin(), laggards_.end(), pid) == laggards_.end()) continue;
    const std::string path = clock::FilePath();
    throw std::runtime_error("process " + std::to_string(pid) + " never followed the clock file " + path +
                             " (its TALLYVANE_CLOCK must be file:" + path + ")");
  }
}

void Player::Apply(const scenario::Step& step) {
  // A refused step does not stop playback; it is only reported, and only when a warn callback was
  // given.
  if (!std::visit(Applier{step.line}, step.action) && options_.warn) {
    options_.warn("line " + std::to_string(step.line) + ": the desktop refused this step");
  }
}

void Player::MoveClockTo(int64_t seconds) {
  // now_ changes even when the write fails and the call throws.
  now_ = seconds;
  if (!clock::Set(seconds * kMicros)) {
    throw std::runtime_error("cannot write the clock " + clock::FilePath() + ": " + std::strerror(errno));
  }
  if (options_.settle_timeout_ms <= 0) return;
  // A program that lagged once is not waited for again until it catches
  // up by itself, so one stuck program cannot stall every step.
  const std::set<DWORD> skip(laggards_.begin(), laggards_.end());
  const int64_t elapsed = clock::ElapsedMicros();
  std::vector<DWORD> lagging = WaitForIdle(elapsed, options_.settle_timeout_ms, skip);
  for (DWORD pid : lagging) {
    if (options_.warn) options_.warn("process " + std::to_string(pid) + " did not settle in time");
  }
  // A zero-timeout pass without the skip set, taken right after the wait, sees who is still
  // behind: laggards that caught up leave laggards_. The new lagging processes cannot already be
  // in laggards_, because the first wait skipped those.
  const std::vector<DWORD> pending = WaitForIdle(elapsed, 0);
  std::erase_if(laggards_, [&](DWORD pid) {
    return std::find(pending.begin(), pending.end(), pid) == pending.end();
  });
  laggards_.insert(laggards_.end(), lagging.begin(), lagging.end());
}

}  // namespace platform::win::sim::scenario
