#include "common/winutils_crash.h"

#include <cstdio>
#include <cstring>

#include "common/trace.h"

TV_VERSION_RECORD(winutils_crash_cc)

namespace {

// The prepared report: its name and an unbuffered stream, so that a write
// goes straight to the file without allocating.
char reportName[MAX_PATH] = {};
std::FILE* report = nullptr;

constexpr size_t kStackBytes = 1024;
constexpr size_t kCodeBytes = 64;

struct ExceptionName {
  DWORD code;
  const char* name;
};

#define TV_EXCEPTION_NAME(code) {code, #code}
const ExceptionName kExceptionNames[] = {
    TV_EXCEPTION_NAME(EXCEPTION_GUARD_PAGE),
    TV_EXCEPTION_NAME(EXCEPTION_DATATYPE_MISALIGNMENT),
    TV_EXCEPTION_NAME(EXCEPTION_BREAKPOINT),
    TV_EXCEPTION_NAME(EXCEPTION_SINGLE_STEP),
    TV_EXCEPTION_NAME(EXCEPTION_ACCESS_VIOLATION),
    TV_EXCEPTION_NAME(EXCEPTION_IN_PAGE_ERROR),
    TV_EXCEPTION_NAME(EXCEPTION_INVALID_HANDLE),
    TV_EXCEPTION_NAME(EXCEPTION_ILLEGAL_INSTRUCTION),
    TV_EXCEPTION_NAME(EXCEPTION_NONCONTINUABLE_EXCEPTION),
    TV_EXCEPTION_NAME(EXCEPTION_INVALID_DISPOSITION),
    TV_EXCEPTION_NAME(EXCEPTION_ARRAY_BOUNDS_EXCEEDED),
    TV_EXCEPTION_NAME(EXCEPTION_FLT_DENORMAL_OPERAND),
    TV_EXCEPTION_NAME(EXCEPTION_FLT_DIVIDE_BY_ZERO),
    TV_EXCEPTION_NAME(EXCEPTION_FLT_INEXACT_RESULT),
    TV_EXCEPTION_NAME(EXCEPTION_FLT_INVALID_OPERATION),
    TV_EXCEPTION_NAME(EXCEPTION_FLT_OVERFLOW),
    TV_EXCEPTION_NAME(EXCEPTION_FLT_STACK_CHECK),
    TV_EXCEPTION_NAME(EXCEPTION_FLT_UNDERFLOW),
    TV_EXCEPTION_NAME(EXCEPTION_INT_DIVIDE_BY_ZERO),
    TV_EXCEPTION_NAME(EXCEPTION_INT_OVERFLOW),
    TV_EXCEPTION_NAME(EXCEPTION_PRIV_INSTRUCTION),
    TV_EXCEPTION_NAME(EXCEPTION_STACK_OVERFLOW),
};
#undef TV_EXCEPTION_NAME

const char* exceptionName(DWORD code) {
  for (const ExceptionName& entry : kExceptionNames) {
    if (entry.code == code) return entry.name;
  }
  return "<unknown>";
}

// A line built on the stack: the filter may not allocate. Text that does not
// fit is cut.
class ReportLine {
 public:
  ReportLine& text(const char* s) {
    while (*s != '\0' && length_ < sizeof buffer_ - 2) buffer_[length_++] = *s++;
    return *this;
  }
  // Lower-case hexadecimal, zero-filled to `width` digits.
  ReportLine& hex(uint64_t value, int width = 1) {
    char digits[17];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value != 0 && n < 16);
    while (n < width && n < 16) digits[n++] = '0';
    while (n > 0 && length_ < sizeof buffer_ - 2) buffer_[length_++] = digits[--n];
    return *this;
  }
  // Bytes as two digits each, a blank after every fourth.
  ReportLine& bytes(const unsigned char* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      hex(data[i], 2);
      if (i % 4 == 3 && i + 1 < count) text(" ");
    }
    return *this;
  }
  // Ends the line with CR LF, as a text file of this system has it, and
  // writes it.
  void write() {
    buffer_[length_++] = '\r';
    buffer_[length_++] = '\n';
    if (report != nullptr) std::fwrite(buffer_, 1, length_, report);
    length_ = 0;
  }

 private:
  char buffer_[4 * kStackBytes];
  size_t length_ = 0;
};

void writeRegisters(const CONTEXT& c) {
  ReportLine line;
  const struct {
    const char* name;
    DWORD value;
  } registers[] = {{"EAX=", c.Eax}, {" EBX=", c.Ebx}, {" ECX=", c.Ecx}, {" EDX=", c.Edx},
                   {" ESI=", c.Esi}, {" EDI=", c.Edi}, {" EBP=", c.Ebp}, {" ESP=", c.Esp},
                   {" EIP=", c.Eip}, {" FLG=", c.EFlags}};
  for (const auto& r : registers) line.text(r.name).hex(r.value, 8);
  line.write();
}

// A section of memory, written only when the whole range can be read.
void writeMemory(const char* heading, uint64_t from, size_t count) {
  unsigned char bytes[kStackBytes];
  SIZE_T read = 0;
  if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(from), bytes, count, &read)) return;
  ReportLine line;
  line.text(heading).write();
  line.bytes(bytes, count).write();
}

}  // namespace

char printableOrDot(unsigned char byte) { return byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '.'; }

void winPrepareCrashReport() {
  TRACE_FUNCTION("[winutils]", "winPrepareCrashReport");
  if (report != nullptr) return;
  if (GetTempFileName(".", "DMP", 0, reportName) == 0) {
    TRACE(3, "no crash report file, error " << GetLastError());
    reportName[0] = '\0';
    return;
  }
  report = std::fopen(reportName, "wb");
  if (report != nullptr) std::setvbuf(report, nullptr, _IONBF, 0);
}

void winDiscardCrashReport() {
  if (report == nullptr) return;
  std::fclose(report);
  report = nullptr;
  DeleteFile(reportName);
}

LONG winException(EXCEPTION_POINTERS* info) {
  ReportLine line;
  const EXCEPTION_RECORD* record = info != nullptr ? info->ExceptionRecord : nullptr;
  if (record != nullptr) {
    line.text("Uncaught W32 exception ").hex(record->ExceptionCode).text(" ");
    line.text(exceptionName(record->ExceptionCode)).text(" addr=");
    line.hex(reinterpret_cast<uintptr_t>(record->ExceptionAddress)).write();
  } else {
    line.text("Uncaught W32 exception, no info").write();
  }
  const CONTEXT* context = info != nullptr ? info->ContextRecord : nullptr;
  if (context != nullptr) {
    writeRegisters(*context);
    writeMemory("Stack data:", context->Rsp, kStackBytes);
    writeMemory("Code data up to IP:", context->Rip - kCodeBytes, kCodeBytes);
  }
  // The report stays for people to read; nothing of the system reads it.
  report = nullptr;
  return winExceptionCompletion();
}
