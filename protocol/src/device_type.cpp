/*
 * Translates device models between display names, 4-byte type codes and 4-bit suffix indexes by
 * linear search in fixed tables. Two separate suffix numberings are in use: the 16-bit codes serve
 * the conversions between name and type code, and the position in kModelSuffixes serves the index
 * functions. Unmatched input yields a fallback or an empty optional, depending on the function.
 */
#include "device_type.h"

#include "common/hex.h"
#include "converters.h"

namespace qv::protocol {
namespace {

struct ModelName {
  uint32_t type_code;
  const char* name;
};
constexpr ModelName kModelNames[] = {
    {575, "K57CS"}, {579, "K57CST"}, {631, "K63C"}, {632, "K63D"}, {633, "K63CT"},
    {634, "K63DT"}, {211, "K21C"},   {212, "K21D"}, {213, "K21CT"}, {214, "K21DT"},
};

struct SuffixCode {
  const char* suffix;
  uint16_t code;
};
// Matched by value, so the order of entries is free. "DST" has a code here but no place in
// kModelSuffixes.
constexpr SuffixCode kSuffixCodes[] = {
    {"C", 0x0001},   {"D", 0x0002},   {"CT", 0x0003},  {"DT", 0x0004},   {"CJK", 0x0007},
    {"CRT", 0x0009}, {"CR(JK)", 0x000A}, {"CSR", 0x000B}, {"DS", 0x000C}, {"CSRT", 0x000D},
    {"CMT", 0x000E}, {"DST", 0x100E}, {"CS", 0x8001},  {"CR", 0x8002},   {"CST", 0x8003},
};

// The position is the index itself, so entries must not be moved.
constexpr std::array<std::string_view, 16> kModelSuffixes = {
    "", "C", "D", "CT", "DT", "CS", "CR", "CJK", "CST", "CRT", "CR(JK)", "CSR", "DS", "CSRT", "CMT", ""};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string ModelNameOfTypeCode(uint32_t type_code) {
  for (const auto& m : kModelNames)
    if (m.type_code == type_code) return m.name;
  // Dropping the last digit leaves the model number: 1234 gives "123".
  return FormatDecimal(type_code / 10);
}

// The mask keeps the low four bits, so the index stays within the 16 entries.
std::string_view ModelSuffixAt(uint8_t index) { return kModelSuffixes[index & 0x0F]; }

uint8_t ModelSuffixIndex(std::string_view suffix) {
  // Skips the empty entries at both ends; an empty suffix therefore reaches the final return of 0.
  for (uint8_t i = 1; i < 15; ++i)
    if (kModelSuffixes[i] == suffix) return i;
  return 0;
}

std::optional<DeviceTypeName> DeviceTypeCodeToName(ByteView four) {
  uint64_t code = 0;
  // Bytes 12 33 00 03 read as 1233, which gives model 123 and, with code 0x0003, the name "123CT".
  // The variant digit 3 is not kept in the result.
  if (four.size() < 2 || !BcdToNumber(four.first(2), code)) return std::nullopt;
  DeviceTypeName out;
  out.model_number = static_cast<int32_t>(code / 10);
  out.name = FormatDecimal(out.model_number);
  const uint16_t suffix_code = BE16At(four, 2);
  for (const auto& s : kSuffixCodes)
    if (s.code == suffix_code) {
      out.name += s.suffix;
      break;
    }
  return out;
}

std::optional<std::array<uint8_t, 4>> NameToDeviceTypeCode(std::string_view name) {
  if (name.size() < 3) return std::nullopt;
  const int first = HexPairValue(name[0], name[1]);
  // The '0' fills the variant digit, so "123CT" becomes 12 30 00 03, and a code read as 12 33 does
  // not come back unchanged.
  const int second = HexPairValue(name[2], '0');
  if (first < 0 || second < 0) return std::nullopt;
  const std::string_view suffix = name.substr(3);
  // The table has no empty suffix, so a bare "123" gives nothing.
  for (const auto& s : kSuffixCodes)
    if (EqualsIgnoringCase(s.suffix, suffix))
      return std::array<uint8_t, 4>{static_cast<uint8_t>(first), static_cast<uint8_t>(second),
                                    static_cast<uint8_t>(s.code >> 8), static_cast<uint8_t>(s.code)};
  return std::nullopt;
}

}  // namespace qv::protocol
