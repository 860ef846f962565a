#pragma once

#include <fstream>
#include <string>

// The process's peak resident set in MiB (procfs's VmHWM); 0 where procfs
// cannot tell. Shared by the benchmarks that report memory beside time.
inline double peakRssMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024.0;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}
