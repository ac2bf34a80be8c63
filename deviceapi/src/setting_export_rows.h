// What the second-generation setting rows share. They answer result codes: 0 success, 11 for a
// device that speaks the old protocol (the setting exists only in the current one), 12 or -1
// (fixed per export) for an unknown handle, else the device operation's or adapter's code. A
// group of consumption settings exists only on old-protocol devices; those answer the driver's
// success flag there and 0 everywhere else. A host block is copied into a HostBlock inside the
// row's current-protocol expression, so the driver reads the whole size of the operation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "common/result_codes.h"
#include "export_rows.h"

namespace qv::deviceapi::settings {

// The two unknown-handle values of the family.
inline constexpr int32_t kUnknownMinusOne = -1;
inline constexpr int32_t kUnknownTwelve = kBadParameter;

// A host's record-sized block, copied into driver records before the handle is looked up, so
// the driver works on a copy of the whole size the operation reads. A missing block stays
// missing (the driver refuses it).
template <class T, size_t N>
class HostBlock {
 public:
  explicit HostBlock(const void* from) : given_(from != nullptr) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (given_) std::memcpy(records_, from, sizeof(records_));
  }
  const T* get() const { return given_ ? records_ : nullptr; }
  T* mutable_get() { return given_ ? records_ : nullptr; }

 private:
  bool given_;
  T records_[N] = {};
};

// A host block the driver fills: `read` writes typed records into a local table, which goes to
// the host's bytes afterwards (also after a failure, so the driver's zeroing reaches the host).
// A missing block is passed on as missing.
template <class T, size_t N, class Read>
int32_t ReadInto(void* to, Read&& read) {
  static_assert(std::is_trivially_copyable_v<T>);
  T records[N] = {};
  const int32_t result = read(to != nullptr ? records : nullptr);
  if (to != nullptr) std::memcpy(to, records, sizeof(records));
  return result;
}

// The setting kind of a LAN address write that changes the first port only.
inline constexpr int32_t kPortOnlyKind = 1;

// The LAN address of the device on the link of `c`, written as a broadcast by serial number
// writes it: kind kPortOnlyKind changes the first port only, any other kind sets IP, mask,
// gateway (dotted texts) and the first port. The MAC, the second port and the setting byte stay
// as the device reports them; nothing is written when that read fails (its code is answered).
int32_t SetLanAddress(DriverController& c, const char* ip, const char* mask, const char* gateway, int32_t port,
                      int32_t kind);

}  // namespace qv::deviceapi::settings
