#pragma once

#include <algorithm>
#include <exception>
#include <sched.h>
#include <thread>
#include <utility>

// The cores this process may run on (its affinity, not the machine's count).
inline int UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs `beside` on a second thread while `here` runs on this one, and returns
// once both are done. A failure of either is thrown here, this thread's first.
template <class Beside, class Here>
void RunAtOnce(Beside&& beside, Here&& here) {
  std::exception_ptr besideFailure;
  std::thread second([&] {
    try {
      std::forward<Beside>(beside)();
    } catch (...) {
      besideFailure = std::current_exception();
    }
  });
  try {
    std::forward<Here>(here)();
  } catch (...) {
    second.join();
    throw;
  }
  second.join();
  if (besideFailure) std::rethrow_exception(besideFailure);
}
