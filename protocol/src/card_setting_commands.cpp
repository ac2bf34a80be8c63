// Card setting commands of group 0x06: block parameter, raw entries 0x0602/0x0682 and 0x0641,
// one-byte card settings, IC card password and control, the reader AID table, check-card
// parameter, M1 card format table and card get-value mode.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "byte_settings.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr Command kReadBlockParam{.code = 0x0601};
constexpr Command kSetBlockParam{.code = 0x0681};
constexpr Command kRead0602{.code = 0x0602};
constexpr Command kSet0682{.code = 0x0682};
constexpr Command kRead0641{.code = 0x0641};
constexpr Command kWriteICCardPassword{.code = 0x06C1, .reply = kAnyReply.Status()};
constexpr Command kControlICCard{.code = 0x06C2};
constexpr Command kReadAIDTable{.code = 0x0605, .preset = kFunctionFailed};
constexpr Command kSetAIDEntry{.code = 0x0685, .preset = kFunctionFailed};
constexpr Command kReadCheckCard{.code = 0x0607, .preset = kFunctionFailed};
constexpr Command kSetCheckCard{.code = 0x0687, .preset = kFunctionFailed};
constexpr Command kReadM1Format{.code = 0x0608, .preset = kFunctionFailed};
constexpr Command kSetM1Format{.code = 0x0688, .preset = kFunctionFailed};
constexpr Command kReadGetValueMode{.code = 0x0609, .preset = kFunctionFailed};
constexpr Command kSetGetValueMode{.code = 0x0689, .preset = kFunctionFailed};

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

// Four bytes of a reply into four out values (each set to 0 first).
int32_t ReadFourBytes(QVProtocol& driver, const Command& command, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  return QVProtocol::Guarded(command, [&] {
    int32_t* out[] = {a, b, c, d};
    for (int32_t* p : out)
      if (!p) return int32_t{kBadParameter};
    for (int32_t* p : out) *p = 0;
    Reply r;
    if (int32_t rc = driver.Run(command, Request{}, r)) return rc;
    for (size_t i = 0; i < 4; ++i) *out[i] = r.data().U8(i);
    return int32_t{kOk};
  });
}

}  // namespace

// ---- block parameter (0x0601 / 0x0681): three bytes ------------------------------------------

int32_t QVProtocol::CmdReadBlockParam(int32_t* first, int32_t* second, int32_t* third) {
  return Guarded(kReadBlockParam, [&] {
    if (!first || !second || !third) return int32_t{kBadParameter};
    *first = *second = *third = 0;
    Reply r;
    if (int32_t rc = Run(kReadBlockParam, Request{}, r)) return rc;
    *first = r.data().U8(0);
    *second = r.data().U8(1);
    *third = r.data().U8(2);
    return int32_t{kOk};
  });
}

int32_t QVProtocol::ReadBlockParam(int32_t* first, int32_t* second, int32_t* third) {
  return CmdReadBlockParam(first, second, third);
}

int32_t QVProtocol::CmdSetBlockParam(int32_t first, int32_t second, int32_t third) {
  return Guarded(kSetBlockParam, [&] {
    Reply r;
    return Run(kSetBlockParam, Request{}.U8(first).U8(second).U8(third), r);
  });
}

int32_t QVProtocol::SetBlockParam(int32_t first, int32_t second, int32_t third) {
  return CmdSetBlockParam(first, second, third);
}

// ---- raw entries 0x0602 / 0x0682 and 0x0641 --------------------------------------------------

// *block: 16 bytes allocated with malloc (the caller frees them with free), filled from reply
// bytes 1-16 when the reply holds more than 16 bytes, else all zero. NULL on failure.
int32_t QVProtocol::CmdRead0602(int32_t index, uint8_t** block) {
  return Guarded(kRead0602, [&] {
    if (!block) return int32_t{kBadParameter};
    *block = nullptr;
    Reply r;
    if (int32_t rc = Run(kRead0602, Request{}.U8(index), r)) return rc;
    auto* entry = static_cast<uint8_t*>(std::calloc(kRawEntry, 1));
    if (!entry) return int32_t{kUnknownError};
    if (r.data().size() > kRawEntry) CopyBounded(r.data().Bytes(1, kRawEntry), entry, kRawEntry);
    *block = entry;
    return int32_t{kOk};
  });
}

int32_t QVProtocol::Read0602(int32_t index, uint8_t** block) { return CmdRead0602(index, block); }

int32_t QVProtocol::CmdSet0682(int32_t index, const uint8_t* entry) {
  return Guarded(kSet0682, [&] {
    if (!entry) return int32_t{kBadParameter};
    Reply r;
    return Run(kSet0682, Request{}.U8(index).Bytes(entry, kRawEntry), r);
  });
}

int32_t QVProtocol::Set0682(int32_t index, const uint8_t* entry) { return CmdSet0682(index, entry); }

// A byte, then a 32-bit value (most significant first).
int32_t QVProtocol::CmdRead0641(int32_t* byte_value, uint32_t* value) {
  return Guarded(kRead0641, [&] {
    if (!byte_value || !value) return int32_t{kBadParameter};
    *byte_value = 0;
    *value = 0;
    Reply r;
    if (int32_t rc = Run(kRead0641, Request{}, r)) return rc;
    *byte_value = r.data().U8(0);
    *value = r.data().BE32(1);
    return int32_t{kOk};
  });
}

int32_t QVProtocol::Read0641(int32_t* byte_value, uint32_t* value) { return CmdRead0641(byte_value, value); }

// ---- one-byte card settings ------------------------------------------------------------------

int32_t QVProtocol::CmdReadMFCardPasswordSelect(int32_t* value) {
  return ReadByteSetting(*this, byte_setting::kMFCardPasswordSelect, value);
}
int32_t QVProtocol::ReadMFCardPasswordSelect(int32_t* value) { return CmdReadMFCardPasswordSelect(value); }
int32_t QVProtocol::CmdSetMFCardPassWordSelect(int32_t value) {
  return WriteByteSetting(*this, byte_setting::kMFCardPasswordSelect, value);
}
int32_t QVProtocol::SetMFCardPassWordSelect(int32_t value) { return CmdSetMFCardPassWordSelect(value); }

int32_t QVProtocol::NewReadClockKeyAuth(int32_t* value) {
  return ReadByteSetting(*this, byte_setting::kClockKeyAuth, value);
}
int32_t QVProtocol::ReadClockKeyAuth(int32_t* value) { return NewReadClockKeyAuth(value); }
int32_t QVProtocol::CmdSetClockKeyAuth(int32_t value) {
  return WriteByteSetting(*this, byte_setting::kClockKeyAuth, value);
}
int32_t QVProtocol::SetClockKeyAuth(int32_t value) { return CmdSetClockKeyAuth(value); }

// The real-time card type and the consumption card-number mode are one device setting.
int32_t QVProtocol::NewReadRealTimeCardType(int32_t* value) {
  return ReadByteSetting(*this, byte_setting::kRealTimeCardType, value);
}
int32_t QVProtocol::ReadRealTimeCardType(int32_t* value) { return NewReadRealTimeCardType(value); }
int32_t QVProtocol::NewSetRealTimeCardType(int32_t value) {
  return WriteByteSetting(*this, byte_setting::kRealTimeCardType, value);
}
int32_t QVProtocol::SetRealTimeCardType(int32_t value) { return NewSetRealTimeCardType(value); }
int32_t QVProtocol::NewReadConsumeCardNoMode(int32_t* value) { return NewReadRealTimeCardType(value); }
int32_t QVProtocol::ReadConsumeCardNoMode(int32_t* value) { return NewReadRealTimeCardType(value); }
int32_t QVProtocol::NewSetConsumeCardNoMode(int32_t value) { return NewSetRealTimeCardType(value); }
int32_t QVProtocol::SetConsumeCardNoMode(int32_t value) { return NewSetRealTimeCardType(value); }

// ---- IC card password (0x06C1) and control (0x06C2) ------------------------------------------

int32_t QVProtocol::CmdWriteDeviceICCardPassWord(int32_t value, const uint8_t* first, const uint8_t* second) {
  return Guarded(kWriteICCardPassword, [&] {
    if (!first || !second) return int32_t{kBadParameter};
    Reply r;
    return Run(kWriteICCardPassword, Request{}.U8(value).Bytes(first, 6).Bytes(second, 6), r);
  });
}

int32_t QVProtocol::WriteDeviceICCardPassWord(int32_t value, const uint8_t* first, const uint8_t* second) {
  return CmdWriteDeviceICCardPassWord(value, first, second);
}

int32_t QVProtocol::CmdControlICCard(int32_t control) {
  return Guarded(kControlICCard, [&] {
    Reply r;
    return Run(kControlICCard, Request{}.U8(control), r);
  });
}

int32_t QVProtocol::NewControlICCard(int32_t control, int32_t, int32_t) { return CmdControlICCard(control); }

// ---- reader AID table (0x0605 / 0x0685) --------------------------------------------------------

// Eight entries one after another, each L + 1 bytes (an empty entry is the single byte 0). An
// entry too short for its head (0 < L < 18) makes the reply malformed: 9 and the table stays
// cleared. At most 16 text bytes are kept.
int32_t QVProtocol::ReadReaderAIDInfo(AIDEntry* table) {
  return Guarded(kReadAIDTable, [&] {
    if (!table) return int32_t{kBadParameter};
    std::memset(table, 0, sizeof(AIDEntry) * kAIDEntries);
    Reply r;
    if (int32_t rc = Run(kReadAIDTable, Request{}, r)) return rc;
    const ReplyView d = r.data();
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
    Reply r;
    return Run(kSetAIDEntry, q, r);
  });
}

// ---- check-card parameter (0x0607 / 0x0687) and get-value mode (0x0609 / 0x0689) ---------------

int32_t QVProtocol::ReadCheckCardParam(int32_t* m1_param, int32_t* cpu_param, int32_t* third, int32_t* fourth) {
  return ReadFourBytes(*this, kReadCheckCard, m1_param, cpu_param, third, fourth);
}

int32_t QVProtocol::SetCheckCardParam(int32_t m1_param, int32_t cpu_param, int32_t third, int32_t fourth) {
  return Guarded(kSetCheckCard, [&] {
    Reply r;
    return Run(kSetCheckCard, Request{}.U8(m1_param).U8(cpu_param).U8(third).U8(fourth), r);
  });
}

int32_t QVProtocol::ReadCardGetValueMode(int32_t* id_card, int32_t* ic_card, int32_t* telecom_card,
                                         int32_t* mobile_card) {
  return ReadFourBytes(*this, kReadGetValueMode, id_card, ic_card, telecom_card, mobile_card);
}

int32_t QVProtocol::SetCardGetValueMode(int32_t first, int32_t second) {
  return Guarded(kSetGetValueMode, [&] {
    Reply r;
    return Run(kSetGetValueMode, Request{}.U8(first).U8(second), r);
  });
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
    Reply r;
    if (int32_t rc = Run(kReadM1Format, Request{}.U8(index), r)) return rc;
    const ReplyView d = r.data();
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
    Reply r;
    return Run(kSetM1Format, q, r);
  });
}

}  // namespace qv::protocol
