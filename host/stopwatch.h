// The one clock behind every time that vael-host reports: the rendering commands' times and
// the bench's figures.
#pragma once

#include <chrono>

namespace vael_host {

// The wall-clock seconds that work takes.
template <typename Work>
double SecondsTaken(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace vael_host
