// Alternate signal stacks, per thread: a stack overflow leaves no room on the
// thread's own stack for the exception filter, so its signal handler runs on
// one of these.
#pragma once

namespace platform::win {

// Gives the calling thread an alternate signal stack unless it has one.
// Returns the stack it installed, for ReleaseFaultStack, or null.
void* InstallFaultStack();

// Takes a stack from InstallFaultStack off the calling thread and frees it.
void ReleaseFaultStack(void* stack);

}  // namespace platform::win
