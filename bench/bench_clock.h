#pragma once

// Wall and processor time of one step, for benchmarks that time several steps
// in one iteration and keep the best of their runs: on a shared machine the
// processor time shows the work when the wall time mostly shows the waiting.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>

struct StepTime {
  double wallMs = std::numeric_limits<double>::infinity();
  double cpuMs = std::numeric_limits<double>::infinity();
  // Keeps the better of the two runs, each figure on its own.
  void keepBest(const StepTime& other) {
    wallMs = std::min(wallMs, other.wallMs);
    cpuMs = std::min(cpuMs, other.cpuMs);
  }
};

class StepClock {
public:
  StepClock() { restart(); }
  void restart() {
    wall_ = std::chrono::steady_clock::now();
    cpu_ = ProcessCpuMs();
  }
  StepTime elapsed() const {
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_).count(),
            ProcessCpuMs() - cpu_};
  }

private:
  static double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
  std::chrono::steady_clock::time_point wall_;
  double cpu_ = 0;
};
