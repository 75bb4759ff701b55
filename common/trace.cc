#include "common/trace.h"

#include <iomanip>
#include <vector>

#include "common/log_text.h"
#include "common/message_error.h"
#include "platform/win/clock.h"
#include "platform/win/descriptor_io.h"
#include "platform/win/tell_once.h"
#include "platform/win/write_faults.h"

TV_VERSION_RECORD(trace_cc)

namespace {

constexpr int kHeaderLevel = 5;
std::atomic<bool> showThreadIdDefault{false};

// Ends tracing at process exit, after every exit handler registered at run
// time (they may still trace) and before the statics constructed earlier.
class TraceShutdown {
 public:
  ~TraceShutdown();
  static std::atomic<TraceOverall*> facility;  // set once created
};
std::atomic<TraceOverall*> TraceShutdown::facility{nullptr};
TraceShutdown traceShutdown;

TraceShutdown::~TraceShutdown() {
  if (TraceOverall* t = facility.load()) t->shutdown();
}

constexpr int64_t kMicrosPerSecond = 1000000;

// A trace line built on the stack for writeLineFromSignal, by plain
// arithmetic: no allocation, no locale. Text beyond its size is cut.
class SignalLine {
 public:
  void text(std::string_view s) {
    for (char c : s) put(c);
  }
  // Decimal, padded with `fill` to at least `width` characters.
  void number(uint64_t value, int width, char fill) {
    char digits[20];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i) put(fill);
    while (n > 0) put(digits[--n]);
  }
  // `s` in at least `width` columns, right- or left-justified.
  void padded(std::string_view s, int width, bool right) {
    const int pad = width > static_cast<int>(s.size()) ? width - static_cast<int>(s.size()) : 0;
    if (right) blanks(pad);
    text(s);
    if (!right) blanks(pad);
  }
  // YYYY-MM-DD HH:MM:SS of seconds since the epoch (already in local time),
  // by the proleptic Gregorian calendar.
  void timeStamp(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
      rest += 86400;
      --days;
    }
    days += 719468;  // counted from 0000-03-01, so a leap day ends each year
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    number(static_cast<uint64_t>(year), 4, '0');
    put('-');
    number(static_cast<uint64_t>(month), 2, '0');
    put('-');
    number(static_cast<uint64_t>(day), 2, '0');
    put(' ');
    number(static_cast<uint64_t>(rest / 3600), 2, '0');
    put(':');
    number(static_cast<uint64_t>(rest / 60 % 60), 2, '0');
    put(':');
    number(static_cast<uint64_t>(rest % 60), 2, '0');
  }
  void put(char c) {
    if (length_ < sizeof buffer_ - 1) buffer_[length_++] = c;
  }
  // The line with its line feed, which is never cut.
  std::string_view finish() {
    buffer_[length_++] = '\n';
    return {buffer_, length_};
  }

 private:
  void blanks(int count) {
    for (int i = 0; i < count; ++i) put(' ');
  }
  char buffer_[512];
  size_t length_ = 0;
};

}  // namespace

char traceMarker(int level) {
  switch (level) {
    case 0: return '.';
    case 1: return ':';
    case 2: return '+';
    case kHeaderLevel: return '@';
    default: return '*';
  }
}

void writeTimeStamp(std::ostream& out, const std::tm& time) {
  out << std::setfill('0') << std::setw(4) << time.tm_year + 1900 << '-' << std::setw(2)
      << time.tm_mon + 1 << '-' << std::setw(2) << time.tm_mday << ' ' << std::setw(2)
      << time.tm_hour << ':' << std::setw(2) << time.tm_min << ':' << std::setw(2)
      << time.tm_sec << std::setfill(' ');
}

TraceLock::TraceLock(HANDLE mutex) : mutex_(mutex) {
  DWORD result = WaitForSingleObject(mutex_, INFINITE);
  if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) throw MessageError("failed to lock trace lock");
}

TraceLock::~TraceLock() { ReleaseMutex(mutex_); }

TraceOverall::TraceOverall(const char* firstName, const char* secondName, int level,
                           bool showThreadId, int tagWidth, int nameWidth, int lineWidth,
                           int sizeLimit)
    : names_{std::string(firstName).substr(0, 255), std::string(secondName).substr(0, 255)},
      level_(level),
      showThreadId_(showThreadId),
      tagWidth_(tagWidth),
      nameWidth_(nameWidth),
      lineWidth_(lineWidth),
      sizeLimit_(sizeLimit) {}

void TraceOverall::setShowThreadIdDefault(bool show) { showThreadIdDefault = show; }

TraceOverall* TraceOverall::create() {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  if (mutex == nullptr) throw MessageError("failed to open trace lock");
  TraceLock hold(mutex);
  auto* t = new TraceOverall("trace1", "trace2", 2, showThreadIdDefault, 15, 15, 5, 100000);
  t->mutex_ = mutex;
  t->processId_ = GetCurrentProcessId();
  t->open(1, false);
  TraceShutdown::facility = t;
  t->maybeSwitchFiles(true, false);
  return t;
}

void TraceOverall::open(int which, bool truncate) {
  descriptor_ = -1;
  currentFile_ = which;
  std::string why;
  platform::win::WriteKindScope trace_steps("Trace");
  // A trace file that may not be written (a link, a FIFO, another user's)
  // stays closed: the trace is not worth the program. Only standard error
  // can tell that the trace is missing.
  if (!file_.Open(names_[which - 1],
                  truncate ? platform::win::WriteStart::kTruncate : platform::win::WriteStart::kAppend,
                  platform::win::NewFileMode::kOwnerOnly, &why)) {
    platform::win::TellOnceAsProgram("the trace cannot be written: " + why);
  }
  descriptor_ = file_.Descriptor();
}

void TraceOverall::writeLine(int level, char marker, const char* tag, const char* name, int line,
                             std::string_view message) {
  writeLines(level, marker, tag, name, line, {&message, 1});
}

void TraceOverall::writeLines(int level, char marker, const char* tag, const char* name, int line,
                              std::span<const std::string_view> messages) {
  TraceLock hold(mutex_);
  if (writingThread_.load() != 0 || shutDown_ || getLevel() > level) return;
  writingThread_ = GetCurrentThreadId();
  std::tm local{};
  const int64_t nowMicros = platform::win::clock::NowMicros();
  const time_t now = static_cast<time_t>(nowMicros / kMicrosPerSecond);
  localtime_r(&now, &local);
  localTimeOffsetMicros_ =
      nowMicros - platform::win::clock::SystemNowMicros() + local.tm_gmtoff * kMicrosPerSecond;

  std::ostringstream out;
  std::string escaped;
  for (std::string_view message : messages) {
    // Outside values (titles, addresses, slot lines) stay on their line and
    // send no control sequence to whoever reads the trace in a terminal.
    escaped.clear();
    log_text::AppendEscaped(escaped, message);
    writeTimeStamp(out, local);
    out << ' ' << std::setw(5) << processId_;
    if (showThreadId_) out << ':' << GetCurrentThreadId();
    out << ' ' << std::right << std::setw(tagWidth_) << tag << "::" << std::left
        << std::setw(nameWidth_) << name << ' ' << std::right << std::setw(lineWidth_) << line
        << ' ' << marker << ' ' << escaped << '\n';
  }
  if (file_.IsOpen()) {
    // The file is open for appending: every write lands at its end, also
    // after other processes' lines.
    platform::win::WriteKindScope trace_steps("Trace");
    file_.WriteAll(out.str());
  }
  writingThread_ = 0;
  maybeSwitchFiles(false, true);
}

void TraceOverall::writeLineFromSignal(int level, const char* tag, const char* name, int line,
                                       std::string_view message) {
  const TraceOverall* t = TraceShutdown::facility.load();
  if (t == nullptr || t->getLevel() > level || t->writingThread_.load() == GetCurrentThreadId()) return;
  const int fd = t->descriptor_.load();
  if (fd < 0) return;
  SignalLine out;
  out.timeStamp((platform::win::clock::SystemNowMicros() + t->localTimeOffsetMicros_.load()) / kMicrosPerSecond);
  out.put(' ');
  out.number(t->processId_, 5, ' ');
  if (t->showThreadId_) {
    out.put(':');
    out.number(GetCurrentThreadId(), 0, ' ');
  }
  out.put(' ');
  out.padded(tag, t->tagWidth_, true);
  out.text("::");
  out.padded(name, t->nameWidth_, false);
  out.put(' ');
  out.number(static_cast<uint64_t>(line), t->lineWidth_, ' ');
  out.put(' ');
  out.put(traceMarker(level));
  out.put(' ');
  out.text(message);
  platform::win::WriteFully(fd, out.finish());
}

void TraceOverall::maybeSwitchFiles(bool writeHeader, bool truncate) {
  if (switching_) return;
  switching_ = true;
  if (file_.IsOpen() && file_.Size() > sizeLimit_) {
    open(currentFile_ == 1 ? 2 : 1, truncate);
    writeHeader = true;
  }
  // Written through this object, not instance(): this also runs while the
  // facility is being created.
  if (writeHeader && getLevel() <= kHeaderLevel) {
    // The header goes out in one write: starting a file costs one system
    // call, not one a module.
    std::vector<std::string> messages;
    for (const VersionRecord& r : VersionRegistry::instance().records()) {
      messages.push_back(std::string(r.moduleName) + " = " + versionIdText(r) + " built @ " + r.buildDate + " " +
                         r.buildTime);
    }
    const std::vector<std::string_view> lines(messages.begin(), messages.end());
    writeLines(kHeaderLevel, traceMarker(kHeaderLevel), "TraceOverall", "maybeSwitchFiles", __LINE__, lines);
  }
  switching_ = false;
}

void TraceOverall::shutdown() {
  TraceLock hold(mutex_);
  descriptor_ = -1;
  platform::win::WriteKindScope trace_steps("Trace");
  file_.Close();
  shutDown_ = true;
}

void TraceFunction::enter(int line) { TraceOverall::instance().writeLine(-1, '{', tag_, name_, line, "Entry"); }

void TraceFunction::leave() noexcept {
  try {
    TraceOverall::instance().writeLine(-1, '}', tag_, name_, 0, "Exit");
  } catch (...) {
    // An exit line must not end the program; losing it is all that happens.
  }
}
