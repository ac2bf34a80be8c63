// No exception leaves an export: each one runs its body through GuardedExport, which turns any
// exception into the export's preset result (or nothing, for an export without a result).
#pragma once
#include <utility>

namespace qv::deviceapi {

template <class Result, class Body>
Result GuardedExport(Result preset, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return preset;
  }
}

template <class Body>
void GuardedExport(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace qv::deviceapi
