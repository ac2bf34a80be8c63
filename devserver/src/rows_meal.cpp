// The consumption terminal's rows (IMealControl): the consumption settings of the device API's
// second-generation and extended exports, several under another name (limits, time parameters,
// online card mode, manager cards, record total). The second-generation exports answer 11 for an
// old-protocol device themselves; the extended ones that only current-protocol devices have
// (policies, meal reservation, reserve and verify modes, the name-list format) give 11 here
// without reaching the device; the record total and the manager cards serve both protocols. Lists travel
// as text (menu prices, meal periods, enterprise ids, AID rows, meal reservation) and are read
// here before any traffic: a list the server cannot read gives 12. Amounts are Integer cents
// both ways. Card keys and manager passwords pass through and are never logged. The consumption
// pages' modes, card-result texts, card formats and CPU card group reach the terminal's own
// settings under other names (work-model pair, work-mode block, clock-in result text, card
// control parameters, CPU transaction file and authentication mode), current-protocol devices
// only; values their field on the terminal cannot hold are refused (12) before any traffic.
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/settings.h"
#include "row_texts.h"
#include "server_call.h"
#include "text/exact_decimal.h"

namespace qv::devserver {
namespace {

// A time "hhmm" as the two bytes of its hex digits ("0730" -> 0x07, 0x30), as the terminal keeps
// its meal times.
bool ParseHhmm(const QString& text, int32_t& hour, int32_t& minute) {
  const QString t = text.trimmed();
  if (t.size() != 4) return false;
  for (QChar ch : t)
    if (!std::isxdigit(static_cast<unsigned char>(ch.toLatin1()))) return false;
  bool ok_h = false, ok_m = false;
  hour = t.left(2).toInt(&ok_h, 16);
  minute = t.mid(2).toInt(&ok_m, 16);
  return ok_h && ok_m;
}
QString Hhmm(int32_t hour, int32_t minute) { return QString::asprintf("%02x%02x", hour & 0xFF, minute & 0xFF); }

// A field of the comma text form: quoted when it holds a comma, a blank or a quote.
QString CommaTextItem(const QString& item) {
  if (!item.contains(QLatin1Char(',')) && !item.contains(QLatin1Char(' ')) && !item.contains(QLatin1Char('"')) &&
      !item.isEmpty())
    return item;
  QString quoted = item;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// ---- menu prices: ten Integer cents joined by commas ------------------------------------------
constexpr int kMenuPrices = QV_PRICE_MENU_ENTRIES;

QString PriceText(const int32_t* prices) {
  QStringList values;
  for (int i = 0; i < kMenuPrices; ++i) values << QString::number(prices[i]);
  return values.join(QLatin1Char(','));
}

// At most ten values; a fraction of a cent is cut off; missing values are 0.
bool PriceValues(const QString& text, int32_t* prices) {
  const QStringList values = text.split(QLatin1Char(','));
  if (values.size() > kMenuPrices) return false;
  for (int i = 0; i < values.size(); ++i) {
    if (values.size() == 1 && values[0].trimmed().isEmpty()) break;
    const auto cents = text::ParseDecimal(values[i].toStdString(), 0);
    if (!cents || *cents < 0 || *cents > INT32_MAX) return false;
    prices[i] = static_cast<int32_t>(*cents);
  }
  return true;
}

// ---- meal periods: "start,end,..." rows, four spans of start and end times ---------------------
constexpr int kSpans = QV_CONSUME_TIME_SPAN_VALUES / 4;

struct Span {
  int32_t values[4] = {};
};

bool SpanValues(const QString& text, int32_t count, Span* spans) {
  const QStringList rows = RowsOf(text);
  if (count < 0 || count > kSpans || rows.size() < count) return false;
  for (int i = 0; i < count; ++i) {
    const QStringList f = rows[i].split(QLatin1Char(','));
    if (f.size() < 2) return false;
    if (!ParseHhmm(f[0], spans[i].values[0], spans[i].values[1]) ||
        !ParseHhmm(f[1], spans[i].values[2], spans[i].values[3]))
      return false;
  }
  return true;
}

// ---- enterprise ids: "length,id" rows, four entries of a length and 8 bytes --------------------
constexpr int kEnterpriseIds = QV_ENTERPRISE_CLOCK_ID_BLOCK_SIZE / 12;
constexpr int kEnterpriseIdBytes = 8;

QString EnterpriseRows(const uint8_t* block) {
  QString rows;
  for (int i = 0; i < kEnterpriseIds; ++i) {
    const uint8_t* e = block + 12 * i;
    int32_t length = 0;
    std::memcpy(&length, e, sizeof length);
    length = std::clamp(length, 0, kEnterpriseIdBytes);
    const std::string id(reinterpret_cast<const char*>(e + 4), static_cast<size_t>(length));
    rows += QString::number(length) + QLatin1Char(',') + FromGbk(id) + QStringLiteral("\r\n");
  }
  return rows;
}

// A row of length 0 ends the list; the id's bytes must hold the length given.
bool EnterpriseBlock(const QString& text, uint8_t* block) {
  const QStringList rows = RowsOf(text);
  for (int i = 0; i < rows.size(); ++i) {
    const QStringList f = rows[i].split(QLatin1Char(','));
    const auto length = NumberIn(f[0], 0, kEnterpriseIdBytes);
    if (!length) return false;
    if (*length == 0) break;
    if (i >= kEnterpriseIds || f.size() < 2) return false;
    const std::string id = ToGbk(f[1].trimmed());
    if (id.size() < static_cast<size_t>(*length) || id.size() > kEnterpriseIdBytes) return false;
    uint8_t* e = block + 12 * i;
    std::memcpy(e, &*length, sizeof(int32_t));
    std::memcpy(e + 4, id.data(), id.size());
  }
  return true;
}

// ---- AID rows ---------------------------------------------------------------------------------
// Written as "row,AID length,card format,format index,AID value,AID name"; read back without the
// row number, one line per stored entry. The terminal's entry keeps the AID length and the format
// index in its two bytes, the AID value as its first text and "card format,AID name" as its
// second, whose size sets the entry's length.
constexpr int kAidFixedBytes = 18;

struct AidRow {
  int32_t index = 0, length = 0, aid_length = 0, format_index = 0;
  std::u16string value, tail;
};

std::optional<std::vector<AidRow>> AidRows(const QString& text) {
  std::vector<AidRow> out;
  for (const QString& row : RowsOf(text)) {
    const QStringList f = row.split(QLatin1Char(','));
    if (f.size() != 6) return std::nullopt;
    AidRow r;
    const auto index = NumberIn(f[0], 0, QV_AID_RECORDS - 1), length = NumberIn(f[1], 0, 255),
               format_index = NumberIn(f[3], 0, 255);
    if (!index || !length || !format_index) return std::nullopt;
    const QString tail = f[2] + QLatin1Char(',') + f[5];
    const size_t value_bytes = ToGbk(f[4]).size(), tail_bytes = ToGbk(tail).size();
    if (value_bytes > 16 || kAidFixedBytes + tail_bytes > 255) return std::nullopt;
    r.index = *index;
    r.aid_length = *length;
    r.format_index = *format_index;
    r.length = kAidFixedBytes + static_cast<int32_t>(tail_bytes);
    r.value = f[4].toStdU16String();
    r.tail = tail.toStdU16String();
    out.push_back(std::move(r));
  }
  return out;
}

// A text of the record up to its NUL, never past its array.
template <size_t N>
QString Utf16Text(const uint16_t (&units)[N]) {
  const uint16_t* end = std::find(units, units + N, uint16_t{0});
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(units), static_cast<qsizetype>(end - units));
}

QString AidText(const QvAIDDataRec* records) {
  QString rows;
  for (int i = 0; i < QV_AID_RECORDS; ++i) {
    const QvAIDDataRec& r = records[i];
    if (r.length == 0) continue;
    const QString value = Utf16Text(r.text1);
    const QString tail = Utf16Text(r.text2);
    const qsizetype comma = tail.indexOf(QLatin1Char(','));
    const QString format = comma < 0 ? QString() : tail.left(comma);
    const QString name = comma < 0 ? tail : tail.mid(comma + 1);
    rows += QString::number(r.byte1) + QLatin1Char(',') + format + QLatin1Char(',') + QString::number(r.byte2) +
            QLatin1Char(',') + value + QLatin1Char(',') + name + QStringLiteral("\r\n");
  }
  return rows;
}

// ---- meal reservation: four rows "number,start,end,cents" -------------------------------------
// The controls write rows separated by the six characters "#13#10"; CR LF is taken as well.
bool DinnerEntries(const QString& text, QvDinnerEntry* table) {
  QString rows = text;
  rows.replace(QStringLiteral("#13#10"), QStringLiteral("\r\n"));
  const QStringList lines = RowsOf(rows);
  if (lines.size() > QV_DINNER_ENTRIES) return false;
  for (int i = 0; i < QV_DINNER_ENTRIES; ++i) {
    QvDinnerEntry& e = table[i];
    e.index = i;
    std::memcpy(e.begin, "0000", 4);
    std::memcpy(e.end, "0000", 4);
    if (i >= lines.size()) continue;
    const QStringList f = lines[i].split(QLatin1Char(','));
    if (f.size() != 4) return false;
    int32_t h = 0, m = 0;
    for (int k = 1; k <= 2; ++k) {
      const QString t = f[k].trimmed();
      if (t.isEmpty()) continue;
      if (!ParseHhmm(t, h, m)) return false;
      std::memcpy(k == 1 ? e.begin : e.end, t.toLatin1().constData(), 4);
    }
    const auto cents = NumberIn(f[3], 0, INT32_MAX);
    if (!cents) return false;
    e.value = *cents;
  }
  return true;
}

// Read as a comma text whose items are the rows, each "number,start,end,cents".
QString DinnerText(const QvDinnerEntry* table) {
  QStringList items;
  for (int i = 0; i < QV_DINNER_ENTRIES; ++i) {
    const QvDinnerEntry& e = table[i];
    items << CommaTextItem(QString::number(e.index) + QLatin1Char(',') + QString::fromLatin1(e.begin, 4) +
                           QLatin1Char(',') + QString::fromLatin1(e.end, 4) + QLatin1Char(',') +
                           QString::number(e.value));
  }
  return items.join(QLatin1Char(','));
}

// ---- manager cards ---------------------------------------------------------------------------
// The device API reads a card number as decimal digits; the controls take it as eight hex digits
// and write it back in that form. A text that is not a 32-bit decimal passes unchanged.
QString ManagerCardHex(const QString& decimal) {
  bool ok = false;
  const qulonglong number = decimal.trimmed().toULongLong(&ok, 10);
  if (!ok || number > 0xFFFFFFFFull) return decimal;
  return QString::asprintf("%08llX", number);
}

// The way back: eight hex digits become the decimal text the device API reads. Any other text
// (a decimal typed by another caller) passes unchanged.
QString ManagerCardDecimal(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  const qulonglong number = t.toULongLong(&ok, 16);
  if (t.size() != 8 || !ok) return text;
  return QString::number(number);
}

// ---- formats: one character per code --------------------------------------------------------
// The codes of a format text up to their terminating zero.
std::optional<std::string> FormatCodes(const QString& text) {
  const auto codes = ParseCodeText(text);
  if (!codes) return std::nullopt;
  std::string bytes(codes->begin(), codes->end());
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  if (bytes.find('\0') != std::string::npos) return std::nullopt;
  return bytes;
}

QString FormatText(const char* codes) {
  return CodeText(std::span(reinterpret_cast<const uint8_t*>(codes), strnlen(codes, QV_SETTING_TEXT_SIZE)));
}

}  // namespace

// ---- direct values ----------------------------------------------------------------------------
// The terminal's authentication mode is its clock key authentication; the CPU card's
// authentication mode (ReadCPUAuthorMode) is a setting of its own.
QV_ROW(IMealControl, ReadAuthorMode, (int32_t Dev_id, int32_t& out_mode)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadClockKeyAuth(d.handle, &out_mode)); });
}
QV_ROW(IMealControl, SetAuthorMode, (int32_t Dev_id, int32_t mode)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetClockKeyAuth(d.handle, mode)); });
}
QV_ROW(IMealControl, ReadCardTimeInterval, (int32_t Dev_id, int32_t& out_first, int32_t& out_second)) {
  return OnDevice(Dev_id,
                  [&](const Device& d) { return Code(::ReadCardTimeInterval_4G(d.handle, &out_first, &out_second)); });
}
QV_ROW(IMealControl, SetCardTimeInterval, (int32_t Dev_id, int32_t first, int32_t second)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetCardTimeInterval_4G(d.handle, first, second)); });
}
QV_ROW(IMealControl, ReadConsumeFixPrice, (int32_t Dev_id, int32_t& out_cents)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadConsumeFixPrice(d.handle, &out_cents)); });
}
QV_ROW(IMealControl, SetConsumeFixPrice, (int32_t Dev_id, int32_t cents)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetConsumeFixPrice(d.handle, cents)); });
}
QV_ROW(IMealControl, ReadPerConsumeLimit, (int32_t Dev_id, int32_t& out_cents)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadperConsumelimit(d.handle, &out_cents)); });
}
QV_ROW(IMealControl, SetPerConsumeLimit, (int32_t Dev_id, int32_t cents)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetperConsumelimit(d.handle, cents)); });
}
QV_ROW(IMealControl, ReadDayConsumeLimit, (int32_t Dev_id, int32_t& out_cents)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadDayConsumelimit(d.handle, &out_cents)); });
}
QV_ROW(IMealControl, SetDayConsumeLimit, (int32_t Dev_id, int32_t cents)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetDayConsumelimit(d.handle, cents)); });
}
QV_ROW(IMealControl, ReadConsumeTimeParam, (int32_t Dev_id, int32_t& out_auto_switch, int32_t& out_outside_periods)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    return Code(::GetConsumetimeParam(d.handle, &out_auto_switch, &out_outside_periods));
  });
}
QV_ROW(IMealControl, SetConsumeTimeParam, (int32_t Dev_id, int32_t auto_switch, int32_t outside_periods)) {
  return OnDevice(Dev_id,
                  [&](const Device& d) { return Code(::SetConsumetimeParam(d.handle, auto_switch, outside_periods)); });
}
QV_ROW(IMealControl, ReadOnlineCardMode, (int32_t Dev_id, int32_t& out_mode)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadConsumeCardNoMode(d.handle, &out_mode)); });
}
QV_ROW(IMealControl, SetOnlineCardMode, (int32_t Dev_id, int32_t mode)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetConsumeCardNoMode(d.handle, mode)); });
}
QV_ROW(IMealControl, ReadSoundSet,
       (int32_t Dev_id, int32_t& out_error_tone, int32_t& out_warning_tone, int32_t& out_key_tone)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    return Code(::ReadSoundSet(d.handle, &out_error_tone, &out_warning_tone, &out_key_tone));
  });
}
QV_ROW(IMealControl, SetSoundSet, (int32_t Dev_id, int32_t error_tone, int32_t warning_tone, int32_t key_tone)) {
  return OnDevice(Dev_id,
                  [&](const Device& d) { return Code(::SetSoundSet(d.handle, error_tone, warning_tone, key_tone)); });
}
QV_ROW(IMealControl, ReadReserveMode,
       (int32_t Dev_id, int32_t& out_mode, int32_t& out_weekdays, int32_t& out_meals, int32_t& out_reserved)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::ReadReserveMode(d.handle, &out_mode, &out_weekdays, &out_meals, &out_reserved));
  });
}
QV_ROW(IMealControl, WriteReserveMode,
       (int32_t Dev_id, int32_t mode, int32_t weekdays, int32_t meals, int32_t reserved)) {
  return OnCurrentProtocol(
      Dev_id, [&](const Device& d) { return Code(::WriteReserveMode(d.handle, mode, weekdays, meals, reserved)); });
}
// The terminal keeps the flag, the reserved value and the meal word in this order; the read hands
// the meal word out second, as the controls take it.
QV_ROW(IMealControl, ReadVerifyMode, (int32_t Dev_id, int32_t& out_verify, int32_t& out_meals, int32_t& out_reserved)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::ReadVerifyMode(d.handle, &out_verify, &out_reserved, &out_meals));
  });
}
QV_ROW(IMealControl, WriteVerifyMode, (int32_t Dev_id, int32_t verify, int32_t reserved, int32_t meals)) {
  return OnCurrentProtocol(Dev_id,
                           [&](const Device& d) { return Code(::WriteVerifyMode(d.handle, verify, reserved, meals)); });
}
QV_ROW(IMealControl, ReadRecordCount, (int32_t Dev_id, int32_t& out_count)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    int32_t capacity = 0;
    return Code(::ReadDeviceRecordTotal(d.handle, &capacity, &out_count));
  });
}

// ---- keys, manager cards, policies --------------------------------------------------------------
QV_ROW(IMealControl, SetCPUCardKeySeed, (int32_t Dev_id, const QString& factor, const QString& second)) {
  const std::string first_seed = ToGbk(factor), second_seed = ToGbk(second);
  return OnDevice(Dev_id, [&](const Device& d) {
    return Code(::SetCPUCardKeySeed(d.handle, first_seed.c_str(), second_seed.c_str()));
  });
}
QV_ROW(IMealControl, ReadManagerCard, (int32_t Dev_id, int32_t group, QString& out_card_no, int32_t& out_menu_type)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    GbkBuffer<QV_SETTING_TEXT_SIZE> card;
    const int32_t code = ::ReadManagerCardSetup(d.handle, group, 0, &out_menu_type, card);
    if (code == 0) out_card_no = ManagerCardHex(card.Text());
    return Code(code);
  });
}
QV_ROW(IMealControl, SetManagerCard,
       (int32_t Dev_id, int32_t group, int32_t menu_type, const QString& card_no, const QString& password)) {
  const std::string card = ToGbk(ManagerCardDecimal(card_no)), secret = ToGbk(password);
  return OnDevice(Dev_id, [&](const Device& d) {
    return Code(::SetManagerCardSetup(d.handle, group, 0, menu_type, card.c_str(), secret.c_str()));
  });
}
QV_ROW(IMealControl, ReadConsumeStrategy,
       (int32_t Dev_id, int32_t first, int32_t second, int32_t count, int32_t& out_value1, int32_t& out_value2,
        QString& out_policies)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    auto text = std::make_unique<GbkBuffer<QV_STRATEGY_TEXT_SIZE>>();
    const int32_t code = ::ReadConsumeStrategy(d.handle, first, second, count, &out_value1, &out_value2, *text);
    if (code == 0) out_policies = text->Text();
    return Code(code);
  });
}
QV_ROW(IMealControl, SetConsumeStrategy,
       (int32_t Dev_id, const QString& policy, int32_t& out_value1, int32_t& out_value2)) {
  const std::string text = ToGbk(policy);
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::SetConsumeStrategy(d.handle, text.c_str(), &out_value1, &out_value2));
  });
}

// ---- lists ------------------------------------------------------------------------------------
QV_ROW(IMealControl, ReadPriceOfmenu, (int32_t Dev_id, QString& out_prices)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    int32_t prices[kMenuPrices] = {};
    const int32_t code = ::ReadPriceOfmenu(d.handle, prices);
    if (code == 0) out_prices = PriceText(prices);
    return Code(code);
  });
}
QV_ROW(IMealControl, SetPriceOfmenu, (int32_t Dev_id, const QString& prices)) {
  int32_t values[kMenuPrices] = {};
  if (!PriceValues(prices, values)) return BadArgument();
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetPriceOfmenu(d.handle, values)); });
}
// Spans whose four values are all 0 are unused and not listed.
QV_ROW(IMealControl, ReadConsumeTimeSpan, (int32_t Dev_id, QString& out_rows, int32_t& out_count)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    Span spans[kSpans];
    const int32_t code = ::ReadConsumeTimeSpan(d.handle, spans[0].values);
    if (code != 0) return Code(code);
    out_rows.clear();
    out_count = 0;
    for (const Span& s : spans) {
      if (s.values[0] == 0 && s.values[1] == 0 && s.values[2] == 0 && s.values[3] == 0) continue;
      out_rows +=
          Hhmm(s.values[0], s.values[1]) + QLatin1Char(',') + Hhmm(s.values[2], s.values[3]) + QStringLiteral("\r\n");
      ++out_count;
    }
    return Code(0);
  });
}
// The terminal keeps the start and end time of four spans: each is written (a span without a row
// is cleared); the mode, amount and count fields of a row have no place on it.
QV_ROW(IMealControl, SetConsumeTimeSpan, (int32_t Dev_id, const QString& rows, int32_t count)) {
  Span spans[kSpans];
  if (!SpanValues(rows, count, spans)) return BadArgument();
  return OnDevice(Dev_id, [&](const Device& d) {
    for (int i = 0; i < kSpans; ++i) {
      const int32_t* v = spans[i].values;
      const int32_t code = ::SetConsumeTimeSpan(d.handle, i, v[0], v[1], v[2], v[3]);
      if (code != 0) return Code(code);
    }
    return Code(0);
  });
}
QV_ROW(IMealControl, ReadEnterpriseClockId, (int32_t Dev_id, QString& out_rows)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    uint8_t block[QV_ENTERPRISE_CLOCK_ID_BLOCK_SIZE] = {};
    const int32_t code = ::ReadEnterpriseClockId(d.handle, block);
    if (code == 0) out_rows = EnterpriseRows(block);
    return Code(code);
  });
}
QV_ROW(IMealControl, SetEnterpriseClockId, (int32_t Dev_id, const QString& rows)) {
  uint8_t block[QV_ENTERPRISE_CLOCK_ID_BLOCK_SIZE] = {};
  if (!EnterpriseBlock(rows, block)) return BadArgument();
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetEnterpriseClockId(d.handle, block)); });
}
QV_ROW(IMealControl, ReadClockAIDData, (int32_t Dev_id, QString& out_rows)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    std::vector<QvAIDDataRec> records(QV_AID_RECORDS);
    const int32_t code = ::ReadClockAIDData(d.handle, records.data());
    if (code == 0) out_rows = AidText(records.data());
    return Code(code);
  });
}
// Every row is read before the first is sent; a row that is not six comma-separated fields, or
// whose numbers or texts do not fit the terminal's entry, gives 12.
QV_ROW(IMealControl, SetClockAIDData, (int32_t Dev_id, const QString& rows)) {
  const auto entries = AidRows(rows);
  if (!entries) return BadArgument();
  return OnDevice(Dev_id, [&](const Device& d) {
    for (const AidRow& r : *entries) {
      const int32_t code = ::SetClockAIDData(d.handle, r.index, r.length, r.aid_length, r.format_index,
                                             reinterpret_cast<const uint16_t*>(r.value.c_str()),
                                             reinterpret_cast<const uint16_t*>(r.tail.c_str()));
      if (code != 0) return Code(code);
    }
    return Code(0);
  });
}
QV_ROW(IMealControl, ReadDinnerParam, (int32_t Dev_id, QString& out_meals)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    QvDinnerEntry table[QV_DINNER_ENTRIES] = {};
    const int32_t code = ::ReadDinnerParam(d.handle, table);
    if (code == 0) out_meals = DinnerText(table);
    return Code(code);
  });
}
QV_ROW(IMealControl, SetDinnerParam, (int32_t Dev_id, const QString& meals)) {
  QvDinnerEntry table[QV_DINNER_ENTRIES] = {};
  if (!DinnerEntries(meals, table)) return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) { return Code(::SetDinnerParam(d.handle, table)); });
}

// ---- record and name-list formats (one character per code) ------------------------------------
QV_ROW(IMealControl, ReadRecordSaveFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    char codes[QV_SETTING_TEXT_SIZE] = {};
    const int32_t code = ::ReadRecordSaveFormat(d.handle, &out_length, codes);
    if (code == 0) out_format = FormatText(codes);
    return Code(code);
  });
}
QV_ROW(IMealControl, SetRecordSaveFormat, (int32_t Dev_id, const QString& format, int32_t length)) {
  const auto codes = FormatCodes(format);
  if (!codes) return BadArgument();
  return OnDevice(Dev_id,
                  [&](const Device& d) { return Code(::SetRecordSaveFormat(d.handle, codes->c_str(), length)); });
}
QV_ROW(IMealControl, ReadRecordReturnFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    char codes[QV_SETTING_TEXT_SIZE] = {};
    const int32_t code = ::ReadRecordReturnFormat(d.handle, &out_length, codes);
    if (code == 0) out_format = FormatText(codes);
    return Code(code);
  });
}
QV_ROW(IMealControl, SetRecordReturnFormat, (int32_t Dev_id, int32_t length, const QString& format)) {
  const auto codes = FormatCodes(format);
  if (!codes) return BadArgument();
  return OnDevice(Dev_id,
                  [&](const Device& d) { return Code(::SetRecordReturnFormat(d.handle, length, codes->c_str())); });
}
// The extended read hands the codes out as "%.2x " text, terminating zero included.
QV_ROW(IMealControl, ReadNameListFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    GbkBuffer<QV_SETTING_TEXT_SIZE> hex;
    const int32_t code = ::ReadNameListFormatEx(d.handle, &out_length, hex);
    if (code != 0) return Code(code);
    auto bytes = ParseHexText(hex.Text());
    if (!bytes) return Code(kBooleanFailure);
    bytes->push_back(0);
    out_format = FormatText(reinterpret_cast<const char*>(bytes->data()));
    return Code(0);
  });
}
QV_ROW(IMealControl, SetNameListFormat, (int32_t Dev_id, const QString& format, int32_t length)) {
  const auto codes = FormatCodes(format);
  if (!codes) return BadArgument();
  return OnDevice(Dev_id,
                  [&](const Device& d) { return Code(::SetListCardSaveForamt(d.handle, codes->c_str(), length)); });
}

// ---- modes, card-result texts, card formats and the CPU card ------------------------------------
// The amount mode and the trade kind are the terminal's work-model pair: the amount mode in the
// low part, the trade kind in the high part.
QV_ROW(IMealControl, ReadConsumeMode, (int32_t Dev_id, int32_t& out_amount_mode, int32_t& out_trade_kind)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::GetWorkModelSta(d.handle, &out_amount_mode, &out_trade_kind));
  });
}
QV_ROW(IMealControl, SetConsumeMode, (int32_t Dev_id, int32_t amount_mode, int32_t trade_kind)) {
  if (!AllBytes({amount_mode, trade_kind})) return BadArgument();
  return OnCurrentProtocol(Dev_id,
                           [&](const Device& d) { return Code(::SetWorkModelSta(d.handle, amount_mode, trade_kind)); });
}

// The run mode is the terminal's eight-byte work-mode block: the fourth byte holds the alarm bits,
// the eighth the list-check bits. The read hands out all eight; a write sets those two bytes and
// keeps the other six as the terminal holds them (they are the work modes of the run-mode page,
// which the consumption page neither shows nor keeps and sends as 0).
QV_ROW(IMealControl, ReadConsumeRunMode,
       (int32_t Dev_id, int32_t& out_mode1, int32_t& out_mode2, int32_t& out_mode3, int32_t& out_mode4,
        int32_t& out_mode5, int32_t& out_mode6, int32_t& out_mode7, int32_t& out_mode8)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    int32_t b[8] = {};
    const int32_t rc = ::ReadAllDeviceWorkMode(d.handle, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]);
    if (rc == 0) {
      int32_t* outs[8] = {&out_mode1, &out_mode2, &out_mode3, &out_mode4,
                          &out_mode5, &out_mode6, &out_mode7, &out_mode8};
      for (int i = 0; i < 8; ++i) *outs[i] = b[i];
    }
    return Code(rc);
  });
}
QV_ROW(IMealControl, SetConsumeRunMode,
       (int32_t Dev_id, int32_t, int32_t, int32_t, int32_t alarm_bits, int32_t, int32_t, int32_t,
        int32_t list_check_bits)) {
  if (!AllBytes({alarm_bits, list_check_bits})) return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    int32_t b[8] = {};
    if (const int32_t rc = ::ReadAllDeviceWorkMode(d.handle, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]))
      return Code(rc);
    b[3] = alarm_bits;
    b[7] = list_check_bits;
    return Code(::SetAllDeviceWorkMode(d.handle, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]));
  });
}

// The card-result texts are the terminal's clock-in result text: one line a result, CR between
// them. The device API keeps the kind byte (the number of lines) itself; the value read is that
// byte. A text the device API could not hand back whole on a read is refused.
constexpr size_t kCardResultTextBytes = QV_SETTING_TEXT_SIZE - 2;

QV_ROW(IMealControl, ReadCardResultString, (int32_t Dev_id, int32_t& out_value, QString& out_text)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    GbkBuffer<kTextOut> text;
    int32_t kind = 0;
    const int32_t rc = ::ReadClockInResult(d.handle, &kind, text);
    if (rc == 0) {
      out_value = kind;
      out_text = text.Text();
    }
    return Code(rc);
  });
}
// The device API trims blanks and line ends off both ends of the text before sending it: a first
// result left empty while later ones hold texts would move every text up one result on the
// terminal, so such a text is refused.
bool FirstResultEmptyBeforeOthers(const QString& text) {
  const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  if (lines.isEmpty() || !lines.front().trimmed().isEmpty()) return false;
  return std::any_of(lines.begin() + 1, lines.end(), [](const QString& line) { return !line.trimmed().isEmpty(); });
}

QV_ROW(IMealControl, SetCardResultString, (int32_t Dev_id, int32_t value, const QString& text)) {
  const std::string gbk = ToGbk(text);
  if (gbk.size() > kCardResultTextBytes || FirstResultEmptyBeforeOthers(text)) return BadArgument();
  return OnCurrentProtocol(Dev_id,
                           [&](const Device& d) { return Code(::SetCardResult(d.handle, value, gbk.c_str())); });
}

// A card format kind's parameters are the terminal's card control parameters of that kind: the
// result (0 the kind is supported), the reader bitmap and the search priority (16 bits each), the
// card state, the consumption and the top-up key index and one more byte. A write names the kind
// first; the terminal answers its status.
QV_ROW(IMealControl, ReadCardFormatParam,
       (int32_t Dev_id, int32_t kind, int32_t& out_result, int32_t& out_bitmap, int32_t& out_priority,
        int32_t& out_state, int32_t& out_consume_key, int32_t& out_top_up_key, int32_t& out_reserved)) {
  if (!AllBytes({kind})) return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    int32_t v[7] = {};
    const int32_t rc = ::ReadCardContrParam(d.handle, kind, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
    if (rc == 0) {
      out_result = v[0];
      out_bitmap = v[1];
      out_priority = v[2];
      out_state = v[3];
      out_consume_key = v[4];
      out_top_up_key = v[5];
      out_reserved = v[6];
    }
    return Code(rc);
  });
}
QV_ROW(IMealControl, SetCardFormatParam,
       (int32_t Dev_id, int32_t kind, int32_t bitmap, int32_t priority, int32_t state, int32_t consume_key,
        int32_t top_up_key, int32_t reserved)) {
  if (!AllBytes({kind, state, consume_key, top_up_key, reserved}) || !AllIn({bitmap, priority}, 0, 0xFFFF))
    return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::SetCardContrParam(d.handle, kind, bitmap, priority, state, consume_key, top_up_key, reserved));
  });
}

// The CPU card's application id is in the terminal's CPU transaction file information: the file
// byte, a 16-bit value, the id as hex digits (upper case, as the page compares them) and its byte
// count.
QV_ROW(IMealControl, ReadCPUCardAID,
       (int32_t Dev_id, int32_t& out_value1, int32_t& out_value2, QString& out_aid, int32_t& out_value3)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    GbkBuffer<kTextOut> hex;
    int32_t file = 0, value = 0, count = 0;
    const int32_t rc = ::ReadCPUTransactionFileInfo(d.handle, &file, &value, hex, &count);
    if (rc == 0) {
      out_value1 = file;
      out_value2 = value;
      out_aid = hex.Text().toUpper();
      out_value3 = count;
    }
    return Code(rc);
  });
}
QV_ROW(IMealControl, ReadCPUAuthorMode, (int32_t Dev_id, int32_t& out_mode)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) { return Code(::ReadAuthorMode(d.handle, &out_mode)); });
}
QV_ROW(IMealControl, SetCPUAuthorMode, (int32_t Dev_id, int32_t mode)) {
  if (!AllBytes({mode})) return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) { return Code(::SetAuthorMode(d.handle, mode)); });
}

// The CPU card key seeds the host hands SetCPUCardKeySeed are settings of this server, not of a
// device (no device gives them back): [Keys] CpuCardKeySeed (the diversification factor, the
// fourth text) and CpuCardKeySeedSecond (the fifth). Without a factor the fourth text is empty:
// nothing to set. The value and the first three texts carry nothing (0 and empty). Never logged.
QV_ROW(IMealControl, ReadCPUCardSetting,
       (int32_t& out_value, QString& out_text1, QString& out_text2, QString& out_text3, QString& out_text4,
        QString& out_text5)) {
  out_value = 0;
  out_text1.clear();
  out_text2.clear();
  out_text3.clear();
  out_text4 = QString::fromStdString(platform::SettingText("Keys", "CpuCardKeySeed", ""));
  out_text5 = QString::fromStdString(platform::SettingText("Keys", "CpuCardKeySeedSecond", ""));
  return Code(0);
}

}  // namespace qv::devserver
