// The account kept in one sector s: value block 4s (kind 1 cards), balance, count and account
// field in block 4s+1, card number and name in block 4s+2.
#include <cmath>

#include "common/verify.h"
#include "export_support.h"
#include "common/export_texts.h"
#include "hid/reader_exports.h"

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

// Reads the value block of a kind 1 account; a block that is not 16 bytes reads as invalid.
int32_t ReadValue(int32_t block, ValueBlockContent& value) {
  const BlockRead r = ReadCardBlock(kCmdReadBlockEx, block);
  if (r.status == 0 && r.block) value = ReadValueBlock(*r.block);
  return r.status;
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
      const AccountFields f = ReadAccountBlocks(*money.block, CardBlock{});
      *balance = f.tenths_balance;
      *count = f.count;
      CopyOut(account, kAccountFieldSize, f.account);
    }
    const BlockRead holder = ReadCardBlock(ReadCommandFor(kind), base + 2);
    if (holder.status != 0) return holder.status;
    if (holder.block) {
      const AccountFields f = ReadAccountBlocks(CardBlock{}, *holder.block);
      CopyOut(card_number, kAccountCardNumberSize, f.card_number);
      CopyOut(name, kAccountNameSize, f.name);
    }
    if (kind1) *balance = value.valid ? value.value / 100.0 : 0.0;
    return 0;
  });
}

QV_API(int32_t) USBSetAccount(int32_t sector, const char* name, const char* card_number, double balance,
                              int32_t count, const char* account, int32_t kind) {
  return Guarded(kExportFailed, [&] {
    const auto in = ParseAccountInput(TextOf(name), TextOf(card_number), count, TextOf(account));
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
    const uint8_t holder_xor = FillHolderBlock(b2, *in);
    if (int32_t r = WriteCardBlock(WriteCommandFor(kind), base + 2, b2); r != 0) return r;

    // Balance, count and account field.
    const BlockRead money = ReadCardBlock(ReadCommandFor(kind), base + 1);
    if (money.status != 0) return money.status;
    if (!money.block) return kExportFailed;
    CardBlock b1 = *money.block;
    FillMoneyBlock(b1, *in, kind1 ? std::nullopt : std::optional<uint16_t>(static_cast<uint16_t>(scaled)), holder_xor);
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
