// The exception guard of the library boundary. Every interface operation and every exported
// entry runs its body through it, so no exception leaves a library: an exception inside a body
// gives the operation's failure value instead.
#pragma once
#include <utility>

namespace qv {

// Runs `body`; when it throws, the result of `failure()` is returned instead. `Result` may be
// void (an exception then just ends the call), which is why the failure comes as a callable.
template <class Result, class Failure, class Body>
Result GuardedWith(Failure&& failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return std::forward<Failure>(failure)();
  }
}

// Runs `body`; any exception gives `failure`.
template <class Result, class Body>
Result Guarded(Result failure, Body&& body) noexcept {
  return GuardedWith<Result>([&failure]() -> Result { return std::move(failure); }, std::forward<Body>(body));
}

// Runs a body without a result; an exception ends the call.
template <class Body>
void Guarded(Body&& body) noexcept {
  GuardedWith<void>([] {}, std::forward<Body>(body));
}

}  // namespace qv
