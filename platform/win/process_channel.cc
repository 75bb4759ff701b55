#include "platform/win/process_channel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/win/channel_folder.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/system_root.h"
#include "platform/win/win32_types.h"
#include "platform/win/win32_user.h"

namespace platform::win {
namespace {

struct Channel {
  std::mutex mu;  // held while receiving and routing, so packets keep their order
  std::string path;
  int fd = -1;
  int stop_fd = -1;
  std::thread reader;
  PacketHandler handler = nullptr;
  int send_fd = -1;
  std::mutex send_mu;
};

// Never destroyed: its reader thread runs until the process ends.
Channel& channel() {
  static Channel& c = *new Channel;
  return c;
}

// Says once on standard error why this process's windows cannot be reached
// or another process's cannot be posted to: never a silent failure.
void Report(const std::string& why) {
  static std::mutex mu;
  static std::string& reported = *new std::string;
  std::lock_guard<std::mutex> g(mu);
  if (why == reported) return;
  reported = why;
  std::fprintf(stderr, "tallyvane desktop: %s; messages between programs cannot pass\n", why.c_str());
}

// The socket of process `pid` in the desktop's socket folder, made when
// `create`; empty when there is none to use (reported when that is a fault).
std::string SocketPath(pid_t pid, bool create) {
  std::string why;
  const std::string folder = ChannelFolder(create, &why);
  if (!why.empty()) Report(why);
  return folder.empty() ? folder : JoinPath(folder, std::to_string(pid) + ".sock");
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) {
    Report("the socket address " + path + " is too long (" + std::to_string(path.size()) + " bytes, at most " +
           std::to_string(sizeof addr->sun_path - 1) + ")");
    return false;
  }
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Receives and routes what is waiting; REQUIRES c.mu held.
void DrainLocked(Channel& c) {
  if (c.fd < 0) return;
  Packet p;
  for (;;) {
    ssize_t n = ::recv(c.fd, &p, sizeof p, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof p)) {
      if (n < 0) return;
      continue;  // not one of ours: dropped
    }
    if (c.handler != nullptr) c.handler(p);
  }
}

void ReaderLoop(Channel* c, int fd, int stop_fd) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    std::lock_guard<std::mutex> g(c->mu);
    DrainLocked(*c);
  }
}

void CloseLocked(Channel& c) {
  if (c.fd < 0) return;
  uint64_t one = 1;
  if (::write(c.stop_fd, &one, sizeof one) < 0) {
    // The reader then stays blocked on a socket nobody sends to; harmless.
  }
  c.mu.unlock();
  if (c.reader.joinable()) c.reader.join();
  c.mu.lock();
  ::close(c.fd);
  ::close(c.stop_fd);
  ::unlink(c.path.c_str());
  c.fd = c.stop_fd = -1;
  c.path.clear();
}

}  // namespace

std::string ProcessFile(pid_t pid, const char* suffix) {
  return SystemRootPath("desktop/proc/" + std::to_string(pid) + suffix);
}

bool EnsureChannel(PacketHandler handler) {
  Channel& c = channel();
  // The root is made first: its real path names the socket folder. Nothing
  // is made in a desktop or process folder that is refused, nor said again:
  // the refusal was told, naming the folder and why.
  const bool rooted = sim::MakeDesktopSubfolder("proc");
  const std::string path = rooted ? SocketPath(::getpid(), true) : std::string();
  std::lock_guard<std::mutex> g(c.mu);
  c.handler = handler;
  if (c.fd >= 0 && c.path == path) return true;
  CloseLocked(c);
  sockaddr_un addr;
  if (path.empty() || !FillAddress(path, &addr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastErrorFromErrno();
    return false;
  }
  ::unlink(path.c_str());  // left by an ended process that had our pid
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const int error = errno;
    Report("cannot bind " + path + ": " + std::strerror(error));
    SetLastErrorFromErrno(error);
    ::close(fd);
    return false;
  }
  c.fd = fd;
  c.stop_fd = ::eventfd(0, EFD_CLOEXEC);
  c.path = path;
  c.reader = std::thread(ReaderLoop, &c, c.fd, c.stop_fd);
  return true;
}

void DrainChannel() {
  Channel& c = channel();
  std::lock_guard<std::mutex> g(c.mu);
  DrainLocked(c);
}

bool SendPacket(pid_t pid, const Packet& packet) {
  Channel& c = channel();
  sockaddr_un addr;
  const std::string path = SocketPath(pid, false);
  if (path.empty() || !FillAddress(path, &addr)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  std::lock_guard<std::mutex> g(c.send_mu);
  if (c.send_fd < 0) c.send_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  for (;;) {
    ssize_t n = ::sendto(c.send_fd, &packet, sizeof packet, MSG_DONTWAIT | MSG_NOSIGNAL,
                         reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (n == static_cast<ssize_t>(sizeof packet)) return true;
    if (n < 0 && errno == EINTR) continue;
    SetLastError(errno == EAGAIN ? ERROR_NOT_ENOUGH_QUOTA : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
}

}  // namespace platform::win
