#pragma once

#include <exception>
#include <thread>
#include <utility>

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
