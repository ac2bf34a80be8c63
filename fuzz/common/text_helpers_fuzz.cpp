// Hex and bit texts come from devices (replies, records as hex text): the readers must stay
// inside the text whatever it holds.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/digits.h"
#include "common/ostring.h"
#include "common/public_func.h"

using namespace qv;

// The first three bytes choose the arguments and the rest is the text, so shorter inputs are
// skipped. Most results are discarded: those calls only have to stay inside their memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // 0 to 39, often past the end of a short text.
  const int pos = data[0] % 40;
  const int count = data[1] % 40;
  const bool flag = data[2] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);

  (void)PublicFunc::HexXor(text, static_cast<size_t>(count));
  (void)PublicFunc::HexXorText(text);
  (void)PublicFunc::HexToAscii(text);
  const ByteText bytes = PublicFunc::HexToStr(text, text.size());
  // An empty result is accepted; otherwise each two characters must give one byte, so 5 characters
  // give 2.
  if (!bytes.empty() && bytes.size() != text.size() / 2) __builtin_trap();
  uint8_t out[16];
  // The returned count must fit the 16 bytes of out, however long the text.
  if (PublicFunc::HexToBin(text, out) > sizeof out) __builtin_trap();
  (void)PublicFunc::ReverseHexBytes(text, flag ? PublicFunc::OddDigit::kKeepFirst : PublicFunc::OddDigit::kDrop);
  (void)PublicFunc::GetHexFieldInt(text, pos, count, flag, data[2] & 2);
  (void)PublicFunc::GetHexFieldStr(text, pos, count, flag, data[2] & 2);
  (void)PublicFunc::IsStatusWordReply(text);
  (void)PublicFunc::CutAtF(text, 2);
  (void)PublicFunc::ReplaceAt(text, "XY", pos);
  (void)OString::BitTextToInt(text, flag);
  (void)OString::BitFieldFromText(text, count, flag, pos);
  (void)BinTextToInt(text);
  // The span below takes 1 to 8 bytes, never more than this array.
  uint8_t field[8];
  (void)LeftPaddedHexBytes(text, std::span<uint8_t>(field, 1 + count % 8));
  uint64_t number = 0;
  (void)BcdToNumber(AsBytes(text), number);
  // count - 5 runs from -5 to 34, so negative values are tried too.
  std::string replaced;
  (void)OString::ReplaceChar(text, '0', count - 5, replaced, '1');
  (void)OString::SplitText(text, static_cast<char>(data[0]));
  // Static, so the records are allocated once and reused by later inputs.
  static std::vector<SplitRecord> records(OString::kSplitRecords);
  (void)OString::SplitNulStrings(AsBytes(text), records);
  return 0;
}
