// Card data layouts the reader exports share: money amounts, time stamps, value blocks and the
// sector trailer rule.
#pragma once
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace qv::usb {

using CardBlock = std::array<uint8_t, 16>;

// A money amount in hundredths, rounded to the nearest (halves to even); nullopt for negative
// amounts, NaN and amounts whose hundredfold is 2^32 or more.
std::optional<uint32_t> AmountHundredths(double amount);

// The 7-byte time stamp of the value commands: second, minute, hour, 00, day, month and year
// minus 2008, each as two BCD digits.
std::array<uint8_t, 7> TimeStampBytes(const std::tm& local);

// MIFARE value block: value (4 bytes, least significant first), its complement, the value
// again, then address, its complement, address, its complement.
struct ValueBlockContent {
  int32_t value = 0;
  bool valid = false;  // complement and copy agree with the value
};
ValueBlockContent ReadValueBlock(ByteView block);
CardBlock MakeValueBlock(int32_t value, uint8_t address = 0);
// The value block of balance 0: 00000000FFFFFFFF0000000000FF00FF.
inline CardBlock EmptyValueBlock() { return MakeValueBlock(0); }

// The last block of each sector holds its keys and access bits: block 3 of every 4 below
// block 128, block 15 of every 16 from there on.
constexpr bool IsSectorTrailer(uint8_t block) { return block < 128 ? block % 4 == 3 : block % 16 == 15; }

// The account kept in one sector: the money block (balance, count, account field, check byte)
// and the holder block (card number, name). Card readers and RF-SIM cards share the layout.
struct AccountInput {
  uint32_t card_number = 0;  // at most 0xFFFFFF
  uint32_t account = 0;      // 3 bytes
  uint16_t count = 0;
  std::string name;          // 8 bytes, cut or padded with blanks
};
// Card number in decimal, count 0..65535, account field 1 to 6 hex digits; nullopt otherwise.
std::optional<AccountInput> ParseAccountInput(std::string_view name, std::string_view card_number, int32_t count,
                                              std::string_view account);
// Puts the card number (bytes 1-3, high nibble 8 when bits 20-23 are 0) and the name (bytes
// 9-16) into the holder block; returns the XOR of its 16 bytes, which the money block's check
// byte covers.
uint8_t FillHolderBlock(CardBlock& holder, const AccountInput& in);
// Money block: bytes 1-4 hold the balance in tenths and its complement (bytes 5-10 set to FF
// first) or, without tenths, 00 00 FF FF (the balance lives in the value block); then the count,
// the account field and the check byte over bytes 1-15 and the holder block.
void FillMoneyBlock(CardBlock& money, const AccountInput& in, std::optional<uint16_t> tenths, uint8_t holder_xor);

struct AccountFields {
  double tenths_balance = 0;  // bytes 1-2 of the money block / 10
  int32_t count = 0;
  std::string account;        // 6 hex digits, most significant first
  std::string card_number;    // decimal, at least 6 digits
  std::string name;           // 8 characters
};
AccountFields ReadAccountBlocks(const CardBlock& money, const CardBlock& holder);

}  // namespace qv::usb
