// Card setting commands of group 0x06: block parameter, raw entries 0x0602/0x0682 and 0x0641,
// one-byte card settings, IC card password and control, the reader AID table, check-card
// parameter, M1 card format table and card get-value mode.
#include <algorithm>
#include <cstring>

#include "byte_settings.h"
#include "handout.h"
#include "qvprotocol.h"
#include "value_exchange.h"

namespace qv::protocol {
namespace {

constexpr ValueExchange kReadBlockParam{
    .command = {.code = 0x0601}, .reply = {ReplyField{0}, ReplyField{1}, ReplyField{2}}, .outputs = Outputs::kRequired};
constexpr ValueExchange kSetBlockParam{.command = {.code = 0x0681}, .request = {1, 1, 1}};
constexpr Command kRead0602{.code = 0x0602};
constexpr Command kSet0682{.code = 0x0682};
constexpr Command kRead0641{.code = 0x0641};
constexpr Command kWriteICCardPassword{.code = 0x06C1, .reply = kAnyReply.Status()};
constexpr ValueExchange kControlICCard{.command = {.code = 0x06C2}, .request = {1}};
constexpr Command kReadAIDTable{.code = 0x0605, .preset = kFunctionFailed};
constexpr Command kSetAIDEntry{.code = 0x0685, .preset = kFunctionFailed};
constexpr ValueExchange kReadCheckCard{.command = {.code = 0x0607, .preset = kFunctionFailed},
                                       .reply = {ReplyField{0}, ReplyField{1}, ReplyField{2}, ReplyField{3}},
                                       .outputs = Outputs::kRequired};
constexpr ValueExchange kSetCheckCard{.command = {.code = 0x0687, .preset = kFunctionFailed}, .request = {1, 1, 1, 1}};
constexpr Command kReadM1Format{.code = 0x0608, .preset = kFunctionFailed};
constexpr Command kSetM1Format{.code = 0x0688, .preset = kFunctionFailed};
constexpr ValueExchange kReadGetValueMode{.command = {.code = 0x0609, .preset = kFunctionFailed},
                                          .reply = {ReplyField{0}, ReplyField{1}, ReplyField{2}, ReplyField{3}},
                                          .outputs = Outputs::kRequired};
constexpr ValueExchange kSetGetValueMode{.command = {.code = 0x0689, .preset = kFunctionFailed}, .request = {1, 1}};

constexpr size_t kRawEntry = 16;  // the 0x0602 / 0x0682 entries

// The AID flag byte as written: AIDType in bits 7-6, Select in bit 5, CardType in bits 3-0.
constexpr int AIDTypeShift = 6;
constexpr int SelectShift = 5;
constexpr uint8_t CardTypeMask = 0x0F;
// As read back, the device's fields sit one bit lower: AIDType is the byte shifted by 5, Select
// the byte shifted by 4 (both unmasked), CardType the low four bits. Reads and writes of the
// same entry therefore do not give back the same values.
constexpr int AIDTypeReadShift = 5;
constexpr int SelectReadShift = 4;
// An AID entry on the wire: length L, flag byte, parameter index, 16 code bytes, L - 18 text bytes.
constexpr size_t kAIDHead = 18;
constexpr size_t kAIDField = 16;

}  // namespace

// ---- block parameter (0x0601 / 0x0681): three bytes ------------------------------------------

int32_t QVProtocol::CmdReadBlockParam(int32_t* first, int32_t* second, int32_t* third) {
  return ExchangeValues(*this, kReadBlockParam, {}, {first, second, third});
}

int32_t QVProtocol::CmdSetBlockParam(int32_t first, int32_t second, int32_t third) {
  return ExchangeValues(*this, kSetBlockParam, {first, second, third}, {});
}

// ---- raw entries 0x0602 / 0x0682 and 0x0641 --------------------------------------------------

// *block: 16 bytes allocated with malloc (the caller frees them with free), filled from reply
// bytes 1-16 when the reply holds more than 16 bytes, else all zero. NULL on failure.
int32_t QVProtocol::CmdRead0602(int32_t index, uint8_t** block) {
  return Guarded(kRead0602, [&] {
    if (!block) return int32_t{kBadParameter};
    *block = nullptr;
    return Run(kRead0602, Request{}.U8(index), [&](ReplyView d) -> int32_t {
      const ByteView bytes = d.size() > kRawEntry ? d.Bytes(1, kRawEntry) : ByteView{};
      uint8_t* entry = HandOutBytes(bytes, kRawEntry - bytes.size());
      if (!entry) return int32_t{kUnknownError};
      *block = entry;
      return int32_t{kOk};
    });
  });
}

int32_t QVProtocol::CmdSet0682(int32_t index, const uint8_t* entry) {
  return Guarded(kSet0682, [&] {
    if (!entry) return int32_t{kBadParameter};
    return Run(kSet0682, Request{}.U8(index).Bytes(entry, kRawEntry));
  });
}

// A byte, then a 32-bit value (most significant first).
int32_t QVProtocol::CmdRead0641(int32_t* byte_value, uint32_t* value) {
  return Guarded(kRead0641, [&] {
    if (!byte_value || !value) return int32_t{kBadParameter};
    *byte_value = 0;
    *value = 0;
    return Run(kRead0641, Request{}, [&](ReplyView d) -> int32_t {
      *byte_value = d.U8(0);
      *value = d.BE32(1);
      return int32_t{kOk};
    });
  });
}

// ---- one-byte card settings ------------------------------------------------------------------

int32_t QVProtocol::CmdReadMFCardPasswordSelect(int32_t* value) {
  return ReadByteSetting(*this, byte_setting::kMFCardPasswordSelect, value);
}
int32_t QVProtocol::CmdSetMFCardPassWordSelect(int32_t value) {
  return WriteByteSetting(*this, byte_setting::kMFCardPasswordSelect, value);
}

int32_t QVProtocol::NewReadClockKeyAuth(int32_t* value) {
  return ReadByteSetting(*this, byte_setting::kClockKeyAuth, value);
}
int32_t QVProtocol::CmdSetClockKeyAuth(int32_t value) {
  return WriteByteSetting(*this, byte_setting::kClockKeyAuth, value);
}

// The real-time card type and the consumption card-number mode are one device setting.
int32_t QVProtocol::NewReadRealTimeCardType(int32_t* value) {
  return ReadByteSetting(*this, byte_setting::kRealTimeCardType, value);
}
int32_t QVProtocol::NewSetRealTimeCardType(int32_t value) {
  return WriteByteSetting(*this, byte_setting::kRealTimeCardType, value);
}

// ---- IC card password (0x06C1) and control (0x06C2) ------------------------------------------

int32_t QVProtocol::CmdWriteDeviceICCardPassWord(int32_t value, const uint8_t* first, const uint8_t* second) {
  return Guarded(kWriteICCardPassword, [&] {
    if (!first || !second) return int32_t{kBadParameter};
    return Run(kWriteICCardPassword, Request{}.U8(value).Bytes(first, 6).Bytes(second, 6));
  });
}

int32_t QVProtocol::CmdControlICCard(int32_t control) {
  return ExchangeValues(*this, kControlICCard, {control}, {});
}

// ---- reader AID table (0x0605 / 0x0685) --------------------------------------------------------

// Eight entries one after another, each L + 1 bytes (an empty entry is the single byte 0). An
// entry too short for its head (0 < L < 18) makes the reply malformed: 9 and the table stays
// cleared. At most 16 text bytes are kept.
int32_t QVProtocol::ReadReaderAIDInfo(AIDEntry* table) {
  return Guarded(kReadAIDTable, [&] {
    if (!table) return int32_t{kBadParameter};
    std::memset(table, 0, sizeof(AIDEntry) * kAIDEntries);
    return Run(kReadAIDTable, Request{}, [&](ReplyView d) -> int32_t {
      size_t at = 0;
      for (size_t k = 0; k < kAIDEntries; ++k) {
        const size_t length = d.U8(at);
        if (length != 0 && length < kAIDHead) {
          std::memset(table, 0, sizeof(AIDEntry) * kAIDEntries);
          return int32_t{kFunctionFailed};
        }
        if (length != 0) {
          AIDEntry& e = table[k];
          const uint8_t flags = d.U8(at + 1);
          e.length = static_cast<int32_t>(length);
          e.AIDType = flags >> AIDTypeReadShift;
          e.Select = flags >> SelectReadShift;
          e.CardType = flags & CardTypeMask;
          e.ParamIndex = d.U8(at + 2);
          CopyBounded(d.Bytes(at + 3, kAIDField), e.AIDCode, kAIDField);
          CopyBounded(d.Bytes(at + 1 + kAIDHead, std::min(length - kAIDHead, kAIDField)), e.AIDString, kAIDField);
        }
        at += length + 1;
      }
      return int32_t{kOk};
    });
  });
}

// Sends the index, the entry length m and m bytes of entry: flag byte, parameter index, the 16
// code bytes and m - 18 text bytes, of which the entry holds 16 (any further ones go as 0).
// m = 0 clears the entry (only the index and 0 go out). 12 for m outside 0 and 18..255 and for
// flag values that do not fit their bits.
int32_t QVProtocol::SetReaderAIDInfo(int32_t index, AIDEntry entry, int32_t entry_length) {
  return Guarded(kSetAIDEntry, [&] {
    const int32_t m = entry_length;
    if (m < 0 || m > 0xFF || (m > 0 && m < static_cast<int32_t>(kAIDHead))) return int32_t{kBadParameter};
    Request q;
    q.U8(index).U8(m);
    if (m > 0) {
      if (entry.AIDType < 0 || entry.AIDType > 3 || entry.Select < 0 || entry.Select > 1 || entry.CardType < 0 ||
          entry.CardType > CardTypeMask)
        return int32_t{kBadParameter};
      const size_t text = static_cast<size_t>(m) - kAIDHead;
      q.U8(entry.AIDType << AIDTypeShift | entry.Select << SelectShift | entry.CardType)
          .U8(entry.ParamIndex)
          .Bytes(entry.AIDCode, kAIDField)
          .Bytes(entry.AIDString, std::min(text, kAIDField))
          .Zeros(text > kAIDField ? text - kAIDField : 0);
    }
    return Run(kSetAIDEntry, q);
  });
}

// ---- check-card parameter (0x0607 / 0x0687) and get-value mode (0x0609 / 0x0689) ---------------

int32_t QVProtocol::ReadCheckCardParam(int32_t* m1_param, int32_t* cpu_param, int32_t* third, int32_t* fourth) {
  return ExchangeValues(*this, kReadCheckCard, {}, {m1_param, cpu_param, third, fourth});
}

int32_t QVProtocol::SetCheckCardParam(int32_t m1_param, int32_t cpu_param, int32_t third, int32_t fourth) {
  return ExchangeValues(*this, kSetCheckCard, {m1_param, cpu_param, third, fourth}, {});
}

int32_t QVProtocol::ReadCardGetValueMode(int32_t* id_card, int32_t* ic_card, int32_t* telecom_card,
                                         int32_t* mobile_card) {
  return ExchangeValues(*this, kReadGetValueMode, {}, {id_card, ic_card, telecom_card, mobile_card});
}

int32_t QVProtocol::SetCardGetValueMode(int32_t first, int32_t second) {
  return ExchangeValues(*this, kSetGetValueMode, {first, second}, {});
}

// ---- M1 card format table (0x0608 / 0x0688) ------------------------------------------------------

namespace {
constexpr size_t kM1SectionBytes = 5;
constexpr uint8_t kKeyBMark = 0x80;  // PwdAorB = 1, in the PwdType byte
}  // namespace

// Reply: the index again, the entry length (0 = not in use: nothing more), DataFormatType,
// SectionCount, then 5 bytes a section. A section count above 16 is a malformed reply: 9 and
// the entry stays cleared.
int32_t QVProtocol::ReadM1CardFormatParam(int32_t index, M1FormatEntry* entry) {
  return Guarded(kReadM1Format, [&] {
    if (!entry) return int32_t{kBadParameter};
    std::memset(entry, 0, sizeof *entry);
    return Run(kReadM1Format, Request{}.U8(index), [&](ReplyView d) -> int32_t {
      if (d.U8(1) == 0) return int32_t{kOk};
      const size_t sections = d.U8(3);
      if (sections > kM1Sections) return int32_t{kFunctionFailed};
      entry->length = d.U8(1);
      entry->DataFormatType = d.U8(2);
      entry->SectionCount = static_cast<int32_t>(sections);
      for (size_t s = 0; s < sections; ++s) {
        const size_t at = 4 + kM1SectionBytes * s;
        M1Section& out = entry->sections[s];
        out.BlockIndex = d.U8(at);
        out.PwdType = d.U8(at + 1) & 0x7F;
        out.PwdAorB = (d.U8(at + 1) & kKeyBMark) ? 1 : 0;
        out.PwdIndex = d.U8(at + 2);
        out.SectionType = d.U8(at + 3);
        out.SectorParam = d.U8(at + 4);
      }
      return int32_t{kOk};
    });
  });
}

// With `in_use` clear only the index and a 0 length go out (the entry is deleted). The entry's
// own length field is not sent. 12 for more than 16 sections, a PwdType above 127 or a PwdAorB
// other than 0 and 1.
int32_t QVProtocol::SetM1CardFormatParam(int32_t index, M1FormatEntry entry, int32_t in_use) {
  return Guarded(kSetM1Format, [&] {
    Request q;
    q.U8(index);
    if (in_use == 0) {
      q.U8(0);
    } else {
      if (entry.SectionCount < 0 || entry.SectionCount > static_cast<int32_t>(kM1Sections))
        return int32_t{kBadParameter};
      const size_t sections = static_cast<size_t>(entry.SectionCount);
      q.U8(kM1SectionBytes * sections + 2).U8(entry.DataFormatType).U8(sections);
      for (size_t s = 0; s < sections; ++s) {
        const M1Section& in = entry.sections[s];
        if (in.PwdType < 0 || in.PwdType > 0x7F || in.PwdAorB < 0 || in.PwdAorB > 1) return int32_t{kBadParameter};
        q.U8(in.BlockIndex)
            .U8(static_cast<uint32_t>(in.PwdType) | (in.PwdAorB ? kKeyBMark : 0))
            .U8(in.PwdIndex)
            .U8(in.SectionType)
            .U8(in.SectorParam);
      }
    }
    return Run(kSetM1Format, q);
  });
}

}  // namespace qv::protocol
