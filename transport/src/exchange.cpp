// The link operations of the transport object: each checks its arguments and hands the call to
// the backend of the record's link kind.
#include <algorithm>

#include "comm_class.h"
#include "common/result_codes.h"
#include "common/guard.h"

namespace qv::transport {
namespace {

// Checks the pointers a caller passes, then hands state_ and the data to link_, the current
// record's backend. SendAndReceive and SendData pass their bytes through Request, which turns a
// negative length into an empty view and cuts a long one at kCommRequestSize. The raw byte calls
// also demand a descriptor before the backend runs, and ReadData and ReadDataEx meet in RawRead.
ByteView Request(const uint8_t* data, int32_t length) {
  return ByteView(data, static_cast<size_t>(std::clamp<int32_t>(length, 0, kCommRequestSize)));
}

}  // namespace

int32_t TCommClass::SendAndReceive(const uint8_t* request, int32_t request_length, uint8_t* reply,
                                   int32_t* reply_length, int32_t timeout_ms, uint8_t) {
  // Cleared before the checks, so a refused call leaves no old length behind.
  if (reply_length) *reply_length = 0;
  if (request == nullptr || reply == nullptr || reply_length == nullptr) return kBadParameter;
  return link_->Exchange(state_, Request(request, request_length), reply, reply_length, timeout_ms);
}

int32_t TCommClass::SendData(const uint8_t* buffer, int32_t length, int32_t timeout_ms) {
  if (buffer == nullptr) return kBadParameter;
  return Guarded<int32_t>(kWriteError, [&] { return link_->Send(state_, Request(buffer, length), timeout_ms); });
}

bool TCommClass::WriteData(const uint8_t* buffer, int32_t length, int32_t) {
  // A negative length must stop here, since the cast to size_t would turn -1 into the largest
  // size.
  if (buffer == nullptr || length < 0 || !HasDescriptor()) return false;
  return Guarded(false, [&] { return link_->Write(state_, ByteView(buffer, static_cast<size_t>(length))); });
}

bool TCommClass::ReadByte(uint8_t* value, int32_t, int32_t) {
  if (value == nullptr || !HasDescriptor()) return false;
  return Guarded(false, [&] { return link_->ReadByte(state_, value); });
}

bool TCommClass::ReadData(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code,
                          int32_t timeout_ms) {
  return RawRead(buffer, size, read_length, error_code, timeout_ms, false);
}

// With size 10, the default backend ends a plain read once 10 bytes are in, while this one may
// read on until a '!', repeated empty reads, a full collection or the time-out.
bool TCommClass::ReadDataEx(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code,
                            int32_t timeout_ms) {
  return RawRead(buffer, size, read_length, error_code, timeout_ms, true);
}

bool TCommClass::RawRead(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code,
                         int32_t timeout_ms, bool extended) {
  if (buffer == nullptr || read_length == nullptr || error_code == nullptr) return false;
  *read_length = 0;
  if (!HasDescriptor()) {
    *error_code = kNoHandle;
    return false;
  }
  return link_->RawRead(state_, {buffer, size, read_length, error_code, timeout_ms, extended});
}

}  // namespace qv::transport
