// Whole-process figures of a program run: wall and CPU time and peak memory.
//
// A process's peak resident memory counts from what the process that
// started it held at that moment (Linux carries it over the exec). The runs
// therefore go through a helper forked before the benchmarks grow the heap,
// so that a figure is the program's own plus the helper's few MiB.
#pragma once

#include <string>
#include <vector>

struct ProcessCost {
  bool ok = false;     // started and exited 0
  double wall = 0;     // seconds
  double cpu = 0;      // user and system seconds
  double peakMiB = 0;  // peak resident memory
};

class ProcessRunner {
 public:
  // Forks the helper. Call first thing in main, before threads exist.
  static void start();
  // Runs the program (argv[0] a path, or a name looked up in PATH) with its
  // output thrown away. Not ok when the helper is gone.
  static ProcessCost run(const std::vector<std::string>& args);
};
