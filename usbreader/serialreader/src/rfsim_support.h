// The RF-SIM card commands the exports are built from.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hid/card_codec.h"

namespace qv::serialreader {

// Authenticate (p1, p2, p3 as bytes, the key padded or cut to 12 digits); true on "9000".
bool SimAuthenticate(int32_t handle, int32_t p1, int32_t p2, int32_t p3, std::string_view key);
// Read a block: the reply's hex text.
std::string SimReadBlockReply(int32_t handle, int32_t block);
// Write a block from 32 hex digits; true on a 4-byte reply ending "9000".
bool SimWriteBlockText(int32_t handle, int32_t block, std::string_view hex32);
bool SimWriteBlock(int32_t handle, int32_t block, const usb::CardBlock& bytes);
// Increment (true) or decrement a value block by `hundredths`, then transfer it.
bool SimValueStep(int32_t handle, bool increment, int32_t block, uint32_t hundredths);
bool SimHaltCard(int32_t handle);

// Halts the card when the account function ends, however it ends.
class HaltAtEnd {
 public:
  explicit HaltAtEnd(int32_t handle) : handle_(handle) {}
  ~HaltAtEnd() { SimHaltCard(handle_); }
  HaltAtEnd(const HaltAtEnd&) = delete;
  HaltAtEnd& operator=(const HaltAtEnd&) = delete;

 private:
  int32_t handle_;
};

}  // namespace qv::serialreader
