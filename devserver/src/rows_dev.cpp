// The rows of the device interface (IDevControl), except the connection methods (rows_connection.cpp). How a row is
// written: server_call.h.
#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "row_texts.h"
#include "rows_shared.h"
#include "server_call.h"

namespace qv::devserver {
namespace {

constexpr int kRingBlockSize = 660;  // 33 bell entries of five 32-bit values
constexpr int kRingEntryValues = 5;  // weekday mask, hour, minute, second, duration
constexpr int kLampGood = 1;
constexpr int kLampError = 2;

// An old-protocol clock of this class or above keeps the swipe intervals.
constexpr int32_t kOldClassWithIntervals = 2;
// What an old-protocol clock's fields hold: the same-card interval in whole minutes (at most
// 9999), the interval between cards in quarter seconds (one digit), bell entries without
// weekdays (they ring every day) of two digits each, at most 32 of them.
constexpr int32_t kSecondsPerMinute = 60;
constexpr int32_t kMaxOldRepeatMinutes = 9999;
constexpr int32_t kOldIntervalStepMs = 250;
constexpr int32_t kMaxOldIntervalSteps = 9;
constexpr int32_t kEveryWeekday = 0x7F;
constexpr int32_t kMaxOldRingHour = 24;
constexpr int32_t kMaxOldRingMinute = 60;
constexpr int32_t kMaxTwoDigits = 99;

// The bell entries of a ring block, five 32-bit values each.
struct BlockEntry {
  int32_t week, hour, minute, second, duration;
};
BlockEntry EntryAt(const QByteArray& block, int index) {
  int32_t v[kRingEntryValues] = {};
  std::memcpy(v, block.constData() + index * sizeof v, sizeof v);
  return {v[0], v[1], v[2], v[3], v[4]};
}
void PutEntry(QByteArray& block, int index, const BlockEntry& e) {
  const int32_t v[kRingEntryValues] = {e.week, e.hour, e.minute, e.second, e.duration};
  std::memcpy(block.data() + index * sizeof v, v, sizeof v);
}

// Whether an old-protocol clock's bell table holds the entry as it is: every weekday, an entry the
// clock takes as valid (hour at most 24, minute at most 60, a ring length of 1 to 99 seconds) and
// a second of two digits.
bool OldClockHolds(const BlockEntry& e) {
  return e.week == kEveryWeekday && e.hour >= 0 && e.hour <= kMaxOldRingHour && e.minute >= 0 &&
         e.minute <= kMaxOldRingMinute && e.second >= 0 && e.second <= kMaxTwoDigits && e.duration >= 1 &&
         e.duration <= kMaxTwoDigits;
}

// The old-protocol clock's bell table as a ring block; nullopt when the read failed.
std::optional<std::pair<int32_t, QByteArray>> ReadOldRings(const Device& d) {
  QvRingEntry entries[QV_RING_ENTRIES] = {};
  const int32_t n = ::ReadRing(d.handle, entries, 0);
  if (n < 0) return std::nullopt;
  const int32_t count = std::min<int32_t>(n, QV_RING_ENTRIES);
  QByteArray block(kRingBlockSize, '\0');
  for (int32_t i = 0; i < count; ++i) {
    const QvRingEntry& e = entries[i];
    PutEntry(block, i, {kEveryWeekday, e.hour, e.minute, e.third, e.ringLength});
  }
  return std::make_pair(count, block);
}

// The bell table emptied and written entry by entry; every entry is checked before anything is
// sent (12 for one the clock cannot hold).
CallResult SetOldRings(const Device& d, int32_t count, const QByteArray& block) {
  if (count < 0 || count > QV_RING_ENTRIES) return BadArgument();
  for (int i = 0; i < count; ++i)
    if (!OldClockHolds(EntryAt(block, i))) return BadArgument();
  if (!::ClearRing(d.handle)) return Bool(false);
  for (int i = 0; i < count; ++i) {
    const BlockEntry e = EntryAt(block, i);
    if (!::SetRing(d.handle, e.hour, e.minute, e.second, e.duration)) return Bool(false);
  }
  return Code(0);
}

// The serial text as the 32-bit number a host variable keeps: the low 32 bits of the decimal
// number (all 16 digits of a device's serial do not fit); 0 when the text holds other characters.
int32_t SerialNumber(const QString& text) {
  uint64_t value = 0;
  for (QChar c : text.trimmed()) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    value = value * 10 + static_cast<uint64_t>(c.unicode() - '0');
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

QV_ROW(IDevControl, ChangeDeviceLanguage, (int32_t Dev_id, int32_t language)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ChangeDeviceLanguage(d.handle, language)); });
}

// The device API reads the file and sends it (refused while [Fonts] ByteMask is unset).
QV_ROW(IDevControl, DownLoadFontLibrary, (int32_t Dev_id, int32_t kind, const QString& file_name)) {
  const QByteArray path = QFile::encodeName(file_name);
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::NewDownLoadFontLibrary(kind, path.constData(), nullptr));
  });
}

QV_ROW(IDevControl, InitDeviceSetting, (int32_t Dev_id, int32_t flags)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) { return Code(::InitDeviceSetting(d.handle, flags)); });
}

QV_ROW(IDevControl, ReadAllDeviceWorkMode,
       (int32_t Dev_id, int32_t& out_work_mode, int32_t& out_record_save, int32_t& out_extra_inter,
        int32_t& out_ring_control, int32_t& out_attend_machine, int32_t& out_door_machine, int32_t& out_consume_machine,
        int32_t& out_operate_control)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::ReadAllDeviceWorkMode(d.handle, &out_work_mode, &out_record_save, &out_extra_inter, &out_ring_control,
                                        &out_attend_machine, &out_door_machine, &out_consume_machine,
                                        &out_operate_control));
  });
}

// Seconds between two swipes of one card, milliseconds between two cards. An old-protocol clock
// keeps minutes ("CI5") and quarter seconds ("CH7"), read through the device API's old exports;
// one of the first class has neither (11).
QV_ROW(IDevControl, ReadCardTimeInterval, (int32_t Dev_id, int32_t& out_same_card, int32_t& out_between_cards)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    if (d.current_protocol) return Code(::ReadCardTimeInterval_4G(d.handle, &out_same_card, &out_between_cards));
    if (::GetClockVersionOrd(d.handle, 1) < kOldClassWithIntervals) return NotMapped();
    int32_t minutes = 0;
    double seconds = 0;
    if (!::ReadRepeatClockerTime(d.handle, &minutes) || !::ReadCardTimeInterval(d.handle, &seconds)) return Bool(false);
    if (minutes < 0 || minutes > INT32_MAX / kSecondsPerMinute) return Bool(false);
    out_same_card = minutes * kSecondsPerMinute;
    out_between_cards = static_cast<int32_t>(std::lround(seconds * 1000.0));
    return Code(0);
  });
}

// Network name and password as the device keeps them (GBK); the password is never logged.
QV_ROW(IDevControl, ReadClockWIFI,
       (int32_t Dev_id, int32_t entry, int32_t& out_security, QString& out_name, QString& out_password)) {
  if (entry < 0 || entry > 0xFF) return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    uint8_t index = static_cast<uint8_t>(entry), security = 0;
    GbkBuffer<kTextOut> name, password;
    const int32_t rc = ::ReadClockWIFI(d.handle, &index, &security, name, password);
    if (rc == 0) {
      out_security = security;
      out_name = name.Text();
      out_password = password.Text();
    }
    std::memset(password.get(), 0, kTextOut);
    return Code(rc);
  });
}

QV_ROW(IDevControl, ReadClockWIFIID, (int32_t Dev_id, int32_t& out_entry)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    uint8_t id = 0;
    const int32_t rc = ::GetClockWIFIID(d.handle, &id);
    if (rc == 0) out_entry = id;
    return Code(rc);
  });
}

// The number of the scheduling in force; the text is not used by the callers and stays empty.
QV_ROW(IDevControl, ReadCurrentScheduling, (int32_t Dev_id, int32_t& out_number, QString& out_text)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    std::vector<uint8_t> block(kTextOut, 0);
    int32_t value = 0;
    const int32_t rc = ::NewReadDeviceScheduling(&value, block.data());
    if (rc == 0) {
      out_number = value;
      out_text.clear();
    }
    return Code(rc);
  });
}

// 256 characters "0"/"1", character n for group n.
QV_ROW(IDevControl, ReadDeviceGroupSetup, (int32_t Dev_id, QString& out_groups)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    GbkBuffer<kTextOut> text;
    const int32_t rc = ::NewReadDeviceGroupSetup(text);
    if (rc == 0) out_groups = text.Text();
    return Code(rc);
  });
}

// The device API keeps no language it could read back from a device: its read answers 0 and
// leaves the value alone, so the language reads as 0 (simplified Chinese).
QV_ROW(IDevControl, ReadDeviceLanguage, (int32_t Dev_id, int32_t& out_language)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    const int32_t rc = ::ReadDeviceLanguage(0);
    if (rc == 0) out_language = 0;
    return Code(rc);
  });
}

// Model number, and the two values the device API gives beside it: its third value and 0.
QV_ROW(IDevControl, ReadDeviceModel, (int32_t Dev_id, int32_t& out_type, int32_t& out_value1, int32_t& out_value2)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    int32_t model = 0, value = 0;
    double version = 0;
    const QvBool ok = ::GetClockModel(d.handle, &model, &version, &value);
    if (ok) {
      out_type = model;
      out_value1 = value;
      out_value2 = 0;
    }
    return Bool(ok);
  });
}

QV_ROW(IDevControl, ReadDeviceSerial, (int32_t Dev_id, int32_t& out_serial)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    GbkBuffer<kTextOut> text;
    const QvBool ok = ::ReadClockSerialNo(d.handle, text);
    if (ok) out_serial = SerialNumber(text.Text());
    return Bool(ok);
  });
}

QV_ROW(IDevControl, ReadDeviceWorkTime,
       (int32_t Dev_id, int32_t& out_w1, int32_t& out_w2, int32_t& out_w3, int32_t& out_w4, int32_t& out_w5,
        int32_t& out_w6)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::ReadDeviceWorkTime(d.handle, &out_w1, &out_w2, &out_w3, &out_w4, &out_w5, &out_w6));
  });
}

QV_ROW(IDevControl, ReadDoorMachineMode, (int32_t Dev_id, int32_t& out_mode)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) { return Code(::ReadDoorMachineMode(d.handle, &out_mode)); });
}

QV_ROW(IDevControl, ReadInterfaceParam, (int32_t Dev_id, int32_t& out_in1, int32_t& out_in2, int32_t& out_in3)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::NewReadInterfaceParam(&out_in1, &out_in2, &out_in3));
  });
}

QV_ROW(IDevControl, ReadManagerCard, (int32_t Dev_id, int32_t group, int32_t& out_menu_entry, QString& out_card_no)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    GbkBuffer<kTextOut> card;
    int32_t kind = 0;
    const int32_t rc = ::ReadManagerCardSetup(d.handle, group, 0, &kind, card);
    if (rc == 0) {
      out_menu_entry = kind;
      out_card_no = card.Text();
    }
    return Code(rc);
  });
}

// The 660-byte bell block (33 entries of weekday mask, hour, minute, second, duration).
// An old-protocol clock's bell table comes through the device API's ReadRing: entries without
// weekdays (they ring every day), the entry's third value as the second.
QV_ROW(IDevControl, ReadRingTime, (int32_t Dev_id, int32_t& out_count, QByteArray& out_rings)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (!d.current_protocol) {
      auto rings = ReadOldRings(d);
      if (!rings) return Bool(false);
      out_count = rings->first;
      out_rings = std::move(rings->second);
      return Code(0);
    }
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    QByteArray block(kRingBlockSize, '\0');
    int32_t count = 0;
    const int32_t rc = ::ReadRingTime(&count, block.data());
    if (rc == 0) {
      out_count = count;
      out_rings = block;
    }
    return Code(rc);
  });
}

// Both lamps through the device API's per-lamp exports (either protocol).
QV_ROW(IDevControl, ReadStateLampTime, (int32_t Dev_id, int32_t& out_good_led, int32_t& out_error_led)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    int32_t good = 0, error = 0;
    const bool ok =
        ::ReadStateLampTime(d.handle, kLampGood, &good) && ::ReadStateLampTime(d.handle, kLampError, &error);
    if (ok) {
      out_good_led = good;
      out_error_led = error;
    }
    return Bool(ok);
  });
}

QV_ROW(IDevControl, SetAllDeviceWorkMode,
       (int32_t Dev_id, int32_t work_mode, int32_t record_save, int32_t extra_inter, int32_t ring_control,
        int32_t attend_machine, int32_t door_machine, int32_t consume_machine, int32_t operate_control)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::SetAllDeviceWorkMode(d.handle, work_mode, record_save, extra_inter, ring_control, attend_machine,
                                       door_machine, consume_machine, operate_control));
  });
}

// On an old-protocol clock both values are checked against its fields before either is sent: a
// same-card interval of whole minutes up to 9999, an interval between cards of whole quarter
// seconds up to 2.25 s (12 otherwise); a clock of the first class keeps neither (11).
QV_ROW(IDevControl, SetCardTimeInterval, (int32_t Dev_id, int32_t same_card, int32_t between_cards)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    if (d.current_protocol) return Code(::SetCardTimeInterval_4G(d.handle, same_card, between_cards));
    if (same_card < 0 || same_card % kSecondsPerMinute != 0 ||
        same_card / kSecondsPerMinute > kMaxOldRepeatMinutes || between_cards < 0 ||
        between_cards % kOldIntervalStepMs != 0 || between_cards / kOldIntervalStepMs > kMaxOldIntervalSteps)
      return BadArgument();
    if (::GetClockVersionOrd(d.handle, 1) < kOldClassWithIntervals) return NotMapped();
    return Bool(::SetRepeatClockerTime(d.handle, same_card / kSecondsPerMinute) &&
                ::SetCardTimeInterval(d.handle, between_cards / 1000.0));
  });
}

QV_ROW(IDevControl, SetClockWIFI,
       (int32_t Dev_id, int32_t entry, int32_t security, const QString& name, const QString& password)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    std::string gbk_password = ToGbk(password);
    const int32_t rc = ::SetClockWIFI(d.handle, entry, security, ToGbk(name).c_str(), gbk_password.c_str());
    std::fill(gbk_password.begin(), gbk_password.end(), '\0');
    return Code(rc);
  });
}

QV_ROW(IDevControl, SetClockWIFIID, (int32_t Dev_id, int32_t entry)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) { return Code(::SetClockWIFIID(d.handle, entry)); });
}

QV_ROW(IDevControl, SetDeviceGroupSetup, (int32_t Dev_id, const QString& groups)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::NewSetDeviceGroupSetup(ToGbk(groups).c_str()));
  });
}

// The device API stores the language for the called device's type (DevicePram.ini).
QV_ROW(IDevControl, SetDeviceLanguage, (int32_t Dev_id, int32_t language)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::SetDeviceLanguage(language));
  });
}

QV_ROW(IDevControl, SetDeviceWorkTime,
       (int32_t Dev_id, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5, int32_t w6)) {
  return OnCurrentProtocol(
      Dev_id, [&](const Device& d) { return Code(::WriteDeviceWorkTime(d.handle, w1, w2, w3, w4, w5, w6)); });
}

QV_ROW(IDevControl, SetDoorMachineMode, (int32_t Dev_id, int32_t mode)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) { return Code(::SetDoorMachineMode(d.handle, mode)); });
}

QV_ROW(IDevControl, SetInterfaceParam, (int32_t Dev_id, int32_t in1, int32_t in2, int32_t in3)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::NewSetInterfaceParam(in1, in2, in3));
  });
}

// The password passes through to the device and is never logged.
QV_ROW(IDevControl, SetManagerCard,
       (int32_t Dev_id, int32_t group, int32_t menu_entry, const QString& card_no, const QString& password)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    std::string gbk_password = ToGbk(password);
    const int32_t rc =
        ::SetManagerCardSetup(d.handle, group, 0, menu_entry, ToGbk(card_no).c_str(), gbk_password.c_str());
    std::fill(gbk_password.begin(), gbk_password.end(), '\0');
    return Code(rc);
  });
}

// The block goes out at 660 bytes: a shorter array is padded with zeros, a longer one refused.
QV_ROW(IDevControl, SetRingTime, (int32_t Dev_id, int32_t count, const QByteArray& rings)) {
  if (rings.size() > kRingBlockSize) return BadArgument();
  QByteArray block = rings;
  block.resize(kRingBlockSize, '\0');
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (!d.current_protocol) return SetOldRings(d, count, block);
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::SetRingTime(count, block.constData()));
  });
}

QV_ROW(IDevControl, SetStateLampTime, (int32_t Dev_id, int32_t good_led, int32_t error_led)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    return Bool(::SetStateLampTime(d.handle, kLampGood, good_led) &&
                ::SetStateLampTime(d.handle, kLampError, error_led));
  });
}

}  // namespace qv::devserver
