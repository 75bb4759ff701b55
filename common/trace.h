// The trace facility of tlwatch and granularize: levelled, marked lines in
// two alternating files "trace1" and "trace2" in the working directory,
// written under one process-wide re-entrant mutex, so both threads of tlwatch
// may trace at once.
//
// A line: time stamp, process number (5 columns), ":" and thread number when
// showThreadId, the tag (right-justified), "::", the function name
// (left-justified), the source line, the level's marker and the message:
//   2010-06-22 09:15:02  1234:5678       [tracker]::processTimerPop  1041 + text
//
// Levels and markers: -1 "{"/"}" (function entry/exit), 0 ".", 1 ":",
// 2 "+", 3 "*", 5 "@" (version header). A statement of level L is written
// when the configured level is L or lower.
//
// Use:
//   void f() {
//     TRACE_FUNCTION("[granularize]", "f");      // entry and exit lines
//     TRACE(2, "read " << n << " slots");         // formatted only when wanted
//   }
#pragma once

#include <atomic>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "common/version.h"
#include "platform/win/win32.h"
#include "platform/win/writable_file.h"

TV_VERSION_RECORD(trace_h)

class TraceOverall {
 public:
  // The process's facility, created on the first call: the mutex (failure
  // raises MessageError "failed to open trace lock"), the settings, "trace1"
  // opened for appending, and the version header.
  // Inline: every traced statement asks for it.
  static TraceOverall& instance() {
    static TraceOverall* facility = create();  // never freed: TraceShutdown closes it
    return *facility;
  }

  // Whether tlwatch's thread numbers go into the lines. Takes effect only
  // when called before the facility is created (the default is false, as
  // granularize has it).
  static void setShowThreadIdDefault(bool show);

  // True when a statement of `level` would be written. Creates the facility.
  static bool wants(int level) { return instance().level_.load(std::memory_order_relaxed) <= level; }

  int getLevel() const { return level_.load(std::memory_order_relaxed); }
  void setLevel(int level) { level_.store(level, std::memory_order_relaxed); }
  bool getShowThreadId() const { return showThreadId_; }
  int getTagWidth() const { return tagWidth_; }
  int getNameWidth() const { return nameWidth_; }
  int getLineWidth() const { return lineWidth_; }

  // Writes one line of `level` with `marker` (see above), unless the level
  // is filtered out, the facility was shut down, or this thread is already
  // writing a line. Raises MessageError "failed to lock trace lock" when the
  // mutex cannot be taken.
  void writeLine(int level, char marker, const char* tag, const char* name, int line,
                 std::string_view message);

  // The same line for a signal handler (the crash filter): no lock, no
  // allocation, no stdio. It goes straight to the open file with one write,
  // so it cannot nest inside a line another thread is writing, but the file
  // is not switched after it. Dropped when this thread was itself writing a
  // line, when the level is filtered out, or before the facility exists.
  static void writeLineFromSignal(int level, const char* tag, const char* name, int line,
                                  std::string_view message);

  // After a line: gives up the current file once it passes sizeLimit, empties
  // (truncate) or appends to the other one, and writes the version header
  // into a newly started file or when writeHeader is set.
  // REQUIRES: the trace mutex is held.
  void maybeSwitchFiles(bool writeHeader, bool truncate);

  // Closes the stream at process exit; later statements write nothing.
  void shutdown();

 private:
  TraceOverall(const char* firstName, const char* secondName, int level, bool showThreadId,
               int tagWidth, int nameWidth, int lineWidth, int sizeLimit);
  static TraceOverall* create();
  void open(int which, bool truncate);
  // writeLine for several lines at once, written together.
  void writeLines(int level, char marker, const char* tag, const char* name, int line,
                  std::span<const std::string_view> messages);
  HANDLE lock();  // REQUIRES: paired with ReleaseMutex

  std::string names_[2];
  std::atomic<int> level_;
  bool showThreadId_;
  int tagWidth_;
  int nameWidth_;
  int lineWidth_;
  long sizeLimit_;
  int currentFile_ = 1;

  HANDLE mutex_ = nullptr;
  platform::win::WritableFile file_;
  DWORD processId_ = 0;
  // Kept for writeLineFromSignal, which may read them without the mutex: the
  // thread writing a line (0 when none), the stream's descriptor (-1 when
  // none), and what turns the system clock's microseconds into the local time
  // of the platform clock, as of the last line written.
  std::atomic<DWORD> writingThread_{0};
  std::atomic<int> descriptor_{-1};
  std::atomic<int64_t> localTimeOffsetMicros_{0};
  bool switching_ = false;  // files are being switched (guarded by mutex_)
  bool shutDown_ = false;
};

// Writes a local time as YYYY-MM-DD HH:MM:SS (fields zero-filled); the
// stream's fill character is a blank again afterwards.
void writeTimeStamp(std::ostream& out, const std::tm& time);

// Holds the trace mutex for its lifetime.
class TraceLock {
 public:
  explicit TraceLock(HANDLE mutex);  // raises MessageError "failed to lock trace lock"
  ~TraceLock();
  TraceLock(const TraceLock&) = delete;
  TraceLock& operator=(const TraceLock&) = delete;

 private:
  HANDLE mutex_;
};

// The scope of a traced function: an "Entry" line (level -1, "{", the
// scope's source line) on construction and an "Exit" line (level -1, "}",
// line 0) on destruction. Tag and name must live for the whole run.
class TraceFunction {
 public:
  // Inline: the scopes of the fold open for every slot, and the lines are
  // nearly always off.
  TraceFunction(const char* tag, const char* name, int line) : tag_(tag), name_(name) {
    if (TraceOverall::wants(-1)) enter(line);
  }
  ~TraceFunction() {
    if (TraceOverall::wants(-1)) leave();
  }
  TraceFunction(const TraceFunction&) = delete;
  TraceFunction& operator=(const TraceFunction&) = delete;

  const char* tag() const { return tag_; }
  const char* name() const { return name_; }

 private:
  void enter(int line);
  void leave() noexcept;

  const char* tag_;
  const char* name_;
};

// The marker of a statement level.
char traceMarker(int level);

#define TRACE_FUNCTION(tag, name) const TraceFunction traceFunction_(tag, name, __LINE__)

// A statement outside a traced function, with explicit tag and name;
// `message` is a chain of values for operator<<, formatted only when the
// level is wanted.
#define TRACE_AS(tag, name, level, message)                                     \
  do {                                                                          \
    if (TraceOverall::wants(level)) {                                           \
      std::ostringstream traceMessage_;                                         \
      traceMessage_ << message;                                                 \
      TraceOverall::instance().writeLine(level, traceMarker(level), tag, name, \
                                         __LINE__, traceMessage_.str());        \
    }                                                                           \
  } while (0)

// A statement inside a function that opened TRACE_FUNCTION.
#define TRACE(level, message) TRACE_AS(traceFunction_.tag(), traceFunction_.name(), level, message)
