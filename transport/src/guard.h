// No exception leaves an interface operation: each one runs its body through Guarded, which
// turns any exception into the operation's preset result.
#pragma once
#include <utility>

namespace qv::transport {

template <class Result, class Body>
Result Guarded(Result preset, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return preset;
  }
}

}  // namespace qv::transport
