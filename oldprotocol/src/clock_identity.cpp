/*
 * Turns a clock's identification reply into class, model, version, reader and sub-kind, and
 * derives the record format and version flag from those values. ParseIdentReply splits the reply
 * at commas and lets the number of fields choose the class and the way it is read; ClockModelName
 * splits it the same way for a printable name. The functions share no state, and a reply they
 * cannot read gives an empty result. The last two build the CALL command and take apart a
 * call-wait reply.
 */
#include "oldprotocol/clock_identity.h"

#include <array>
#include <charconv>
#include <vector>

#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"

namespace qv::old {
namespace {

constexpr std::string_view kMakerWord = "Quorvanex";
constexpr std::string_view kLegacyMakerWord = "Stonegrid";
constexpr std::string_view kLegacyOneField = "Stonegrid-V";
constexpr size_t kMaxIdentFields = 5;
constexpr double kMaxSubKind = 255;  // a sub-kind is one digit in practice; larger is not one

// Characters `from` to `to` (counted from 1) of `s`; shorter when `s` ends before.
std::string_view Chars(std::string_view s, size_t from, size_t to) {
  // A `from` past the end must stop here, because substr would throw; a `from` of 0 would wrap
  // around in the subtraction below.
  if (from == 0 || from > s.size() || to < from) return {};
  return s.substr(from - 1, to - from + 1);
}

// The text split at commas into at most `limit` fields; the last keeps any further commas.
std::vector<std::string_view> SplitFields(std::string_view text, size_t limit) {
  // There is at least one field, even for empty text. With limit 2, "a,b,c" gives "a" and "b,c".
  // The fields are views, so the text must outlive them.
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < limit) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) break;
    fields.push_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  fields.push_back(text);
  return fields;
}

// Reads the number at the front and ignores what follows it: "1.2.3" gives 1.2.
std::optional<double> Fraction(std::string_view text) {
  double value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// The first run of characters of `s` that `in_run` accepts.
template <class Pred>
std::string_view FirstRun(std::string_view s, Pred in_run, size_t* end_at = nullptr) {
  size_t start = 0;
  while (start < s.size() && !in_run(s[start])) ++start;
  size_t end = start;
  while (end < s.size() && in_run(s[end])) ++end;
  if (end_at != nullptr) *end_at = end;
  return s.substr(start, end - start);
}

std::optional<ClockIdentity> ParseOneField(std::string_view text) {
  ClockIdentity id;
  id.device_class = kOldClass1;
  id.sub_kind = 1;
  if (text.find(kMakerWord) != std::string_view::npos) {
    // The maker word has nine letters, so in a text that opens with it the model is characters 10
    // to 12, the reader letter 13 and the version 14 to 17. "Quorvanex156C1.20" gives model 156,
    // reader 1, version 1.2.
    const auto model = ParseWholeNumber<int32_t>(Chars(text, 10, 12));
    const auto version = Fraction(Chars(text, 14, 17));
    if (!model || !version) return std::nullopt;
    id.model = *model;
    id.reader = Chars(text, 13, 13) == "C" ? 1 : 0;
    id.version = *version;
    return id;
  }
  if (text.find(kLegacyOneField) != std::string_view::npos) {
    id.model = kModelK08;
    id.version = 1.0;
    id.reader = 1;
    return id;
  }
  return std::nullopt;
}

// Model and reader kind from a field such as "K56C" or "68CR".
bool ParseModelField(std::string_view field, ClockIdentity& id) {
  size_t end = 0;
  const auto model = ParseWholeNumber<int32_t>(FirstRun(field, IsDecimalDigit, &end));
  if (!model) return false;
  id.model = *model == kModelK65 ? kModelK68 : *model;
  const char letter = end < field.size() ? field[end] : '\0';
  id.reader = letter == 'C' ? 1 : letter == 'D' ? 0 : 2;
  // A further character after C or D overrides the reader kind just chosen. "K56C" gives 1, "68D"
  // gives 0, "68" gives 2, and "68CR" gives 3 with the suffix set.
  if ((letter == 'C' || letter == 'D') && end + 1 < field.size()) {
    id.reader = 3;
    id.reader_suffix = field[end + 1] == 'R';
  }
  return true;
}

std::optional<double> FirstDecimal(std::string_view field) {
  const auto run = FirstRun(field, [](char c) { return IsDecimalDigit(c) || c == '.'; });
  // Refuses an empty run and one of dots alone, so front() below has a character to read.
  if (run.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
  // A run that starts with a dot (".5") reads as the fraction it spells.
  if (run.front() == '.') {
    std::string fraction(1, '0');
    fraction.append(run);
    return Fraction(fraction);
  }
  return Fraction(run);
}

}  // namespace

// A number in neither list, 0 included, falls to class 2. ParseIdentReply takes the class from the
// field count instead.
TOldDeviceClass GetModelClass(int32_t model) {
  static constexpr std::array kClass1 = {51, 52, 8, 53, 54, 55, 56};
  static constexpr std::array kClass3 = {9, 69, 20, 58, 59, 61, 62};
  for (int m : kClass1)
    if (m == model) return kOldClass1;
  for (int m : kClass3)
    if (m == model) return kOldClass3;
  return kOldClass2;
}

// One field goes to ParseOneField and two are refused. Three or five fields mean class 2, four
// mean class 3, and only five carry a sub-kind, in the fourth. "X,K56C,Ver2.0,3,0" gives class 2,
// model 56, reader 1, version 2.0, sub-kind 3.
std::optional<ClockIdentity> ParseIdentReply(std::string_view reply) {
  const auto fields = SplitFields(reply, kMaxIdentFields);
  if (fields.size() == 1) return ParseOneField(reply);
  if (fields.size() == 2) return std::nullopt;
  ClockIdentity id;
  id.device_class = fields.size() == 4 ? kOldClass3 : kOldClass2;
  if (!ParseModelField(TrimText(fields[1]), id)) return std::nullopt;
  const auto version = FirstDecimal(TrimText(fields[2]));
  if (!version) return std::nullopt;
  id.version = *version;
  id.sub_kind = 1;
  if (fields.size() == 5) {
    const auto sub = FirstDecimal(TrimText(fields[3]));
    // The bound comes before the cast, since converting a double too large for int32_t is
    // undefined.
    if (!sub || *sub > kMaxSubKind) return std::nullopt;
    id.sub_kind = static_cast<int32_t>(*sub);
  }
  return id;
}

std::string ClockModelName(std::string_view reply) {
  const auto fields = SplitFields(reply, kMaxIdentFields);
  if (fields.size() < 3) return {};
  const std::string_view third = TrimText(fields[2]);
  auto starts_with_ver = [&] {
    if (third.size() < 3) return false;
    // Setting bit 0x20 turns ASCII capitals into small letters, so "VER" and "Ver" match too.
    for (size_t i = 0; i < 3; ++i)
      if ((third[i] | 0x20) != "ver"[i]) return false;
    return true;
  };
  if (starts_with_ver()) return std::string(TrimText(fields[1]));
  if (third.starts_with(kMakerWord)) return "QV-" + std::string(Chars(third, 10, 13));
  if (third.starts_with(kLegacyMakerWord)) {
    // In "Stonegrid-V4.20" characters 12 to 15 are "4.20", the one value that is replaced by a
    // model name.
    const std::string_view name = Chars(third, 12, 15);
    return name == "4.20" ? std::string("QV-K08") : std::string(name);
  }
  return {};
}

// The sub-kind is tested before the version: a K09 of sub-kind 2 and version 3.0 gives 128, not
// 42. Exact comparison works because 1.5, 2.0 and 3.0 have exact double values.
int32_t RecordFormatOfIdentity(int32_t model, double version, int32_t reader, int32_t sub_kind) {
  const bool k09 = model == kModelK09;
  if (k09 && (sub_kind == 2 || sub_kind == 3)) return 128;
  if (k09 && sub_kind == 4) return 256;
  if ((k09 && version == 2.0 && reader == 1) || (model == kModelK20 && reader == 3) || (k09 && version == 1.5))
    return 64;
  if (!k09 || version != 3.0) return 32;
  return 42;
}

// Knows fewer cases than RecordFormatOfIdentity: a K09 of version 3.0 and sub-kind 1 gives 32 here
// and 42 there.
int32_t RecordFormatOfModelSetting(int32_t model, double version, int32_t reader, int32_t sub_kind) {
  const bool k09 = model == kModelK09;
  if (k09 && (sub_kind == 2 || sub_kind == 3)) return 128;
  if (k09 && sub_kind == 4) return 256;
  if (k09 && version == 2.0 && reader == 1) return 64;
  return 32;
}

bool HasVersionDigitFlag(int32_t model, double version) {
  if (model != kModelK09) return false;
  std::array<char, 32> text{};
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), version);
  // Looks at the fifth character of the shortest decimal text: 1.602 sets the flag, while 1.62 is
  // too short.
  return ec == std::errc() && end - text.data() >= 5 && text[4] == '2';
}

std::string CallCommand(int32_t address, int32_t width) {
  return OldCommandText("CALL").Hex(static_cast<uint32_t>(address), width == 2 ? 4 : 2).str();
}

CallWaitList ParseCallWaitReply(std::string_view reply, char terminator) {
  CallWaitList list;
  for (char c : reply) {
    if (c == terminator) {
      list.text += ';';
      ++list.count;
    } else if (c != '#') {
      list.text += c;
    }
  }
  // A last entry without a terminator still counts. With ',' as terminator, "#01,#02" gives the
  // text "01;02" and a count of 2.
  if (!reply.empty() && reply.back() != terminator) ++list.count;
  return list;
}

}  // namespace qv::old
