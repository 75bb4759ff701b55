#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/win/win32_system.h"

namespace {

// What the filter saw, sent to the parent through a pipe with write(2), as
// a crash report would write its file.
struct Seen {
  DWORD code;
  DWORD eip;
  uintptr_t address;
  uintptr_t fault_address;
  DWORD esp;
  uint64_t rsp;
};

int report_fd = -1;

LONG Filter(EXCEPTION_POINTERS* info) {
  Seen seen = {};
  seen.code = info->ExceptionRecord->ExceptionCode;
  seen.address = reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress);
  seen.fault_address = info->ExceptionRecord->ExceptionInformation[1];
  seen.eip = info->ContextRecord->Eip;
  seen.esp = info->ContextRecord->Esp;
  seen.rsp = info->ContextRecord->Rsp;
  (void)!::write(report_fd, &seen, sizeof seen);
  return EXCEPTION_EXECUTE_HANDLER;
}

// The faults are made by machine instructions and unmapped memory rather
// than by undefined behaviour, which a sanitizer build would catch first.
volatile int zero = 0;
volatile int* unmapped = nullptr;  // a page without access, made in the child

void WriteToUnmappedPage() {
  unmapped = static_cast<int*>(::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  *unmapped = 1;
}

void DivideByZero() {
  int divisor = zero;
  asm volatile("movl $7, %%eax\n\tcltd\n\tidivl %0" : : "r"(divisor) : "eax", "edx");
}

[[gnu::noinline]] int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return 0;  // never: keeps the recursion unbounded without a warning
  return Recurse(depth + 1) + frame[0];
}

unsigned ThrowFromThread(void*) { throw 42; }

struct Fault {
  const char* what;
  void (*act)();
  DWORD code;
  int signo;
};

const Fault kFaults[] = {
    {"write to a page without access", WriteToUnmappedPage, EXCEPTION_ACCESS_VIOLATION, SIGSEGV},
    {"integer division by zero", DivideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO, SIGFPE},
    {"undefined instruction", [] { __builtin_trap(); }, EXCEPTION_ILLEGAL_INSTRUCTION, SIGILL},
    {"breakpoint", [] { asm volatile("int3"); }, EXCEPTION_BREAKPOINT, SIGTRAP},
    {"stack overflow", [] { zero = Recurse(0); }, EXCEPTION_STACK_OVERFLOW, SIGSEGV},
    {"abort", [] { std::abort(); }, platform::win::kLanguageExceptionCode, SIGABRT},
    {"exception escaping a thread",
     [] {
       _beginthreadex(nullptr, 0, ThrowFromThread, nullptr, 0, nullptr);
       for (;;) ::pause();
     },
     platform::win::kLanguageExceptionCode, SIGABRT},
};

TEST(ExceptionFilterTest, FaultsInAChildReachTheFilterWithTheirCodes) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      report_fd = fds[1];
      SetUnhandledExceptionFilter(Filter);
      fault.act();
      ::_exit(0);  // not reached
    }
    ::close(fds[1]);
    Seen seen = {};
    const ssize_t n = ::read(fds[0], &seen, sizeof seen);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof seen));
    EXPECT_EQ(seen.code, fault.code) << std::hex << seen.code;
    EXPECT_EQ(seen.eip, static_cast<DWORD>(seen.address));  // the low half of the instruction pointer
    EXPECT_EQ(seen.esp, static_cast<DWORD>(seen.rsp));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + fault.signo);
    if (fault.code == EXCEPTION_ACCESS_VIOLATION) {
      EXPECT_NE(seen.fault_address, 0u);  // the page's address, for the report
    }
  }
}

TEST(ReadProcessMemoryTest, WholeRangeOrFailureWithoutFaulting) {
  const long page = ::sysconf(_SC_PAGESIZE);
  auto* pages = static_cast<char*>(::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  std::memset(pages, 'A', page);
  ASSERT_EQ(::mprotect(pages + page, page, PROT_NONE), 0);

  char buffer[64];
  SIZE_T read = 0;
  EXPECT_TRUE(ReadProcessMemory(GetCurrentProcess(), pages + page - 64, buffer, 64, &read));
  EXPECT_EQ(read, 64u);
  EXPECT_EQ(buffer[63], 'A');
  // The range runs into the unreadable page.
  EXPECT_FALSE(ReadProcessMemory(GetCurrentProcess(), pages + page - 32, buffer, 64, &read));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PARTIAL_COPY));
  EXPECT_EQ(read, 32u);
  EXPECT_FALSE(ReadProcessMemory(GetCurrentProcess(), nullptr, buffer, 64, &read));
  ::munmap(pages, 2 * page);
}

}  // namespace
