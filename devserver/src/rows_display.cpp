// The rows of the display interface (IDisplayControl). How a row is written: server_call.h.
#include "row_texts.h"
#include "rows_shared.h"
#include "server_call.h"

namespace qv::devserver {
namespace {

// The read and write rows below both step through this block 12 bytes at a time, so the factor 12,
// the field offsets 0, 4 and 8 and the step must change together.
constexpr int kBackLightBlockSize = QV_BACKLIGHT_PERIODS * 12;  // 8 periods of three 32-bit values

// A multi-line device text: CR between lines; the line ends the device API leaves after the
// last line (its text terminators) are dropped.
QString Lines(QString text) {
  while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n'))) text.chop(1);
  // Only line ends at the tail go, so "A\rB\r\n" becomes "A\rB" and a text of nothing but line
  // ends becomes empty. Breaks between lines stay as they came. Blank lines at the end of a text
  // are lost with the terminators.
  return text;
}

// The scheduling control word's bits the device keeps: bit 7 (keys disabled) and bit 3.
constexpr int32_t kKeysDisabled = 0x80;
// Kept as a mask at its own position: the option value passed to and from the device API is 0 or
// 0x08, not 0 or 1.
constexpr int32_t kSchedulingOption = 0x08;

}  // namespace

QV_ROW(IDisplayControl, ReadCardResult, (int32_t Dev_id, int32_t& out_value, QString& out_text)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    GbkBuffer<kTextOut> text;
    int32_t value = 0;
    const int32_t rc = ::ReadClockInResult(d.handle, &value, text);
    // The results go through locals and are copied out only on 0, so a failed read leaves the
    // caller's values as they were.
    if (rc == 0) {
      out_value = value;
      out_text = Lines(text.Text());
    }
    return Code(rc);
  });
}

QV_ROW(IDisplayControl, ReadCardResultType, (int32_t Dev_id, int32_t& out_mode, int32_t& out_bits)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    // The New... calls take no device handle, so the device has to be made current first; without
    // this step the call would not be tied to Dev_id. A nonzero code ends the row before anything
    // is read.
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::NewReadCardResultType(&out_mode, &out_bits));
  });
}

QV_ROW(IDisplayControl, ReadDeviceLogoBmp, (int32_t Dev_id, int32_t icon, int32_t& out_size, QByteArray& out_bitmap)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    // The call is given no buffer size, so the buffer is allocated at the full kTextOut bytes up
    // front and the length comes back separately.
    std::vector<uint8_t> buffer(kTextOut, 0);
    int32_t length = 0;
    const int32_t rc = ::NewReadDeviceLogoBmp(icon, buffer.data(), &length);
    if (rc == 0) {
      // The reported length is held between 0 and the buffer size before it is used as a span
      // length. A negative length gives an empty bitmap, and out_size always equals the number of
      // bytes handed out.
      length = std::clamp<int32_t>(length, 0, static_cast<int32_t>(buffer.size()));
      out_size = length;
      out_bitmap = ToByteArray(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(length)));
    }
    return Code(rc);
  });
}

// The backlight block: 8 periods of light level, start and end minute, little-endian 32-bit.
QV_ROW(IDisplayControl, ReadDisplayBackLight, (int32_t Dev_id, int32_t& out_count, QByteArray& out_periods)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    QvBackLightPeriod periods[QV_BACKLIGHT_PERIODS] = {};
    int32_t count = 0;
    const int32_t rc = ::ReadDisplayBackLight(d.handle, &count, periods);
    if (rc == 0) {
      QByteArray block(kBackLightBlockSize, '\0');
      auto* at = reinterpret_cast<uint8_t*>(block.data());
      // Every period is written, whatever count says, so the block keeps its full size. Writing
      // field by field fixes the byte order and layout independently of the struct: the third
      // period starts at byte 24, with its start minute at 28 and its end minute at 32.
      for (const auto& p : periods) {
        PutLe32(at, p.light);
        PutLe32(at + 4, p.startMinute);
        PutLe32(at + 8, p.endMinute);
        at += 12;
      }
      out_count = count;
      out_periods = block;
    }
    return Code(rc);
  });
}

// A screen's text in the tag form of the display designer.
QV_ROW(IDisplayControl, ReadDisplaySetup, (int32_t Dev_id, int32_t screen, QString& out_text)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    GbkBuffer<kTextOut> text;
    const int32_t rc = ::ReadScreenSetup(d.handle, screen, text);
    // The text is passed on without Lines, so line ends at its tail are kept here.
    if (rc == 0) out_text = text.Text();
    return Code(rc);
  });
}

QV_ROW(IDisplayControl, ReadLoginDisplayString, (int32_t Dev_id, QString& out_online, QString& out_offline)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    GbkBuffer<kTextOut> online, offline;
    const int32_t rc = ::NewReadDeviceLoginDisplayString(online, offline);
    if (rc == 0) {
      out_online = online.Text();
      out_offline = offline.Text();
    }
    return Code(rc);
  });
}

QV_ROW(IDisplayControl, ReadPowerOnString, (int32_t Dev_id, QString& out_text)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    GbkBuffer<kTextOut> text;
    const int32_t rc = ::NewReadPowerONDislpyString(text);
    if (rc == 0) out_text = Lines(text.Text());
    return Code(rc);
  });
}

// The device keeps the control word's bit 7 (keys disabled) and bit 3 in its flags byte, not the
// line count: a read counts the text's lines, a write sends the lines the text has.
QV_ROW(IDisplayControl, ReadSchedulingDisplayString,
       (int32_t Dev_id, int32_t& out_control_word, int32_t& out_count, QString& out_text)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    GbkBuffer<kTextOut> text;
    int32_t enable = 0, option = 0;
    const int32_t rc = ::NewReadSchedulingDisplayString(&enable, &option, text);
    if (rc == 0) {
      out_text = Lines(text.Text());
      // The enable value is inverted into the "keys disabled" bit: enable 0 with option 0x08 gives
      // 0x88, enable 1 with option 0 gives 0. Other bits of option are masked off.
      out_control_word = (enable ? 0 : kKeysDisabled) | (option & kSchedulingOption);
      // Counted on the trimmed text, so this has to follow the Lines call: "A\rB" holds one CR and
      // counts as 2, while an untrimmed terminator would add a line. Empty text is tested apart
      // because it would otherwise count as 1.
      out_count = out_text.isEmpty() ? 0 : static_cast<int32_t>(out_text.count(QLatin1Char('\r'))) + 1;
    }
    return Code(rc);
  });
}

// kind 1 months, 2 weekdays, 3 AM/PM; lines separated by CR.
QV_ROW(IDisplayControl, ReadTimeDisplayString, (int32_t Dev_id, int32_t kind, QString& out_text)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    GbkBuffer<kTextOut> text;
    // The call takes the selector by address, so it gets a copy and kind itself stays unchanged.
    int32_t selector = kind;
    const int32_t rc = ::NewReadTimeDisplayString(&selector, text);
    if (rc == 0) out_text = Lines(text.Text());
    return Code(rc);
  });
}

QV_ROW(IDisplayControl, SetCardResult, (int32_t Dev_id, const QString& text)) {
  return OnCurrentProtocol(Dev_id,
                           [&](const Device& d) { return Code(::SetCardResult(d.handle, 0, ToGbk(text).c_str())); });
}

QV_ROW(IDisplayControl, SetCardResultType, (int32_t Dev_id, int32_t mode, int32_t bits)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::NewSetCardResultType(mode, bits));
  });
}

// The first `size` bytes of the array (a size beyond the array is refused).
QV_ROW(IDisplayControl, SetDeviceLogoBmp, (int32_t Dev_id, int32_t icon, const QByteArray& bitmap, int32_t size)) {
  // Checked before the device is looked up, because the call below gets a bare pointer and would
  // have no way to notice a size past the end of the array. A size of 0 passes.
  if (size < 0 || size > bitmap.size()) return BadArgument();
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::NewSetDeviceLogoBmp(icon, reinterpret_cast<const uint8_t*>(bitmap.constData()), size));
  });
}

// A shorter block is padded with zero periods; a longer one is refused.
QV_ROW(IDisplayControl, SetDisplayBackLight, (int32_t Dev_id, int32_t count, const QByteArray& periods)) {
  // This test must come before the resize, which would otherwise cut a longer block to size
  // without an error.
  if (periods.size() > kBackLightBlockSize) return BadArgument();
  QByteArray block = periods;
  block.resize(kBackLightBlockSize, '\0');
  QvBackLightPeriod table[QV_BACKLIGHT_PERIODS] = {};
  const auto* at = reinterpret_cast<const uint8_t*>(block.constData());
  // Unpacks the layout that ReadDisplayBackLight produces, so a block that was read can be written
  // back unchanged. The padding guarantees that all 12 bytes of every period exist.
  for (int i = 0; i < QV_BACKLIGHT_PERIODS; ++i, at += 12) {
    table[i].light = Le32(at);
    table[i].startMinute = Le32(at + 4);
    table[i].endMinute = Le32(at + 8);
  }
  return OnCurrentProtocol(Dev_id,
                           [&](const Device& d) { return Code(::SetDisplayBackLight(d.handle, count, table)); });
}

QV_ROW(IDisplayControl, SetDisplaySetup, (int32_t Dev_id, int32_t screen, const QString& text)) {
  return OnCurrentProtocol(
      Dev_id, [&](const Device& d) { return Code(::SetScreenSetup(d.handle, screen, ToGbk(text).c_str())); });
}

QV_ROW(IDisplayControl, SetLoginDisplayString, (int32_t Dev_id, const QString& online, const QString& offline)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    // The converted strings are temporaries that live until the call returns, which is long enough
    // for the c_str() pointers; storing such a pointer in a variable first would leave it
    // dangling.
    return Code(::NewSetDeviceLoginDisplayString(ToGbk(online).c_str(), ToGbk(offline).c_str()));
  });
}

QV_ROW(IDisplayControl, SetPowerOnString, (int32_t Dev_id, const QString& text)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::NewSetPowerONDislpyString(ToGbk(text).c_str()));
  });
}

QV_ROW(IDisplayControl, SetSchedulingDisplayString,
       (int32_t Dev_id, int32_t control_word, int32_t, const QString& text)) {
  // The reverse of the read row's packing: 0x88 gives enable 0 and option 0x08, and 0 gives enable
  // 1 and option 0. Bits other than these two are dropped without an error.
  const int32_t enable = (control_word & kKeysDisabled) ? 0 : 1;
  const int32_t option = control_word & kSchedulingOption;
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::NewSetSchedulingDisplayString(enable, option, ToGbk(text).c_str()));
  });
}

QV_ROW(IDisplayControl, SetTimeDisplayString, (int32_t Dev_id, int32_t kind, const QString& text)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::NewSetTimeDisplayString(kind, ToGbk(text).c_str()));
  });
}

}  // namespace qv::devserver
