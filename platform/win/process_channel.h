// How messages cross from one process of the desktop to another: each
// process that owns windows binds a datagram socket <pid>.sock in the
// desktop's socket folder (channel_folder.h: short, whatever the depth of the
// system root, and the user's own). A reader
// thread receives packets and hands them to the process's handler, which
// files them in the right thread queue; GetMessage also drains the socket
// itself before it looks at the clock's timers, so a packet sent before a
// clock step is always seen before that step's WM_TIMER.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform::win {

enum class PacketKind : uint32_t {
  kPost = 1,   // a posted message for a window (or thread) of the receiver
  kSend = 2,   // a message for a window procedure, not waited for
  kInput = 3,  // simulated input for the receiver's hook
};

struct Packet {
  PacketKind kind = PacketKind::kPost;
  uint32_t hwnd = 0;
  uint32_t tid = 0;
  uint32_t message = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
  uint32_t time = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t count = 0;  // input: how many events
};

using PacketHandler = void (*)(const Packet&);

// Binds this process's socket (again, when the system root changed) and
// starts its reader. Returns false when the socket cannot be bound, and says
// why on standard error, naming the path.
bool EnsureChannel(PacketHandler handler);

// Hands every packet already waiting to the handler. Cheap when no channel.
void DrainChannel();

// Sends to the process `pid`. False with the last error set:
// ERROR_INVALID_WINDOW_HANDLE when no such process listens (it ended),
// ERROR_NOT_ENOUGH_QUOTA when its socket is full.
bool SendPacket(pid_t pid, const Packet& packet);

// desktop/proc/<pid><suffix>: files of a process, such as its idle marker
// (".idle").
std::string ProcessFile(pid_t pid, const char* suffix);

}  // namespace platform::win
