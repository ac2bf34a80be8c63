// The vtable slot a pointer to a virtual member function names, for the tests that pin an
// interface's operation order (the order is the binary interface between the libraries).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv::testing {

// Itanium C++ ABI: the pointer part of a member-function pointer to a virtual function holds
// 1 + the byte offset of its slot.
template <class Member>
size_t VtableSlot(Member member) {
  struct Raw {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  static_assert(sizeof(Member) == sizeof(Raw));
  std::memcpy(&raw, &member, sizeof raw);
  return (raw.ptr - 1) / sizeof(void*);
}

}  // namespace qv::testing
