// The account kept in one sector s: value block 4s (kind 1 cards), balance, count and account
// field in block 4s+1, card number and name in block 4s+2.
#include <charconv>
#include <cmath>

#include "common/verify.h"
#include "export_support.h"
#include "text_helpers.h"
#include "usbreader/reader_exports.h"

namespace qv::usb {
namespace {

// Kind 1 accounts end with the reader's test-status command, whatever happened before.
class TestStatusAtEnd {
 public:
  explicit TestStatusAtEnd(bool active) : active_(active) {}
  ~TestStatusAtEnd() {
    if (active_) USBTestStatus();
  }
  TestStatusAtEnd(const TestStatusAtEnd&) = delete;
  TestStatusAtEnd& operator=(const TestStatusAtEnd&) = delete;

 private:
  bool active_;
};

uint16_t LE16(const CardBlock& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
void PutLE16(CardBlock& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Reads the value block of a kind 1 account; a block that is not 16 bytes reads as invalid.
int32_t ReadValue(int32_t block, ValueBlockContent& value) {
  const BlockRead r = ReadCardBlock(kCmdReadBlockEx, block);
  if (r.status == 0 && r.block) value = ReadValueBlock(*r.block);
  return r.status;
}

struct AccountInput {
  uint32_t card_number = 0;
  uint32_t account = 0;
  uint16_t count = 0;
  std::string name;  // 8 bytes
};

std::optional<AccountInput> ParseAccountInput(const char* name, const char* card_number, int32_t count,
                                              const char* account) {
  AccountInput in;
  const std::string_view card = TextOf(card_number);
  auto r = std::from_chars(card.data(), card.data() + card.size(), in.card_number);
  if (card.empty() || r.ec != std::errc{} || r.ptr != card.data() + card.size() || in.card_number > 0xFFFFFF)
    return std::nullopt;
  const std::string_view acct = TextOf(account);
  if (acct.empty() || acct.size() > 6) return std::nullopt;
  for (char c : acct)
    if (qv::HexDigitValue(c) < 0) return std::nullopt;
  std::from_chars(acct.data(), acct.data() + acct.size(), in.account, 16);
  if (count < 0 || count > 0xFFFF) return std::nullopt;
  in.count = static_cast<uint16_t>(count);
  in.name = std::string(TextOf(name).substr(0, 8));
  in.name.resize(8, ' ');
  return in;
}

}  // namespace
}  // namespace qv::usb

using namespace qv::usb;

QV_API(int32_t) USBGetAccount(int32_t sector, char* name, char* card_number, double* balance, int32_t* count,
                              char* account, int32_t kind) {
  return Guarded(kExportFailed, [&] {
    if (name == nullptr || card_number == nullptr || balance == nullptr || count == nullptr || account == nullptr)
      return kExportFailed;
    const bool kind1 = IsKind1(kind);
    const int32_t base = sector * 4;
    TestStatusAtEnd finish(kind1);
    ValueBlockContent value;
    if (kind1) {
      if (int32_t r = ReadValue(base, value); r != 0) return r;
    }
    const BlockRead money = ReadCardBlock(ReadCommandFor(kind), base + 1);
    if (money.status != 0) return money.status;
    if (money.block) {
      const CardBlock& b = *money.block;
      *balance = LE16(b, 0) / 10.0;
      *count = LE16(b, 4);
      const uint8_t field[3] = {b[8], b[7], b[6]};
      CopyOut(account, kAccountFieldSize, HexText(field));
    }
    const BlockRead holder = ReadCardBlock(ReadCommandFor(kind), base + 2);
    if (holder.status != 0) return holder.status;
    if (holder.block) {
      const CardBlock& b = *holder.block;
      const uint32_t number = (b[0] | b[1] << 8 | b[2] << 16) & 0xFFFFF;
      std::string digits = DecimalText(number);
      if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
      CopyOut(card_number, kAccountCardNumberSize, digits);
      CopyOut(name, kAccountNameSize, std::string_view(reinterpret_cast<const char*>(b.data()) + 8, 8));
    }
    if (kind1) *balance = value.valid ? value.value / 100.0 : 0.0;
    return 0;
  });
}

QV_API(int32_t) USBSetAccount(int32_t sector, const char* name, const char* card_number, double balance,
                              int32_t count, const char* account, int32_t kind) {
  return Guarded(kExportFailed, [&] {
    const auto in = ParseAccountInput(name, card_number, count, account);
    if (!in) return kExportFailed;
    const bool kind1 = IsKind1(kind);
    // Kind 0 keeps tenths in 16 bits; kind 1 keeps hundredths in the signed 32-bit value block.
    const double scaled = std::nearbyint(balance * (kind1 ? 100.0 : 10.0));
    if (!(scaled >= (kind1 ? -2147483648.0 : 0.0) && scaled <= (kind1 ? 2147483647.0 : 65535.0)))
      return kExportFailed;
    const int32_t base = sector * 4;
    TestStatusAtEnd finish(kind1);

    ValueBlockContent value;
    if (kind1) {
      if (int32_t r = ReadValue(base, value); r != 0) return r;
    }

    // Card number and name. Its XOR also guards block 4s+1, so a block that cannot be read
    // ends the call rather than leaving a wrong check byte behind.
    const BlockRead holder = ReadCardBlock(ReadCommandFor(kind), base + 2);
    if (holder.status != 0) return holder.status;
    if (!holder.block) return kExportFailed;
    CardBlock b2 = *holder.block;
    b2[0] = static_cast<uint8_t>(in->card_number);
    b2[1] = static_cast<uint8_t>(in->card_number >> 8);
    b2[2] = static_cast<uint8_t>(in->card_number >> 16);
    if (((in->card_number >> 20) & 0x0F) == 0) b2[2] |= 0x80;
    std::copy(in->name.begin(), in->name.end(), b2.begin() + 8);
    const uint8_t holder_xor = qv::Verify::XorCheck(b2.data(), b2.size());
    if (int32_t r = WriteCardBlock(WriteCommandFor(kind), base + 2, b2); r != 0) return r;

    // Balance, count and account field.
    const BlockRead money = ReadCardBlock(ReadCommandFor(kind), base + 1);
    if (money.status != 0) return money.status;
    if (!money.block) return kExportFailed;
    CardBlock b1 = *money.block;
    if (kind1) {
      b1[0] = 0x00, b1[1] = 0x00, b1[2] = 0xFF, b1[3] = 0xFF;
    } else {
      const uint16_t tenths = static_cast<uint16_t>(scaled);
      PutLE16(b1, 0, tenths);
      PutLE16(b1, 2, static_cast<uint16_t>(~tenths));
      std::fill(b1.begin() + 4, b1.begin() + 10, 0xFF);
    }
    PutLE16(b1, 4, in->count);
    b1[6] = static_cast<uint8_t>(in->account);
    b1[7] = static_cast<uint8_t>(in->account >> 8);
    b1[8] = static_cast<uint8_t>(in->account >> 16);
    b1[15] = static_cast<uint8_t>(qv::Verify::XorCheck(b1.data(), 15) ^ holder_xor);
    if (int32_t r = WriteCardBlock(WriteCommandFor(kind), base + 1, b1); r != 0) return r;
    if (!kind1) return 0;

    // The value block: set it to the exact balance in hundredths.
    int64_t old_value = value.value;
    if (!value.valid) {
      if (int32_t r = WriteCardBlock(kCmdWriteBlockEx, base, EmptyValueBlock()); r != 0) return r;
      old_value = 0;
    }
    const int64_t difference = static_cast<int64_t>(scaled) - old_value;
    if (difference == 0) return 0;
    if (difference > 0) return ValueCommand(kCmdIncrementValue, base, static_cast<uint32_t>(difference));
    return ValueCommand(kCmdDecrementValue, base, static_cast<uint32_t>(-difference));
  });
}

QV_API(int32_t) USBClearAccount(int32_t sector, int32_t kind) {
  return Guarded(kExportFailed, [&] {
    const bool kind1 = IsKind1(kind);
    const int32_t base = sector * 4;
    TestStatusAtEnd finish(kind1);
    const uint16_t write = WriteCommandFor(kind);
    const CardBlock zeros{};
    int32_t r = WriteCardBlock(write, base + 1, zeros);
    if (r == 0) r = WriteCardBlock(write, base + 2, zeros);
    if (r == 0) r = WriteCardBlock(write, base, kind1 ? EmptyValueBlock() : zeros);
    return r;
  });
}
