#include "common/trace.h"

#include <iomanip>

#include "common/message_error.h"
#include "platform/win/clock.h"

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

TraceOverall& TraceOverall::instance() {
  static TraceOverall* facility = create();  // never freed: TraceShutdown closes it
  return *facility;
}

void TraceOverall::open(int which, bool truncate) {
  if (stream_ != nullptr) std::fclose(stream_);
  currentFile_ = which;
  stream_ = std::fopen(names_[which - 1].c_str(), truncate ? "wb" : "ab");
}

void TraceOverall::writeLine(int level, char marker, const char* tag, const char* name, int line,
                             std::string_view message) {
  TraceLock hold(mutex_);
  if (writing_ || shutDown_ || getLevel() > level) return;
  writing_ = true;
  std::tm local{};
  time_t now = platform::win::clock::Time();
  localtime_r(&now, &local);

  std::ostringstream out;
  writeTimeStamp(out, local);
  out << ' ' << std::setw(5) << processId_;
  if (showThreadId_) out << ':' << GetCurrentThreadId();
  out << ' ' << std::right << std::setw(tagWidth_) << tag << "::" << std::left
      << std::setw(nameWidth_) << name << ' ' << std::right << std::setw(lineWidth_) << line
      << ' ' << marker << ' ' << message << '\n';
  if (stream_ != nullptr) {
    std::string text = out.str();
    std::fseek(stream_, 0, SEEK_END);
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fflush(stream_);
  }
  writing_ = false;
  maybeSwitchFiles(false, true);
}

void TraceOverall::maybeSwitchFiles(bool writeHeader, bool truncate) {
  if (switching_) return;
  switching_ = true;
  if (stream_ != nullptr && std::fseek(stream_, 0, SEEK_END) == 0 && std::ftell(stream_) > sizeLimit_) {
    open(currentFile_ == 1 ? 2 : 1, truncate);
    writeHeader = true;
  }
  // Written through this object, not instance(): this also runs while the
  // facility is being created.
  if (writeHeader && getLevel() <= kHeaderLevel) {
    for (const VersionRecord& r : VersionRegistry::instance().records()) {
      std::ostringstream message;
      message << r.moduleName << " = " << r.idText << " built @ " << r.buildDate << " " << r.buildTime;
      writeLine(kHeaderLevel, traceMarker(kHeaderLevel), "TraceOverall", "maybeSwitchFiles", __LINE__,
                message.str());
    }
  }
  switching_ = false;
}

void TraceOverall::shutdown() {
  TraceLock hold(mutex_);
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  shutDown_ = true;
}

TraceFunction::TraceFunction(const char* tag, const char* name, int line) : tag_(tag), name_(name) {
  if (TraceOverall::wants(-1)) TraceOverall::instance().writeLine(-1, '{', tag_, name_, line, "Entry");
}

TraceFunction::~TraceFunction() {
  try {
    if (TraceOverall::wants(-1)) TraceOverall::instance().writeLine(-1, '}', tag_, name_, 0, "Exit");
  } catch (...) {
    // An exit line must not end the program; losing it is all that happens.
  }
}
