// Record and name-list formats as the exports exchange them with hosts: "%.2x " text, one pair
// and a blank per format byte. Reads hand out the format bytes with their terminating zero;
// writes take the same text back.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "common/handle_hex_text.h"
#include "common/result_codes.h"
#include "driver_controller.h"

namespace qv::deviceapi {

// A format read (length and format bytes into a 1,024-byte buffer) as "%.2x " text of the format
// bytes with their terminating zero. The host's buffer (1,024 bytes) is zeroed first; a text
// that would not fit in it with its NUL gives 9 and stays out.
template <class Read>
int32_t FormatAsHex(char* text, int32_t* length, Read&& read) {
  if (text != nullptr) std::memset(text, 0, kTextBufferSize);
  char format[kTextBufferSize] = {};
  const int32_t result = read(length, format);
  if (result != kOk || text == nullptr) return result;
  const size_t bytes = strnlen(format, sizeof(format) - 1) + 1;
  const std::string hex = PublicFunc::BytesToHexText(format, bytes);
  if (hex.size() >= kTextBufferSize) return kFunctionFailed;
  std::memcpy(text, hex.data(), hex.size());
  return result;
}

// A "%.2x " text sent as format bytes and their count; text that is not such pairs gives 12 and
// a text without a byte sends nothing.
template <class Write>
int32_t WriteFormatText(DriverController& c, const char* text, Write&& write) {
  Bytes bytes;
  if (const int32_t read = c.HexTextToBytes(text, bytes); read != kOk) return read;
  if (bytes.empty()) return kOk;
  const int32_t count = static_cast<int32_t>(bytes.size());
  bytes.push_back(0);  // the driver sends the bytes as a text
  return write(reinterpret_cast<const char*>(bytes.data()), count);
}

// The three formats of a current-protocol device as text, read and written through the
// controller's adapters (which keep its decoding formats in step).
inline int32_t ReadRecordStorageFormatText(DriverController& c, int32_t* length, char* text) {
  return FormatAsHex(text, length, [&](int32_t* l, char* f) { return c.ReadRecordSaveFormat(l, f); });
}
inline int32_t ReadRecordReturnFormatText(DriverController& c, int32_t* length, char* text) {
  return FormatAsHex(text, length, [&](int32_t* l, char* f) { return c.ReadRecordReturnFormat(l, f); });
}
inline int32_t ReadNameListFormatText(DriverController& c, int32_t* length, char* text) {
  return FormatAsHex(text, length, [&](int32_t* l, char* f) { return c.ReadListCardSaveFormat(l, f); });
}
inline int32_t SetRecordStorageFormatText(DriverController& c, const char* text) {
  return WriteFormatText(c, text, [&](const char* f, int32_t n) { return c.SetRecordSaveFormat(f, n); });
}
inline int32_t SetRecordReturnFormatText(DriverController& c, const char* text) {
  return WriteFormatText(c, text, [&](const char* f, int32_t n) { return c.SetRecordReturnFormat(n, f); });
}
inline int32_t SetNameListFormatText(DriverController& c, const char* text) {
  return WriteFormatText(c, text, [&](const char* f, int32_t n) { return c.SetListCardSaveFormat(f, n); });
}

}  // namespace qv::deviceapi
