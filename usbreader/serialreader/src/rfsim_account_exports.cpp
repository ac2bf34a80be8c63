// The account kept in one sector of an RF-SIM card, and the key change.
#include <cmath>

#include "common/export_texts.h"
#include "common/guard.h"
#include "rfsim_support.h"
#include "serialreader/rfsim.h"
#include "serialreader/rfsim_codec.h"
#include "hid/card_codec.h"
#include "hid/reader_exports.h"

namespace qv::serialreader {
namespace {

constexpr int32_t kValueBlock = 0, kMoneyBlock = 1, kHolderBlock = 2, kTrailerBlock = 3;

// The account functions authenticate the sector with key A and a 6-byte key.
bool OpenSector(int32_t handle, int32_t sector, const char* key) {
  return SimAuthenticate(handle, sector, 1, 6, TextOf(key));
}

// A block that is only read may come with bytes of the reader's own behind it; one that is
// changed and written back is taken from a reply of exactly the block's size only.
std::optional<usb::CardBlock> ReadBlock(int32_t handle, int32_t block) {
  return LeadingBlockOfReply(SimReadBlockReply(handle, block));
}
std::optional<usb::CardBlock> ReadExactBlock(int32_t handle, int32_t block) {
  return BlockOfReply(SimReadBlockReply(handle, block));
}

}  // namespace
}  // namespace qv::serialreader

using namespace qv::serialreader;
using qv::usb::CardBlock;
using qv::Guarded;

QV_API(bool) SimGetAccount(int32_t handle, int32_t sector, const char* key, char* name, char* card_number,
                           double* balance, int32_t* count, char* account) {
  return Guarded(false, [&] {
    if (name == nullptr || card_number == nullptr || balance == nullptr || count == nullptr || account == nullptr)
      return false;
    HaltAtEnd halt(handle);
    if (!OpenSector(handle, sector, key)) return false;
    const auto value = ReadBlock(handle, kValueBlock);
    if (!value) return false;
    const auto money = ReadBlock(handle, kMoneyBlock);
    if (!money) return false;
    const auto holder = ReadBlock(handle, kHolderBlock);
    if (!holder) return false;
    const qv::usb::AccountFields f = qv::usb::ReadAccountBlocks(*money, *holder);
    const qv::usb::ValueBlockContent v = qv::usb::ReadValueBlock(*value);
    *balance = v.valid ? v.value / 100.0 : 0.0;
    *count = f.count;
    qv::CopyOut(account, qv::usb::kAccountFieldSize, f.account);
    qv::CopyOut(card_number, qv::usb::kAccountCardNumberSize, f.card_number);
    qv::CopyOut(name, qv::usb::kAccountNameSize, f.name);
    return true;
  });
}

QV_API(bool) SimSetAccount(int32_t handle, int32_t sector, const char* key, const char* name,
                           const char* card_number, double balance, int32_t count, const char* account) {
  return Guarded(false, [&] {
    using qv::TextOf;
    const auto in = qv::usb::ParseAccountInput(TextOf(name), TextOf(card_number), count, TextOf(account));
    // The value block holds hundredths in a signed 32-bit value.
    const double hundredths = std::nearbyint(balance * 100.0);
    if (!in || !(hundredths >= 0.0 && hundredths <= 2147483647.0)) return false;
    HaltAtEnd halt(handle);
    if (!OpenSector(handle, sector, key)) return false;

    // A value block that cannot be read ends the call: taking it as 0 would overwrite the balance.
    const auto value_block = ReadExactBlock(handle, kValueBlock);
    if (!value_block) return false;
    const qv::usb::ValueBlockContent value = qv::usb::ReadValueBlock(*value_block);

    auto holder = ReadExactBlock(handle, kHolderBlock);
    if (!holder) return false;
    const uint8_t holder_xor = qv::usb::FillHolderBlock(*holder, *in);
    if (!SimWriteBlock(handle, kHolderBlock, *holder)) return false;

    auto money = ReadExactBlock(handle, kMoneyBlock);
    if (!money) return false;
    qv::usb::FillMoneyBlock(*money, *in, std::nullopt, holder_xor);
    if (!SimWriteBlock(handle, kMoneyBlock, *money)) return false;

    int64_t old_value = value.value;
    if (!value.valid) {
      if (!SimWriteBlock(handle, kValueBlock, qv::usb::EmptyValueBlock())) return false;
      old_value = 0;
    }
    // Exact hundredths: no rounding to tenths on the way.
    const int64_t difference = static_cast<int64_t>(hundredths) - old_value;
    if (difference == 0) return true;
    return SimValueStep(handle, difference > 0, kValueBlock,
                        static_cast<uint32_t>(difference > 0 ? difference : -difference));
  });
}

QV_API(bool) SimClearAccount(int32_t handle, int32_t sector, const char* key) {
  return Guarded(false, [&] {
    HaltAtEnd halt(handle);
    if (!OpenSector(handle, sector, key)) return false;
    const CardBlock zeros{};
    return SimWriteBlock(handle, kMoneyBlock, zeros) && SimWriteBlock(handle, kHolderBlock, zeros) &&
           SimWriteBlock(handle, kValueBlock, qv::usb::EmptyValueBlock());
  });
}

QV_API(bool) SimSetCardAB(int32_t handle, int32_t sector, const char* new_key, const char* old_key) {
  return Guarded(false, [&] {
    if (!OpenSector(handle, sector, old_key)) return false;
    if (!ReadExactBlock(handle, kTrailerBlock)) return false;
    const std::string key = PadSimKey(qv::TextOf(new_key));
    return SimWriteBlockText(handle, kTrailerBlock, key + std::string(kAccessBits) + key);
  });
}
