#include "common/winutils_crash.h"

#include "common/trace.h"
#include "platform/win/descriptor_io.h"

TV_VERSION_RECORD(winutils_crash_cc)

namespace {

// The report file's descriptor while the filter writes it.
int reportDescriptor = -1;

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
// fit is cut. It goes to the report file or, as a level 3 line of the
// filter, to the trace.
class ReportLine {
 public:
  ReportLine& text(const char* s) {
    while (*s != '\0' && length_ < sizeof buffer_ - 2) buffer_[length_++] = *s++;
    return *this;
  }
  // Lower-case hexadecimal, zero-filled to `width` digits.
  ReportLine& hex(uint64_t value, int width = 1) { return number(value, 16, width); }
  ReportLine& decimal(uint64_t value) { return number(value, 10, 1); }
  // Bytes as two digits each, a blank after every fourth.
  ReportLine& bytes(const unsigned char* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      hex(data[i], 2);
      if (i % 4 == 3 && i + 1 < count) text(" ");
    }
    return *this;
  }
  // Bytes as characters, '.' for those that do not print.
  ReportLine& characters(const unsigned char* data, size_t count) {
    for (size_t i = 0; i < count && length_ < sizeof buffer_ - 2; ++i) buffer_[length_++] = printableOrDot(data[i]);
    return *this;
  }
  // Ends the line with CR LF, as a text file of this system has it, and
  // writes it.
  void write() {
    buffer_[length_++] = '\r';
    buffer_[length_++] = '\n';
    if (reportDescriptor >= 0) platform::win::WriteFully(reportDescriptor, {buffer_, length_});
    length_ = 0;
  }
  // Traces the line as written from `sourceLine` of the filter.
  void trace(int sourceLine) {
    TraceOverall::writeLineFromSignal(3, "[winutils]", "winException", sourceLine, {buffer_, length_});
    length_ = 0;
  }

 private:
  ReportLine& number(uint64_t value, unsigned base, int width) {
    char digits[20];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value % base];
      value /= base;
    } while (value != 0 && n < 20);
    while (n < width && n < 20) digits[n++] = '0';
    while (n > 0 && length_ < sizeof buffer_ - 2) buffer_[length_++] = digits[--n];
    return *this;
  }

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

  line.text("EAX=").hex(c.Eax, 8).text("  EBX=").hex(c.Ebx, 8).text("  ECX=").hex(c.Ecx, 8);
  line.text("  EDX=").hex(c.Edx, 8).text("  ESI=").hex(c.Esi, 8).trace(__LINE__);
  line.text("EDI=").hex(c.Edi, 8).text("  EBP=").hex(c.Ebp, 8).text("  ESP=").hex(c.Esp, 8);
  line.text("  EIP=").hex(c.Eip, 8).text("  FLAGS=").hex(c.EFlags, 8).trace(__LINE__);
}

// A section of memory, written only when the whole range can be read: the
// title and the bytes to the file, the title with the count and rows of 16
// bytes to the trace.
void writeMemory(const char* title, uint64_t from, size_t count) {
  constexpr size_t kRowBytes = 16;
  unsigned char bytes[kStackBytes];
  SIZE_T read = 0;
  if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(from), bytes, count, &read)) return;
  ReportLine line;
  line.text(title).text(":").write();
  line.bytes(bytes, count).write();
  line.text(title).text(" length ").decimal(read).trace(__LINE__);
  for (size_t row = 0; row < count; row += kRowBytes) {
    line.bytes(bytes + row, kRowBytes).text("  ").characters(bytes + row, kRowBytes).trace(__LINE__);
  }
}

}  // namespace

char printableOrDot(unsigned char byte) { return byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '.'; }

LONG winException(EXCEPTION_POINTERS* info) {
  // Made only now: a file made ahead for a crash to come stays empty in the
  // data folder wherever an orderly end cannot remove it, and then reads as
  // the report of a crash that never was. Without a file the report goes
  // to the trace only.
  char reportName[MAX_PATH];
  if (GetTempFileName(".", "DMP", 0, reportName) != 0) reportDescriptor = platform::win::OpenForWriting(reportName);
  ReportLine line;
  const EXCEPTION_RECORD* record = info != nullptr ? info->ExceptionRecord : nullptr;
  if (record != nullptr) {
    const char* name = exceptionName(record->ExceptionCode);
    const auto address = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
    line.text("Uncaught W32 exception code ").text(name).text("(").hex(record->ExceptionCode).text(")");
    line.text(" flags/continuable ").hex(record->ExceptionFlags).text(" addr 0x").hex(address).trace(__LINE__);
    line.text("Uncaught W32 exception ").hex(record->ExceptionCode).text(" ").text(name).text(" addr=");
    line.hex(address).write();
  } else {
    line.text("Uncaught W32 exception, no info").trace(__LINE__);
    line.text("Uncaught W32 exception, no info").write();
  }
  const CONTEXT* context = info != nullptr ? info->ContextRecord : nullptr;
  if (context != nullptr) {
    writeRegisters(*context);
    writeMemory("Stack data", context->Rsp, kStackBytes);
    writeMemory("Code data up to IP", context->Rip - kCodeBytes, kCodeBytes);
  }
  // The report stays for people to read; nothing of the system reads it.
  // The file closes as the process ends after the completion.
  reportDescriptor = -1;
  return winExceptionCompletion();
}
