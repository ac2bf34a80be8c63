// The rows of the card interface (ICardControl). How a row is written: server_call.h.
#include <QtEndian>
#include <algorithm>
#include <cctype>
#include <optional>

#include "row_texts.h"
#include "server_call.h"

namespace qv::devserver {
namespace {

// ---- block sets ---------------------------------------------------------------------------------
// A block set is one of the terminal's M1 card format entries (set k is entry k): the card
// layout it reads, as sections of block index, key kind, key A/B, key index, section kind and
// sector value. The card page carries a set as an array of 32-bit little-endian integers: the
// enable flag, the entry's data format, the section count, then six values a section in the
// entry's order. A set with sections is written in use; one without sections is cleared on the
// terminal (the page enables a format by sending its sections, whatever its flag says).
constexpr int32_t kBlockSets = 8;
constexpr qsizetype kHeadValues = 3;
constexpr qsizetype kSectionValues = 6;

QByteArray BlockSetArray(const QvM1FormatEntry& entry) {
  const bool in_use = entry.length != 0;
  const int32_t count = in_use ? std::clamp<int32_t>(entry.sectionCount, 0, QV_M1_SECTIONS) : 0;
  QByteArray block(static_cast<qsizetype>(4 * (kHeadValues + kSectionValues * count)), '\0');
  auto* at = reinterpret_cast<uchar*>(block.data());
  auto put = [&at](int32_t v) {
    qToLittleEndian(v, at);
    at += 4;
  };
  put(in_use ? 1 : 0);
  put(in_use ? entry.dataFormatType : 0);
  put(count);
  for (int32_t i = 0; i < count; ++i) {
    const QvM1Section& s = entry.sections[i];
    for (int32_t v : {s.blockIndex, s.pwdType, s.pwdAorB, s.pwdIndex, s.sectionType, s.sectorParam}) put(v);
  }
  return block;
}

// The entry a set array describes; nullopt for an array of another shape or a value its byte on
// the terminal cannot hold. An empty array is a set without sections.
std::optional<QvM1FormatEntry> BlockSetEntry(const QByteArray& block) {
  QvM1FormatEntry entry{};
  if (block.isEmpty()) return entry;
  if (block.size() % 4 != 0 || block.size() < 4 * kHeadValues) return std::nullopt;
  const auto* values = reinterpret_cast<const uchar*>(block.constData());
  auto at = [values](qsizetype i) { return qFromLittleEndian<int32_t>(values + 4 * i); };
  const int32_t count = at(2);
  if (count < 0 || count > QV_M1_SECTIONS || block.size() != 4 * (kHeadValues + kSectionValues * count))
    return std::nullopt;
  if (!AllBytes({at(1)})) return std::nullopt;
  entry.dataFormatType = at(1);
  entry.sectionCount = count;
  entry.length = count == 0 ? 0 : 5 * count + 2;
  for (int32_t i = 0; i < count; ++i) {
    const qsizetype base = kHeadValues + kSectionValues * i;
    QvM1Section& s = entry.sections[i];
    s = {at(base), at(base + 1), at(base + 2), at(base + 3), at(base + 4), at(base + 5)};
    // The key kind shares its byte with the A/B bit (bit 7).
    if (!AllBytes({s.blockIndex, s.pwdIndex, s.sectionType, s.sectorParam}) || !AllIn({s.pwdType}, 0, 0x7F) ||
        !AllIn({s.pwdAorB}, 0, 1))
      return std::nullopt;
  }
  return entry;
}

// ---- card-reading keys ----------------------------------------------------------------------------
// A key travels as hex digits, two a byte, at most 255 bytes; an empty key clears the index.
bool IsKeyText(const QString& key) {
  if (key.size() % 2 != 0 || key.size() > 2 * 0xFF) return false;
  for (QChar c : key)
    if (c.unicode() > 0x7F || !std::isxdigit(static_cast<unsigned char>(c.toLatin1()))) return false;
  return true;
}

}  // namespace

QV_ROW(ICardControl, ReadBlockParam, (int32_t Dev_id, int32_t kind, QByteArray& out_block)) {
  if (!AllIn({kind}, 0, kBlockSets - 1)) return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    QvM1FormatEntry entry{};
    const int32_t rc = ::ReadM1CardFormatParam(d.handle, kind, &entry);
    if (rc == 0) out_block = BlockSetArray(entry);
    return Code(rc);
  });
}

// The card control flag (bit 7: read the serial) and the value beside it: the first two values
// of the card control parameters (selector 0).
QV_ROW(ICardControl, ReadCardContrParam, (int32_t Dev_id, int32_t& out_flag, int32_t& out_value)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    int32_t v[7] = {};
    const int32_t rc = ::ReadCardContrParam(d.handle, 0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
    if (rc == 0) {
      out_flag = v[0];
      out_value = v[1];
    }
    return Code(rc);
  });
}

QV_ROW(ICardControl, SetBlockParam, (int32_t Dev_id, int32_t kind, const QByteArray& block)) {
  const auto entry = BlockSetEntry(block);
  if (!entry || !AllIn({kind}, 0, kBlockSets - 1)) return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::SetM1CardFormatParam(d.handle, kind, *entry, entry->length != 0 ? 1 : 0));
  });
}

// The key of index 0-7 the terminal opens cards with (an RFID card password by its index). The
// key is never logged.
QV_ROW(ICardControl, SetReadCardKey, (int32_t Dev_id, int32_t index, const QString& key)) {
  if (!AllBytes({index}) || !IsKeyText(key)) return BadArgument();
  const QByteArray digits = key.toLatin1();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::WriteRFIDCardPassword(d.handle, index, digits.constData(), static_cast<int32_t>(digits.size())));
  });
}

}  // namespace qv::devserver
