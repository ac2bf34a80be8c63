// The second-generation consumption, CPU-card and key settings: current-protocol operations
// reached directly (an old-protocol device answers 11), and the consumption settings only
// old-protocol terminals keep (a current-protocol device answers 0).
#include <cstdlib>
#include <cstring>

#include "protocol/access_records.h"
#include "protocol/setting_records.h"
#include "setting_export_rows.h"

namespace qv::deviceapi::settings {
namespace {

static_assert(sizeof(QvAIDDataRec) == sizeof(AIDDataRec) && offsetof(QvAIDDataRec, text1) == offsetof(AIDDataRec, text1) &&
                  offsetof(QvAIDDataRec, text2) == offsetof(AIDDataRec, text2) && QV_AID_RECORDS == kAIDRecords,
              "the host's AID record is the driver's");
static_assert(QV_PRICE_MENU_ENTRIES * sizeof(int32_t) == 40 && sizeof(PriceSpanTable) == QV_PRICE_SPAN_BLOCK_SIZE &&
                  sizeof(EnterpriseClockId) * kEnterpriseClockIds == QV_ENTERPRISE_CLOCK_ID_BLOCK_SIZE &&
                  sizeof(ConsumeTimeSpan) * kConsumeTimeSpans == QV_CONSUME_TIME_SPAN_VALUES * sizeof(int32_t) &&
                  sizeof(TimePeriodEntry) * kTimePeriodEntries == QV_TIME_PERIOD_BLOCK_SIZE,
              "host blocks have the driver tables' sizes");

constexpr int32_t kCardControlValues = 7;
// The card bytes a manager-card read hands the host; the driver's reply buffer is larger.
constexpr size_t kManagerCardBytes = 4;

using PriceMenu = HostBlock<int32_t, QV_PRICE_MENU_ENTRIES>;
using PriceSpans = HostBlock<PriceSpanTable, 1>;
using EnterpriseIds = HostBlock<EnterpriseClockId, kEnterpriseClockIds>;
using TimePeriods = HostBlock<TimePeriodEntry, kTimePeriodEntries>;

int32_t ReadCardControl(DriverController& c, int32_t selector, int32_t* const (&outs)[kCardControlValues]) {
  int32_t values[kCardControlValues] = {};
  const int32_t result = c.protocol().ReadCardContrParam(selector, values);
  for (int32_t i = 0; i < kCardControlValues; ++i)
    if (outs[i] != nullptr) *outs[i] = values[i];
  return result;
}

int32_t ReadManagerCard(DriverController& c, int32_t group, int32_t* kind, uint8_t* card) {
  uint8_t reply[kTextBufferSize] = {};
  const int32_t result = c.protocol().ReadManagerCardEx(group, kind, reply);
  if (card != nullptr) std::memcpy(card, reply, kManagerCardBytes);
  return result;
}

int32_t SetSpans(DriverController& c, const PriceSpans& spans, int32_t count) {
  if (spans.get() == nullptr) return kBadParameter;
  return c.protocol().SetSpanTimeofPrice(*spans.get(), count);
}

// The holiday table as a text of its own: allocated with malloc, freed by the host with free.
bool ReadHolidays(IOldQVProtocol& old, int32_t handle, char** text) {
  if (text == nullptr) return false;
  *text = nullptr;
  const char* reply = nullptr;
  if (!old.Readholidaytabale(handle, &reply) || reply == nullptr) return false;
  const size_t n = std::strlen(reply);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, reply, n + 1);
  *text = copy;
  return true;
}

// Allow-charge deletions: 1 when a current-protocol device took it, else 0.
int32_t CurrentDeletion(int32_t result) { return AsBool(result == kOk); }

}  // namespace
}  // namespace qv::deviceapi::settings

namespace dapi = ::qv::deviceapi;
namespace set = ::qv::deviceapi::settings;
using set::kUnknownMinusOne;
using set::kUnknownTwelve;

// ---- consumption, CPU card and key settings ----------------------------------------------------
QV_SETTING_EXPORT(ReadConsumeCardNoMode, (int32_t handle, int32_t* mode), kUnknownMinusOne,
                  c.protocol().ReadConsumeCardNoMode(mode))
QV_SETTING_EXPORT(SetConsumeCardNoMode, (int32_t handle, int32_t mode), kUnknownMinusOne,
                  c.protocol().SetConsumeCardNoMode(mode))
QV_SETTING_EXPORT(ReadCPUTransactionFileInfo,
                  (int32_t handle, int32_t* file, int32_t* value, char* hexText, int32_t* length), kUnknownMinusOne,
                  c.protocol().ReadCPUTransactionFileInfo(file, value, hexText, length))
QV_SETTING_EXPORT(SetCPUTransactionFileInfo,
                  (int32_t handle, int32_t file, int32_t value, const char* hexText, int32_t unused),
                  kUnknownMinusOne, c.protocol().SetCPUTransactionFileInfo(file, value, hexText, unused))
QV_SETTING_EXPORT(ReadAuthorMode, (int32_t handle, int32_t* mode), kUnknownMinusOne, c.protocol().ReadAuthorMode(mode))
QV_SETTING_EXPORT(SetAuthorMode, (int32_t handle, int32_t mode), kUnknownMinusOne, c.protocol().SetAuthorMode(mode))
QV_SETTING_EXPORT(SetCPUCardKeySeed, (int32_t handle, const char* firstSeed, const char* secondSeed), kUnknownMinusOne,
                  c.protocol().SetCPUCardKeySeed(firstSeed, secondSeed))
// The same operation under the name some hosts call.
QV_SETTING_EXPORT(setCPUscaParam, (int32_t handle, const char* firstHex, const char* secondHex), kUnknownMinusOne,
                  c.protocol().SetCPUCardKeySeed(firstHex, secondHex))
QV_SETTING_EXPORT(ReadConsumeFixPrice, (int32_t handle, int32_t* price), kUnknownMinusOne,
                  c.protocol().ReadConsumeFixPrice(price))
QV_SETTING_EXPORT(SetConsumeFixPrice, (int32_t handle, int32_t price), kUnknownMinusOne,
                  c.protocol().SetConsumeFixPrice(price))
QV_SETTING_EXPORT(ReadPriceOfmenu, (int32_t handle, int32_t* prices), kUnknownMinusOne,
                  (set::ReadInto<int32_t, QV_PRICE_MENU_ENTRIES>(
                      prices, [&](int32_t* table) { return c.protocol().ReadPriceOfmenu(table); })))
QUORVANEX_API(int32_t) SetPriceOfmenu(int32_t handle, const int32_t* prices) {
  const set::PriceMenu copy(prices);
  return dapi::Routed<int32_t>(
      handle, kUnknownMinusOne, [&](dapi::DriverController& c) { return c.protocol().SetPriceOfmenu(copy.get()); },
      [](qv::IOldQVProtocol&) { return qv::kNotSupported; });
}
QV_SETTING_EXPORT(ReadSpanTimeofPrice, (int32_t handle, uint8_t* block, int32_t* count), kUnknownMinusOne,
                  (set::ReadInto<qv::PriceSpanEntry, qv::kPriceSpanEntries>(
                      block, [&](qv::PriceSpanEntry* table) { return c.protocol().ReadSpanTimeofPrice(table, count); })))
QUORVANEX_API(int32_t) SetSpanTimeofPrice(int32_t handle, const uint8_t* block, int32_t count) {
  const set::PriceSpans copy(block);
  return dapi::Routed<int32_t>(
      handle, kUnknownMinusOne, [&](dapi::DriverController& c) { return set::SetSpans(c, copy, count); },
      [](qv::IOldQVProtocol&) { return qv::kNotSupported; });
}
QV_SETTING_EXPORT(ReadEnterpriseClockId, (int32_t handle, uint8_t* block), kUnknownMinusOne,
                  (set::ReadInto<qv::EnterpriseClockId, qv::kEnterpriseClockIds>(
                      block, [&](qv::EnterpriseClockId* ids) { return c.protocol().ReadEnterpriseClockId(ids); })))
QUORVANEX_API(int32_t) SetEnterpriseClockId(int32_t handle, const uint8_t* block) {
  const set::EnterpriseIds copy(block);
  return dapi::Routed<int32_t>(
      handle, kUnknownMinusOne,
      [&](dapi::DriverController& c) { return c.protocol().SetEnterpriseClockId(copy.get()); },
      [](qv::IOldQVProtocol&) { return qv::kNotSupported; });
}
QV_SETTING_EXPORT(ReadClockAIDData, (int32_t handle, QvAIDDataRec* records), kUnknownMinusOne,
                  (set::ReadInto<qv::AIDDataRec, qv::kAIDRecords>(
                      records, [&](qv::AIDDataRec* table) { return c.protocol().ReadClockAIDData(table); })))
QV_SETTING_EXPORT(SetClockAIDData,
                  (int32_t handle, int32_t index, int32_t length, int32_t byte1, int32_t byte2, const uint16_t* text1,
                   const uint16_t* text2),
                  kUnknownMinusOne,
                  c.protocol().SetClockAIDData(index, length, byte1, byte2, reinterpret_cast<const char16_t*>(text1),
                                               reinterpret_cast<const char16_t*>(text2)))
QV_SETTING_EXPORT(ReadClockKeyAuth, (int32_t handle, int32_t* value), kUnknownMinusOne,
                  c.protocol().ReadClockKeyAuth(value))
QV_SETTING_EXPORT(SetClockKeyAuth, (int32_t handle, int32_t value), kUnknownMinusOne,
                  c.protocol().SetClockKeyAuth(value))
QV_SETTING_EXPORT(ReadConsumeTimeSpan, (int32_t handle, int32_t* values), kUnknownMinusOne,
                  (set::ReadInto<qv::ConsumeTimeSpan, qv::kConsumeTimeSpans>(
                      values, [&](qv::ConsumeTimeSpan* spans) { return c.protocol().ReadConsumeTimeSpan(spans); })))
QV_SETTING_EXPORT(SetConsumeTimeSpan, (int32_t handle, int32_t a, int32_t b, int32_t c_, int32_t d, int32_t e),
                  kUnknownMinusOne, c.protocol().SetConsumeTimeSpan(a, b, c_, d, e))
QV_SETTING_EXPORT(ReadDayConsumeTimes, (int32_t handle, int32_t* times), kUnknownMinusOne,
                  c.protocol().ReadDayConsumeTimes(times))
QV_SETTING_EXPORT(SetDayConsumeTimes, (int32_t handle, int32_t times), kUnknownMinusOne,
                  c.protocol().SetDayConsumeTimes(times))
QV_SETTING_EXPORT(ReadperConsumelimit, (int32_t handle, int32_t* limit), kUnknownMinusOne,
                  c.protocol().ReadperConsumelimit(limit))
QV_SETTING_EXPORT(SetperConsumelimit, (int32_t handle, int32_t limit), kUnknownMinusOne,
                  c.protocol().SetperConsumelimit(limit))
QV_SETTING_EXPORT(ReadDayConsumelimit, (int32_t handle, int32_t* limit), kUnknownMinusOne,
                  c.protocol().ReadDayConsumelimit(limit))
QV_SETTING_EXPORT(SetDayConsumelimit, (int32_t handle, int32_t limit), kUnknownMinusOne,
                  c.protocol().SetDayConsumelimit(limit))
QV_SETTING_EXPORT(GetWorkModelSta, (int32_t handle, int32_t* a, int32_t* b), kUnknownMinusOne,
                  c.protocol().GetWorkModelSta(a, b))
QV_SETTING_EXPORT(SetWorkModelSta, (int32_t handle, int32_t a, int32_t b), kUnknownMinusOne,
                  c.protocol().SetWorkModelSta(a, b))
QV_SETTING_EXPORT(GetCurrentWorkModelSta, (int32_t handle, int32_t* a, int32_t* b), kUnknownMinusOne,
                  c.protocol().GetCurrentWorkModelSta(a, b))
QV_SETTING_EXPORT(GetConsumetimeParam, (int32_t handle, int32_t* a, int32_t* b), kUnknownMinusOne,
                  c.protocol().GetConsumetimeParam(a, b))
QV_SETTING_EXPORT(SetConsumetimeParam, (int32_t handle, int32_t a, int32_t b), kUnknownMinusOne,
                  c.protocol().SetConsumetimeParam(a, b))
QV_SETTING_EXPORT(ReadCardContrParam,
                  (int32_t handle, int32_t selector, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5,
                   int32_t* v6, int32_t* v7),
                  kUnknownMinusOne, set::ReadCardControl(c, selector, {v1, v2, v3, v4, v5, v6, v7}))
QUORVANEX_API(int32_t) SetCardContrParam(int32_t handle, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5,
                                         int32_t v6, int32_t v7) {
  const int32_t values[] = {v1, v2, v3, v4, v5, v6, v7};
  return dapi::Routed<int32_t>(
      handle, kUnknownMinusOne, [&](dapi::DriverController& c) { return c.protocol().SetCardContrParam(values); },
      [](qv::IOldQVProtocol&) { return qv::kNotSupported; });
}
QV_SETTING_EXPORT(ReadRealTimeCardType, (int32_t handle, int32_t* type), kUnknownMinusOne,
                  c.protocol().ReadRealTimeCardType(type))
QV_SETTING_EXPORT(SetRealTimeCardType, (int32_t handle, int32_t type), kUnknownMinusOne,
                  c.protocol().SetRealTimeCardType(type))
QV_SETTING_EXPORT(ReadSoundSet, (int32_t handle, int32_t* a, int32_t* b, int32_t* c_), kUnknownMinusOne,
                  c.protocol().ReadSoundSet(a, b, c_))
QV_SETTING_EXPORT(SetSoundSet, (int32_t handle, int32_t a, int32_t b, int32_t c_), kUnknownMinusOne,
                  c.protocol().SetSoundSet(a, b, c_))
QV_SETTING_EXPORT(setStaticAuthor, (int32_t handle, int32_t selector, int32_t count, const char* keyHex),
                  kUnknownMinusOne, c.protocol().setStaticAuthor(selector, count, keyHex))
QV_SETTING_EXPORT(SetManagerCardEx,
                  (int32_t handle, int32_t group, int32_t kind, const char* cardHex, const char* passwordHex),
                  kUnknownMinusOne, c.protocol().SetManagerCardEx(group, kind, cardHex, passwordHex))
QV_SETTING_EXPORT(ReadManagerCardEx, (int32_t handle, int32_t group, int32_t* kind, uint8_t* card), kUnknownMinusOne,
                  set::ReadManagerCard(c, group, kind, card))
QUORVANEX_API(int32_t) SetTimePeriods(int32_t handle, int32_t count, const uint8_t* block) {
  const set::TimePeriods copy(block);
  return dapi::Routed<int32_t>(
      handle, kUnknownMinusOne, [&](dapi::DriverController& c) { return c.protocol().SetTimePeriods(count, copy.get()); },
      [](qv::IOldQVProtocol&) { return qv::kNotSupported; });
}
QV_SETTING_EXPORT(ReadTimePeriods, (int32_t handle, int32_t* count, uint8_t* block), kUnknownMinusOne,
                  (set::ReadInto<qv::TimePeriodEntry, qv::kTimePeriodEntries>(
                      block, [&](qv::TimePeriodEntry* table) { return c.protocol().ReadTimePeriods(count, table); })))
QV_SETTING_EXPORT(ConsumeMachineDeductMoney, (int32_t handle, int32_t amount, int32_t* value), kUnknownTwelve,
                  c.ConsumeMachineDeductMoney(amount, value))

// ---- consumption settings of old-protocol terminals -------------------------------------------
QV_OLD_SETTING_EXPORT(SetGroupAID, (int32_t handle, const char* text), (handle, text))
QV_OLD_SETTING_EXPORT(SetProvinceAID, (int32_t handle, const char* text), (handle, text))
QV_OLD_SETTING_EXPORT(SetEnterpriseAID, (int32_t handle, const char* text), (handle, text))
// Only the low byte of the flag goes on.
QV_OLD_SETTING_EXPORT(SetConsumeKey, (int32_t handle, const char* key, int32_t flag),
                      (handle, key, dapi::LowByteSet(flag)))
QV_OLD_SETTING_EXPORT(SetChargeKey, (int32_t handle, const char* key, int32_t flag),
                      (handle, key, dapi::LowByteSet(flag)))
QV_OLD_SETTING_EXPORT(SetTACKey, (int32_t handle, const char* key, int32_t flag), (handle, key, dapi::LowByteSet(flag)))
QV_OLD_SETTING_EXPORT(SetAreaCode, (int32_t handle, const char* text), (handle, text))
QV_OLD_SETTING_EXPORT(RestoreFactorySetting, (int32_t handle), (handle))
QV_OLD_SETTING_EXPORT(GetAllowanceLimitMoney, (int32_t handle, int32_t* value), (handle, value))
QV_OLD_SETTING_EXPORT(SetAllowanceLimitMoney, (int32_t handle, int32_t value), (handle, value))
QV_OLD_SETTING_EXPORT(GetAllowanceLimitTimes, (int32_t handle, int32_t* value), (handle, value))
QV_OLD_SETTING_EXPORT(SetAllowanceLimitTimes, (int32_t handle, int32_t value), (handle, value))
QV_OLD_SETTING_EXPORT(SetClockTimePeriodsK09, (int32_t handle, const char* start, const char* end),
                      (handle, start, end))
QV_OLD_SETTING_EXPORT(ClearClockTimePeriodsK09, (int32_t handle), (handle))
QV_OLD_SETTING_EXPORT(ReadClockTimePeriodsK09, (int32_t handle, char* starts, char* ends), (handle, starts, ends))
QV_OLD_SETTING_EXPORT(SetAllowChargeUpperLimitK09, (int32_t handle, int32_t index, int32_t value16, int32_t value24),
                      (handle, index, value16, value24))
QV_OLD_SETTING_EXPORT(ReadAllowChargeUpperLimitK09, (int32_t handle, int32_t index, int32_t* value16, int32_t* value24),
                      (handle, index, value16, value24))
QV_OLD_SETTING_EXPORT(SetAllowChargeMoneyK09, (int32_t handle, int32_t value1, int32_t value2, int32_t value3),
                      (handle, value1, value2, value3))
QV_OLD_SETTING_EXPORT(ReadAllowChargeMoneyK09, (int32_t handle, int32_t* value1, int32_t* value2, int32_t* value3),
                      (handle, value1, value2, value3))
QV_OLD_SETTING_EXPORT(SetAllowChargePeriodsK09, (int32_t handle, const char* text1, const char* text2, const char* text3),
                      (handle, text1, text2, text3))
QV_OLD_SETTING_EXPORT(ReadAllowChargePeriodsK09, (int32_t handle, char* text1, char* text2, char* text3),
                      (handle, text1, text2, text3))
QV_OLD_SETTING_EXPORT(SetHolidaytable, (int32_t handle, const char* text), (handle, text))
QV_ROUTED_EXPORT(int32_t, Readholidaytabale, (int32_t handle, char** text), 0, 0,
                 dapi::AsBool(set::ReadHolidays(old, handle, text)))
QV_OLD_SETTING_EXPORT(ClearAllowChargePeriodsK09, (int32_t handle), (handle))
QV_OLD_SETTING_EXPORT(SetClockTimePeriodsK09Ex, (int32_t handle, const char* lines), (handle, lines))
QV_OLD_SETTING_EXPORT(ReadClockTimePeriodsK09Ex, (int32_t handle, char* text), (handle, text))

// Allow-charge deletions: an unknown handle 0; a current-protocol device 1 when the deletion
// answered 0 (else 0); an old-protocol device the driver's flag.
QV_ROUTED_EXPORT(int32_t, DeleteAllowCharge, (int32_t handle, const char* cardNo), 0,
                 set::CurrentDeletion(c.DeleteAllowCharge(cardNo)), dapi::AsBool(old.DeleteAllowedCard(handle, cardNo)))
QV_ROUTED_EXPORT(int32_t, DeleteAllAllowCharge, (int32_t handle), 0, set::CurrentDeletion(c.DeleteAllAllowCharge()),
                 dapi::AsBool(old.DeleteAllAllowedCard(handle)))
