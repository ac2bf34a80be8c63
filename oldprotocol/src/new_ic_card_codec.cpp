/*
 * Translates between the fields of a two-sector card and its 16-byte blocks, s0 to s2 in the
 * directory sector and d0 and d2 in the data sector. BuildNewCard checks the fields first, fills a
 * local set of blocks and hands it out only on success. Reading takes two steps:
 * CheckDirectoryBlock approves s1, whose first byte names the data sector, and DecodeNewCard runs
 * once the rest is read. DecodeNewCard does not test check bytes, so its caller must do that
 * before. s1, d0 and d2 end in the XOR of their first 15 bytes, while s0 and s2 have no such byte.
 */
#include <algorithm>

#include "common/digits.h"
#include "common/hex.h"
#include "oldprotocol/new_ic_card.h"
#include "oldprotocol/old_text_utils.h"

namespace qv::old {
namespace {

// The card number carries 0x800000 as its mark: numbers from there on would lose it.
constexpr uint32_t kCardMark = 0x800000;
// Two hex digits to a byte, so 32 digits fill the 16 bytes of s0.
constexpr size_t kKeyDigits = 32;

// True for an empty text as well, so callers test the length separately.
bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDecimalDigit); }
int Two(std::string_view t, size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); }

// yymmdd, optionally followed by hh, nn: year 1..99, month 1..12, day 1..31, hour 0..23,
// minute 0..59.
bool ValidTime(std::string_view text, size_t digits) {
  // Length and digits are settled first because Two reads two characters without checking them.
  // "2405171830" with 10 digits is year 24, month 5, day 17, 18:30.
  if (text.size() != digits || !AllDigits(text)) return false;
  const int year = Two(text, 0), month = Two(text, 2), day = Two(text, 4);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  if (digits >= 8 && Two(text, 6) > 23) return false;
  if (digits >= 10 && Two(text, 8) > 59) return false;
  return true;
}

// Refusing negative values here is what makes the later casts to unsigned types keep the value.
bool InRange(int64_t v, int64_t max) { return v >= 0 && v <= max; }

// Decimal digits two to a byte, within the block.
void PutBcd(CardBlock& block, size_t at, std::string_view digits) {
  // "240517" at 4 puts 0x24, 0x05 and 0x17 into bytes 4 to 6. The characters must already be known
  // to be digits.
  for (size_t i = 0; i < digits.size() / 2 && at + i < block.size(); ++i)
    block[at + i] = static_cast<uint8_t>((digits[2 * i] - '0') << 4 | (digits[2 * i + 1] - '0'));
}
bool GetBcd(const CardBlock& block, size_t at, size_t bytes, std::string* out) {
  std::string digits;
  for (size_t i = 0; i < bytes; ++i) {
    const uint8_t hi = block[at + i] >> 4, lo = block[at + i] & 0x0F;
    // A half byte above 9 is no decimal digit. `out` is assigned only after the loop, so it keeps
    // its old text on failure.
    if (hi > 9 || lo > 9) return false;
    digits.push_back(static_cast<char>('0' + hi));
    digits.push_back(static_cast<char>('0' + lo));
  }
  *out = digits;
  return true;
}

// Highest byte first: 0x1234 in two bytes becomes 0x12, 0x34. Higher bits that do not fit are
// dropped, so the range must be checked before.
void PutBig(CardBlock& block, size_t at, size_t bytes, uint64_t v) {
  for (size_t i = bytes; i-- > 0; v >>= 8) block[at + i] = static_cast<uint8_t>(v);
}
uint64_t GetBig(const CardBlock& block, size_t at, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v = v << 8 | block[at + i];
  return v;
}

uint8_t XorOf15(const CardBlock& block) {
  uint8_t x = 0;
  for (size_t i = 0; i < 15; ++i) x ^= block[i];
  return x;
}

}  // namespace

// An all-zero block passes, since its XOR is 0 as well; CheckDirectoryBlock needs its separate
// blank test for that reason.
bool BlockXorValid(const CardBlock& block) { return XorOf15(block) == block[15]; }

// The checks run in a fixed order and the first one that fails gives the result, so their order
// decides which code a caller sees when several fields are wrong.
NewCardResult BuildNewCard(const NewCardFields& f, NewCardBlocks* out) {
  const int32_t n = f.directory_sector, a = f.data_sector;
  // Directory sector 0 is allowed, data sector 0 is not. The two must differ, or their blocks
  // would overwrite each other.
  if (n < 0 || n > 15 || a < 1 || a > 15 || n == a) return kNewCardSectors;
  if (!ValidTime(f.start_date, 6)) return kNewCardStartDate;
  if (!ValidTime(f.end_date, 6)) return kNewCardEndDate;
  const auto card = ParseWholeNumber<uint32_t>(f.card, 10);
  if (!card) return kNewCardNumber;
  // The highest number that fits below the mark is 8388607.
  if (*card >= kCardMark) return kNewCardInvalid;
  if (f.name.size() > 8) return kNewCardName;
  if (f.number.size() != 6) return kNewCardNumberText;
  if (f.key.size() % 2 != 0 || f.key.size() > kKeyDigits) return kNewCardKeyLength;
  if (n == 0 && !f.key.empty()) return kNewCardKeyOnSectorZero;
  if (!InRange(f.a, 0xFFFFFF)) return kNewCardValueA;
  if (!InRange(f.f, 0xFFFF)) return kNewCardValueF;
  if (!InRange(f.c, 0xFFFF)) return kNewCardValueC;
  if (!InRange(f.d, 15)) return kNewCardNibbleD;
  if (!InRange(f.e, 0xFFFF)) return kNewCardValueE;
  if (!InRange(f.b, 255)) return kNewCardByteB;
  if (!ValidTime(f.g, 10)) return kNewCardTimeG;
  if (!InRange(f.h, 15)) return kNewCardNibbleH;
  if (!InRange(f.i, 0xFFFFF)) return kNewCardValueI;
  if (!InRange(f.j, 4)) return kNewCardValueJ;
  if (!InRange(f.k, 15)) return kNewCardNibbleK;
  if (!ValidTime(f.m, 8)) return kNewCardTimeM;
  // What the checks above leave to the building: digits and hex digits, and nibble N.
  if (!AllDigits(f.number) || !InRange(f.n, 15)) return kNewCardConversion;

  NewCardBlocks b;
  if (f.key.empty()) {
    // DecodeNewCard leaves out 0xFF bytes, so a card written without a key reads back with an
    // empty one.
    b.s0.fill(0xFF);
  } else if (LeftPaddedHexBytes(f.key, MutableByteView(b.s0.data(), f.key.size() / 2)) == false) {
    return kNewCardConversion;
  }

  b.s1[0] = static_cast<uint8_t>(a);
  b.s1[1] = 1;
  // The data sector is stored a second time; CheckDirectoryBlock compares the two copies.
  b.s1[2] = static_cast<uint8_t>(a);
  b.s1[3] = static_cast<uint8_t>(f.b);
  PutBcd(b.s1, 4, f.start_date);
  PutBcd(b.s1, 7, f.end_date);
  PutBig(b.s1, 10, 2, static_cast<uint64_t>(f.c));
  // Two values share the byte: n = 3 and d = 5 give 0x35. Both were limited to 15 above, so
  // neither reaches into the other.
  b.s1[12] = static_cast<uint8_t>(f.n << 4 | f.d);
  PutBig(b.s1, 13, 2, static_cast<uint64_t>(f.e));
  // The check byte covers bytes 0 to 14, so it must be set after all of them.
  b.s1[15] = XorOf15(b.s1);

  const uint32_t marked = *card | kCardMark;
  // Lowest byte first, unlike the PutBig values: card 123456 is 0x01E240, with the mark 0x81E240,
  // and is stored as 0x40, 0xE2, 0x81.
  b.s2[0] = static_cast<uint8_t>(marked);
  b.s2[1] = static_cast<uint8_t>(marked >> 8);
  b.s2[2] = static_cast<uint8_t>(marked >> 16);
  PutBcd(b.s2, 4, f.number);
  // Blanks go in before the name, so a name shorter than eight characters ends in blanks, which
  // DecodeNewCard drops.
  std::fill(b.s2.begin() + 8, b.s2.end(), ' ');
  std::copy(f.name.begin(), f.name.end(), b.s2.begin() + 8);

  PutBig(b.d0, 0, 3, static_cast<uint64_t>(f.a));
  PutBig(b.d0, 3, 2, static_cast<uint64_t>(f.f));
  PutBcd(b.d0, 5, f.g);
  // The value i has 20 bits: the top four share this byte with h, the other 16 follow. h = 2 and i
  // = 0x12345 give 0x21, 0x23, 0x45.
  b.d0[10] = static_cast<uint8_t>(f.h << 4 | f.i >> 16);
  PutBig(b.d0, 11, 2, static_cast<uint64_t>(f.i & 0xFFFF));
  b.d0[13] = static_cast<uint8_t>(f.j << 4 | f.k);
  b.d0[15] = XorOf15(b.d0);

  PutBcd(b.d2, 0, f.m);
  PutBig(b.d2, 4, 4, f.l);
  std::fill(b.d2.begin() + 8, b.d2.begin() + 15, 0xFF);
  b.d2[15] = XorOf15(b.d2);
  *out = b;
  return kNewCardOk;
}

NewCardResult CheckDirectoryBlock(const CardBlock& s1) {
  if (!BlockXorValid(s1)) return kNewCardCheckFailed;
  // This has to stand before the sector comparison, which a block of zeros would pass.
  if (std::all_of(s1.begin(), s1.end(), [](uint8_t v) { return v == 0; })) return kNewCardBlank;
  if (s1[2] != s1[0]) return kNewCardSectorMismatch;
  return kNewCardOk;
}

// Fills the fields one after the other and stops at the first that cannot be decoded, so after a
// failure the later ones keep their former values.
NewCardResult DecodeNewCard(const NewCardBlocks& b, NewCardFields* f) {
  f->data_sector = b.s1[0];
  const uint32_t marked = static_cast<uint32_t>(b.s2[0] | b.s2[1] << 8 | b.s2[2] << 16);
  if ((marked & kCardMark) == 0) return kNewCardConversion;
  // Six digits at least: number 42 comes back as "000042".
  f->card = FormatDecimalPadded(marked - kCardMark, 6);
  f->name.clear();
  for (size_t i = 8; i < 16; ++i)
    if (b.s2[i] != ' ' && b.s2[i] != 0) f->name.push_back(static_cast<char>(b.s2[i]));
  if (!GetBcd(b.s2, 4, 3, &f->number)) return kNewCardConversion;
  f->a = static_cast<int64_t>(GetBig(b.d0, 0, 3));
  f->b = b.s1[3];
  if (!GetBcd(b.s1, 4, 3, &f->start_date) || !GetBcd(b.s1, 7, 3, &f->end_date)) return kNewCardConversion;
  f->key.clear();
  for (uint8_t v : b.s0)
    if (v != 0xFF && v != 0x00) AppendHex2(f->key, v);
  f->c = static_cast<int64_t>(GetBig(b.s1, 10, 2));
  f->d = b.s1[12] & 0x0F;
  f->e = static_cast<int64_t>(GetBig(b.s1, 13, 2));
  f->f = static_cast<int64_t>(GetBig(b.d0, 3, 2));
  if (!GetBcd(b.d0, 5, 5, &f->g)) return kNewCardConversion;
  f->h = b.d0[10] >> 4;
  f->i = static_cast<int64_t>((b.d0[10] & 0x0F) << 16 | GetBig(b.d0, 11, 2));
  f->j = b.d0[13] >> 4;
  f->k = b.d0[13] & 0x0F;
  f->l = static_cast<uint32_t>(GetBig(b.d2, 4, 4));
  if (!GetBcd(b.d2, 0, 4, &f->m)) return kNewCardConversion;
  f->n = b.s1[12] >> 4;
  return kNewCardOk;
}

}  // namespace qv::old
