// The unhandled-exception filter over Linux signals: a fault becomes an
// exception record (code from the signal and its cause) and a 32-bit
// register context, and the filter's verdict decides how the process goes on.
// Everything reached from OnFault must be async-signal-safe.
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/win/fault_stack.h"
#include "platform/win/win32_system.h"

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};

// A fault this close below (or just above) the stack pointer is taken for a
// stack overflow: the guard page under the stack was hit.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> current_filter{nullptr};
std::atomic<pid_t> reporting_thread{0};  // the thread inside the filter, or 0

DWORD CodeFor(int signo, const siginfo_t* info, uintptr_t stack_pointer) {
  const int cause = info->si_code;
  switch (signo) {
    case SIGSEGV: {
      const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
      if (address + kStackOverflowReach >= stack_pointer && address <= stack_pointer + 4096) {
        return EXCEPTION_STACK_OVERFLOW;
      }
#ifdef SEGV_BNDERR
      if (cause == SEGV_BNDERR) return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
#endif
      return EXCEPTION_ACCESS_VIOLATION;
    }
    case SIGBUS:
      // A misaligned access; otherwise a mapped page that could not be read
      // in (a file shrunk under its mapping).
      return cause == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
      return cause == ILL_PRVOPC || cause == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION
                                                        : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
      switch (cause) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default: return EXCEPTION_FLT_INVALID_OPERATION;
      }
    case SIGTRAP:
      // int3 arrives with a kernel cause on x86-64, so everything but a
      // single step is a breakpoint.
      return cause == TRAP_TRACE ? EXCEPTION_SINGLE_STEP : EXCEPTION_BREAKPOINT;
    default:
      return platform::win::kLanguageExceptionCode;
  }
}

void FillContext(const ucontext_t* uc, CONTEXT* context) {
#if defined(__x86_64__)
  const greg_t* r = uc->uc_mcontext.gregs;
  auto low = [](greg_t v) { return static_cast<DWORD>(static_cast<uint64_t>(v)); };
  context->Eax = low(r[REG_RAX]);
  context->Ebx = low(r[REG_RBX]);
  context->Ecx = low(r[REG_RCX]);
  context->Edx = low(r[REG_RDX]);
  context->Esi = low(r[REG_RSI]);
  context->Edi = low(r[REG_RDI]);
  context->Ebp = low(r[REG_RBP]);
  context->Esp = low(r[REG_RSP]);
  context->Eip = low(r[REG_RIP]);
  context->EFlags = low(r[REG_EFL]);
  context->Rsp = static_cast<DWORD64>(r[REG_RSP]);
  context->Rip = static_cast<DWORD64>(r[REG_RIP]);
#else
  (void)uc;
  (void)context;  // other processors: an empty context
#endif
}

bool WasWrite(const ucontext_t* uc) {
#if defined(__x86_64__)
  return (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;  // page-fault error code: write access
#else
  (void)uc;
  return false;
#endif
}

void LeaveToDefault(int signo) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(signo, &dfl, nullptr);
}

void OnFault(int signo, siginfo_t* info, void* raw_context) {
  const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
  pid_t idle = 0;
  if (!reporting_thread.compare_exchange_strong(idle, self)) {
    if (idle == self) ::_exit(128 + signo);  // the filter itself faulted
    for (;;) ::pause();                       // another thread is reporting and will end the process
  }
  const auto* uc = static_cast<const ucontext_t*>(raw_context);
  CONTEXT context = {};
  FillContext(uc, &context);
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = CodeFor(signo, info, static_cast<uintptr_t>(context.Rsp));
  record.ExceptionFlags = signo == SIGABRT ? EXCEPTION_NONCONTINUABLE : 0;
  record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = WasWrite(uc) ? 1 : 0;
    record.ExceptionInformation[1] = reinterpret_cast<uintptr_t>(info->si_addr);
  }
  EXCEPTION_POINTERS pointers = {&record, &context};

  LPTOP_LEVEL_EXCEPTION_FILTER filter = current_filter.load();
  const LONG verdict = filter != nullptr ? filter(&pointers) : EXCEPTION_CONTINUE_SEARCH;
  if (verdict == EXCEPTION_EXECUTE_HANDLER) ::_exit(128 + signo);
  if (verdict != EXCEPTION_CONTINUE_EXECUTION) {
    // Default course: with the default action back, the signal is raised
    // again (it stays pending until the handler returns).
    LeaveToDefault(signo);
    ::raise(signo);
  }
  reporting_thread.store(0);
}

void InstallHandlers() {
  struct sigaction action = {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signo : kFaultSignals) sigaddset(&action.sa_mask, signo);  // one fault at a time per thread
  for (int signo : kFaultSignals) ::sigaction(signo, &action, nullptr);
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  // The installing thread is the main thread in practice; threads started by
  // _beginthreadex get their own stacks as they start.
  platform::win::InstallFaultStack();
  return current_filter.exchange(filter);
}
