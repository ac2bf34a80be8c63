// The reference-counted interface pattern every interface object of the suite follows:
// QueryInterface by identifier, AddRef and Release, in that order at the head of the vtable.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>

#include "common/abi.h"

namespace qv {

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
  friend bool operator==(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof(Guid)) == 0; }
};

// Result values of QueryInterface.
constexpr int32_t kQueryOk = 0;
constexpr int32_t kNoInterface = static_cast<int32_t>(0x80004002u);
constexpr int32_t kInvalidPointer = static_cast<int32_t>(0x80004003u);

// Identifiers of the suite's interfaces (inline, so templates may take them by reference).
inline constexpr Guid kIID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid kIID_ICommClass{0xDB6E5918, 0xF629, 0x4ADC, {0x80, 0x1E, 0x5F, 0x7B, 0x25, 0x7C, 0x1F, 0x34}};
inline constexpr Guid kIID_IQVProtocol{0x0D1C82F8, 0xF96F, 0x43BE, {0x98, 0xD1, 0xBF, 0x77, 0x9B, 0x8B, 0xF5, 0xAA}};
inline constexpr Guid kIID_IOldQVProtocol{0xA277ACCC, 0xCC52, 0x48CA, {0x88, 0x33, 0x3F, 0x80, 0xFE, 0x8E, 0xD6, 0x4C}};
inline constexpr Guid kIID_IQVIdentify{0x1F9F63CC, 0x8CE5, 0x4DD6, {0xBA, 0x84, 0x3F, 0x91, 0xFA, 0xCF, 0x56, 0x31}};
inline constexpr Guid kIID_IProtolCoder{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Base of every interface. No virtual destructor: the vtable must hold exactly the
// interface's operations, and objects are destroyed through Release only.
struct IQVUnknown {
  virtual int32_t QV_STDCALL QueryInterface(const Guid& iid, void** out) = 0;
  virtual uint32_t QV_STDCALL AddRef() = 0;
  virtual uint32_t QV_STDCALL Release() = 0;

 protected:
  ~IQVUnknown() = default;
};

// Implements the three methods for a class that implements one interface `Interface`
// with identifier `iid`. The object starts with one reference held by its creator.
template <class Derived, class Interface, const Guid& kIid>
class ComObject : public Interface {
 public:
  int32_t QV_STDCALL QueryInterface(const Guid& iid, void** out) override {
    if (out == nullptr) return kInvalidPointer;
    if (iid == kIid || iid == kIID_IUnknown) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return kQueryOk;
    }
    *out = nullptr;
    return kNoInterface;
  }
  uint32_t QV_STDCALL AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t QV_STDCALL Release() override {
    uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<uint32_t> refs_{1};
};

// Owning pointer for interface references (Release on destruction).
template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(I* p) : p_(p) {}  // adopts one reference
  ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ComPtr& operator=(ComPtr o) noexcept { std::swap(p_, o.p_); return *this; }
  ~ComPtr() { if (p_) p_->Release(); }
  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  I** put() { reset(); return &p_; }
  void reset() { if (p_) { p_->Release(); p_ = nullptr; } }
  // Takes a new reference to a borrowed pointer.
  static ComPtr Borrow(I* p) { if (p) p->AddRef(); return ComPtr(p); }

 private:
  I* p_ = nullptr;
};

}  // namespace qv
