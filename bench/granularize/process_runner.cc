/*
 * Runs programs through a helper process forked early, so each run's peak memory does not include
 * the benchmark's own heap. start() makes two close-on-exec pipes and forks. The child loops in
 * serve: it reads a length-prefixed argument list, spawns the program, waits for it, and writes
 * back the ProcessCost bytes. run() writes one request and blocks for its answer, so requests and
 * answers pair in order. toHelper and fromHelper hold the parent's pipe ends and stay -1 unless
 * start gets through the fork.
 */
#include "bench/granularize/process_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

int toHelper = -1;
int fromHelper = -1;

bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    // A write error or zero progress gives false; a partial write loops on the remainder.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool readAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    // A return of 0 is end of file, meaning the other end closed, and serve treats it as its cue
    // to exit.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

ProcessCost spawnAndWait(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ProcessCost cost;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn returns the default cost: ok false, all figures zero.
  if (started != 0) return cost;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return cost;
  cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  cost.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  // Linux reports ru_maxrss in KiB, so 51200 becomes 50 MiB.
  cost.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024;
  // A nonzero exit or a death by signal leaves ok false, though the times are still filled in.
  cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return cost;
}

// The helper: a request is the arguments, each with its length before it,
// after their count; the answer is the ProcessCost. Ends when the pipe does.
[[noreturn]] void serve(int requests, int answers) {
  for (;;) {
    size_t count = 0;
    // _Exit skips the atexit handlers and static destructors that the child inherited from the
    // parent.
    if (!readAll(requests, &count, sizeof count)) std::_Exit(0);
    std::vector<std::string> args(count);
    for (std::string& a : args) {
      size_t size = 0;
      if (!readAll(requests, &size, sizeof size)) std::_Exit(0);
      a.resize(size);
      if (!readAll(requests, a.data(), size)) std::_Exit(0);
    }
    const ProcessCost cost = spawnAndWait(args);
    // The struct goes over as raw bytes, which run reads back into the same type.
    if (!writeAll(answers, &cost, sizeof cost)) std::_Exit(0);
  }
}

}  // namespace

void ProcessRunner::start() {
  int requests[2], answers[2];
  if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(requests[1]);
    ::close(answers[0]);
    serve(requests[0], answers[1]);
  }
  ::close(requests[0]);
  ::close(answers[1]);
  // If the fork fails, both parent ends are closed and the globals stay -1.
  if (pid < 0) return;
  toHelper = requests[1];
  fromHelper = answers[0];
}

ProcessCost ProcessRunner::run(const std::vector<std::string>& args) {
  ProcessCost cost;
  if (toHelper < 0) return cost;
  const size_t count = args.size();
  bool sent = writeAll(toHelper, &count, sizeof count);
  for (const std::string& a : args) {
    const size_t size = a.size();
    sent = sent && writeAll(toHelper, &size, sizeof size) && writeAll(toHelper, a.data(), size);
  }
  // Any failed write or read discards a partly read answer.
  if (!sent || !readAll(fromHelper, &cost, sizeof cost)) return ProcessCost{};
  return cost;
}
