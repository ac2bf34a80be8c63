// Terminal parameters of the old protocol: the state-lamp times, the K20 initialisation, the
// K44 numbered parameters, the rate times of point-of-sale terminals, the switch of the active
// data page, and the real-time purse commands (always with the check byte).
#include "common/hex.h"
#include "old_command_ops.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/old_timing.h"
#include "oldprotocol/terminal_status.h"
#include "oldprotocol/terminal_texts.h"

namespace qv {
namespace {

constexpr int32_t kMaxLampTime = 99;
constexpr int32_t kMaxRateValue = 65535;
constexpr int32_t kMaxClockAddress = 0xFFFF;
// The largest amount that fits the six hex digits RealAddMoney sends.
constexpr int32_t kMaxPurseAmount = 0xFFFFFF;
constexpr size_t kPurseTextChars = 8;
constexpr int32_t kMaxPurseByte = 4;
constexpr int32_t kPageBaud = 38400;
constexpr uint8_t kKeepByteSize = 0;  // out of range: the port keeps its byte size
constexpr uint8_t kMarkParity = 3;
constexpr uint8_t kOneStopBit = 0;
// Must stay the one-based position of "CY2A" in kK44Params, since this type alone uses the
// four-byte form.
constexpr int32_t kBinaryParamType = 11;

const char* LampHead(int32_t lamp) {
  switch (lamp) {
    case 1: return "CWG";
    case 2: return "CWE";
    case 3: return "CWB";
    default: return nullptr;
  }
}

// K44 parameters: read head and the largest value a set takes (-1: any value).
struct K44Param {
  const char* head;
  int64_t max;
};
// The one-based position is the type number callers pass, so inserting or reordering rows changes
// what existing types address.
constexpr K44Param kK44Params[] = {
    {"CUI", 268435454}, {"CUL", 268435454}, {"CUM", 268435454}, {"CUN", 255}, {"CUW", 4},  {"CUK", 16777215},
    {"CUT", 15},        {"CI5", 9999},      {"CH7", 9},         {"CZF", 99},  {"CY2A", -1}, {"CUS", -1},
};

const K44Param* K44(int32_t type) {
  if (type < 1 || type > static_cast<int32_t>(std::size(kK44Params))) return nullptr;
  return &kK44Params[type - 1];
}

// Indexed by PosRateTime's index less one. "CUS" and "CUT" are also K44 types 12 and 7, so both
// ways reach the same heads, with different limits on a set.
constexpr const char* kRateHeads[] = {"CUO", "CUP", "CUQ", "CUR", "CUS", "CUT", "CUU", "CUV"};

// A page word: w0, w1 (the page), and their complements.
struct PageWord {
  uint8_t w0;
  uint8_t page;
};
// Reads the first eight hex digits and accepts them only if the last two bytes complement the
// first two. "0130FECF" gives w0 = 0x01 and page 0x30, as 0xFE and 0xCF are their complements.
std::optional<PageWord> ReadPageWord(std::string_view reply) {
  if (reply.size() < 8) return std::nullopt;
  int w[4];
  for (int i = 0; i < 4; ++i) {
    w[i] = HexPairValue(reply[2 * i], reply[2 * i + 1]);
    if (w[i] < 0) return std::nullopt;
  }
  // The mask is needed because ~ works on int: ~0x01 is -2, and only its low byte 0xFE can equal a
  // parsed pair.
  if (w[2] != (~w[0] & 0xFF) || w[3] != (~w[1] & 0xFF)) return std::nullopt;
  return PageWord{static_cast<uint8_t>(w[0]), static_cast<uint8_t>(w[1])};
}

std::optional<uint32_t> HexNumber(std::string_view text) { return old::ParseWholeNumber<uint32_t>(text, 16); }

}  // namespace

// --- State lamps, K20 ---

bool OldQVProtocol::SetStateLampTime(OldHandle handle, int32_t lamp, int32_t time) {
  const char* head = LampHead(lamp);
  if (head == nullptr || time < 0 || time > kMaxLampTime) return false;
  return oldops::Set(*this, handle, OldCommandText(head).Dec(time, 2).str());
}

// An unknown lamp or a failed read leaves time as it was, while a reply that is not a decimal
// number sets it to 0 and returns false.
bool OldQVProtocol::ReadStateLampTime(OldHandle handle, int32_t lamp, int32_t* time) {
  const char* head = LampHead(lamp);
  if (head == nullptr) return false;
  const auto reply = oldops::Read(*this, handle, head);
  if (!reply) return false;
  const auto value = old::ParseWholeNumber<int32_t>(*reply, 10);
  old::PutValue(time, value.value_or(0));
  return value.has_value();
}

bool OldQVProtocol::InitK20(OldHandle handle, int32_t kind) {
  switch (kind) {
    case 1: return oldops::Set(*this, handle, "CJP");
    case 2: return oldops::Set(*this, handle, "CJD");
    case 3: return oldops::WriteUnanswered(*this, handle, "CJW");
    default: return false;
  }
}

// Sends nothing and reports success whatever the arguments are.
bool OldQVProtocol::ReservedTerminalCommand(int32_t, int32_t, int32_t, int32_t, int32_t) { return true; }

// --- K44 parameters ---

bool OldQVProtocol::GetParamK44(OldHandle handle, int32_t* value, int32_t type) {
  const K44Param* param = K44(type);
  if (param == nullptr) return false;
  const auto reply = oldops::Read(*this, handle, param->head);
  if (!reply) return false;
  std::optional<int64_t> number;
  if (type == kBinaryParamType) {
    // Four bytes, most significant first, each as two decimal digits.
    if (reply->size() >= 8) {
      // "01020304" becomes 0x01020304, which is 16909060. Two decimal digits reach 99 at most, so
      // the top bit stays clear and the cast to int32_t cannot turn negative.
      uint32_t v = 0;
      bool ok = true;
      for (size_t i = 0; i < 4 && ok; ++i) {
        const auto b = old::ParseWholeNumber<uint32_t>(std::string_view(*reply).substr(2 * i, 2), 10);
        ok = b.has_value();
        v = (v << 8) | b.value_or(0);
      }
      if (ok) number = static_cast<int32_t>(v);
    }
  } else {
    number = old::ParseWholeNumber<int32_t>(*reply, 10);
  }
  old::PutValue(value, static_cast<int32_t>(number.value_or(0)));
  return number.has_value();
}

bool OldQVProtocol::SetParamK44(OldHandle handle, int32_t value, int32_t type) {
  const K44Param* param = K44(type);
  if (param == nullptr) return false;
  OldCommandText command(param->head);
  if (type == kBinaryParamType) {
    // Each byte goes as two decimal digits: a byte above 99 has no such form.
    const uint32_t v = static_cast<uint32_t>(value);
    // The reverse of the read: 0x01020304 goes out as "CY2A01020304". A negative value has a top
    // byte of at least 128 and is refused here, before anything is sent.
    for (int shift = 24; shift >= 0; shift -= 8) {
      const uint32_t b = (v >> shift) & 0xFF;
      if (b > 99) return false;
      command.Dec(b, 2);
    }
  } else {
    // A max of -1 skips both tests, so negative values pass too; of the types reaching this
    // branch, that is only 12.
    if (param->max >= 0 && (value < 0 || value > param->max)) return false;
    command.Dec(value);
  }
  return oldops::Set(*this, handle, command.str());
}

// --- Rate times ---

int32_t OldQVProtocol::PosRateTime(OldHandle handle, int32_t* value, int32_t index, int32_t kind) {
  // The value is input and output at once. Its upper bound is tested for reads (kind 2) as well,
  // so a caller must initialise it even when only reading; the lower bound applies to sets alone.
  if (value == nullptr || *value > kMaxRateValue || index < 1 || index > 8 || (kind != 1 && kind != 2))
    return kRateTimeBadArgument;
  const char* head = kRateHeads[index - 1];
  if (kind == 1) {
    if (*value < 0) return kRateTimeBadArgument;
    return oldops::Set(*this, handle, OldCommandText(head).Dec(*value).str()) ? kRateTimeDone : kRateTimeRefused;
  }
  const auto reply = oldops::Read(*this, handle, head);
  const auto number = reply ? old::ParseWholeNumber<int32_t>(*reply, 10) : std::nullopt;
  *value = number.value_or(0);
  // A read without a reply and one whose reply is no number give the same result, both with the
  // value set to 0.
  return number ? kRateTimeDone : kRateTimeNotANumber;
}

// --- Data page ---

int32_t OldQVProtocol::SwitchDataPage(OldHandle handle, bool up) {
  // Runs in fixed steps: get the address with "ENTER", change the port, call the clock, read the
  // current page word, read the target page's word, and only then write the new page. Each failed
  // step returns at once, so no page is written unless both words were valid.
  if (!IsValidHandle(handle)) return kDataPageFailed;
  const std::string enter = Exchange(handle, AsBytes("ENTER"), oldops::kCommandTimeoutMs);
  if (enter.empty()) return kDataPageFailed;
  // Comes after the "ENTER" reply, so a device that stays silent leaves the port settings
  // untouched.
  SetPortParamsEx(handle, kPageBaud, kKeepByteSize, kMarkParity, kOneStopBit, 0);
  const auto address = HexNumber(enter);
  if (!address || *address > kMaxClockAddress || !CallClockByAddr(handle, static_cast<int32_t>(*address)))
    return kDataPageFailed;

  const auto word = ReadPageWord(Exchange(handle, AsBytes("C03000E00"), oldops::kCommandTimeoutMs));
  if (!word) return kDataPageBadWord;
  // The active page stays within 0x30..0x9F.
  const uint8_t page = word->page;
  const uint8_t next = static_cast<uint8_t>(up ? page + 1 : page - 1);
  // The upward test relies on wrapping to eight bits: page 0x9E gives 0xFF and passes, page 0x9F
  // gives 0x00 and is refused. Downward, page 0x30 would lead to 0x2F and is refused.
  const bool allowed = up ? static_cast<uint8_t>(page + 0x61) >= 0x60 : next >= 0x30;
  if (!allowed) return up ? kDataPageHighest : kDataPageLowest;

  // The page number takes the place of "0E" in the earlier read: for page 0x31 the command is
  // "C03003100".
  const std::string reply =
      Exchange(handle, AsBytes(OldCommandText("C0300").Hex(next, 2).Hex(0, 2).str()), oldops::kCommandTimeoutMs);
  if (reply.empty()) return kDataPageFailed;
  const auto next_word = ReadPageWord(reply);
  if (!next_word) return kDataPageBadWord;
  // The word "0100FEFF" on the target page means no switch, and the active page has not been
  // written yet.
  if (next_word->w0 == 1 && next_word->page == 0) return kDataPageNotSwitched;
  // Writes w0 as 0 and then the page, in the order ReadPageWord takes them: page 0x31 gives
  // "C06000E000031".
  const std::string write = OldCommandText("C06000E00").Hex(0, 2).Hex(next, 2).str();
  return ExchangeOk(handle, AsBytes(write), oldops::kCommandTimeoutMs) ? kDataPageSwitched : kDataPageFailed;
}

// --- Real-time purse ---

bool OldQVProtocol::RealReadState(OldHandle handle, int32_t address, int32_t* value_a, int32_t* value_b, char* text1,
                                  char* text2) {
  if (!IsValidHandle(handle) || address < 0 || address > kMaxClockAddress) return false;
  SetLinkCmdVerify(handle, 1);
  // Cleared only once the arguments are accepted; a failed read or a bad reply after this leaves
  // both at 0.
  old::PutValue(value_a, 0);
  old::PutValue(value_b, 0);
  const std::string command = OldCommandText("ES").ClockAddress(static_cast<uint32_t>(address), address_width_).str();
  const auto reply = oldops::Read(*this, handle, command, OldReplyTimeoutMs());
  // The fields are two hex digits, four hex digits, six characters of text and a hex number to the
  // end, so 13 is the least that leaves that number a digit. "01" "0010" "ABCDEF" "64" gives 1,
  // 16, text2 "ABCDEF" and text1 "100".
  if (!reply || reply->size() < 13) return false;
  const std::string_view r(*reply);
  const auto a = HexNumber(r.substr(0, 2));
  const auto b = HexNumber(r.substr(2, 4));
  const auto number = old::ParseWholeNumber<int32_t>(r.substr(12), 16);
  if (!a || !b || !number) return false;
  old::PutValue(value_a, static_cast<int32_t>(*a));
  old::PutValue(value_b, static_cast<int32_t>(*b));
  if (!old::PutText(text2, kOldPurseTextSize, r.substr(6, 6))) return false;
  return old::PutText(text1, kOldPurseTextSize, std::to_string(*number));
}

bool OldQVProtocol::RealAddMoney(OldHandle handle, int32_t address, int32_t amount, const char* text, int32_t kind,
                                 int32_t value) {
  // The text must be exactly eight characters, because it stands between fixed-width fields and
  // another length would shift those behind it. Only its length is tested.
  if (!IsValidHandle(handle) || address < 0 || address > kMaxClockAddress || amount < 0 ||
      amount > kMaxPurseAmount || text == nullptr || std::string_view(text).size() != kPurseTextChars ||
      (kind != 0 && kind != 1) || value < 0 || value > kMaxPurseByte)
    return false;
  SetLinkCmdVerify(handle, 1);
  // For amount 100, kind 1 and value 4, the address is followed by "000064", the text, "01" and
  // "04".
  const std::string command = OldCommandText("ET")
                                  .ClockAddress(static_cast<uint32_t>(address), address_width_)
                                  .Hex(static_cast<uint32_t>(amount), 6)
                                  .Text(text)
                                  .Hex(static_cast<uint32_t>(kind), 2)
                                  .Hex(static_cast<uint32_t>(value), 2)
                                  .str();
  return oldops::Set(*this, handle, command);
}

bool OldQVProtocol::RealAnswerLossInfo(OldHandle handle, int32_t address, int32_t answer) {
  if (!IsValidHandle(handle)) return false;
  // Set before the answer and address are tested, so a call refused for either has already
  // switched the check on.
  SetLinkCmdVerify(handle, 1);
  if (answer < 0 || answer > 1 || address < 0 || address > kMaxClockAddress) return false;
  const std::string command = OldCommandText("EU")
                                  .ClockAddress(static_cast<uint32_t>(address), address_width_)
                                  .Hex(static_cast<uint32_t>(answer), 2)
                                  .str();
  return oldops::Set(*this, handle, command);
}

}  // namespace qv
