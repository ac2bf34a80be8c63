// The second-generation consumption, CPU-card and key settings: current-protocol operations
// reached directly (an old-protocol device answers 11), and the consumption settings only
// old-protocol terminals keep (a current-protocol device answers 0).
#include <array>
#include <cstdlib>
#include <cstring>

#include "protocol/access_records.h"
#include "protocol/setting_records.h"
#include "setting_export_rows.h"

namespace qv::deviceapi::settings {
namespace {

// The ReadClockAIDData row passes the host's QvAIDDataRec array to ReadInto as qv::AIDDataRec
// records, so the two declarations must describe the same bytes. Equal size keeps record 1, 2 and
// onward at the same distance, the two offsets keep text1 and text2 in place, and equal counts
// keep the driver's table within the host's array. A field added to one struct has to be added to
// the other at the same position, or the build stops here.
static_assert(sizeof(QvAIDDataRec) == sizeof(AIDDataRec) && offsetof(QvAIDDataRec, text1) == offsetof(AIDDataRec, text1) &&
                  offsetof(QvAIDDataRec, text2) == offsetof(AIDDataRec, text2) && QV_AID_RECORDS == kAIDRecords,
              "the host's AID record is the driver's");
// The host passes these tables as plain byte or int32_t blocks sized by the QV_ constants, and the
// HostBlock and ReadInto rows below treat them as arrays of driver structs. Nothing in those calls
// carries a block size, so agreement is checked here at compile time. The price menu comes to 10
// entries of 4 bytes, 40 in all. The checks compare sizes, so swapping two equally sized fields
// inside a struct would pass and still change what the host sees.
static_assert(QV_PRICE_MENU_ENTRIES * sizeof(int32_t) == 40 && sizeof(PriceSpanTable) == QV_PRICE_SPAN_BLOCK_SIZE &&
                  sizeof(EnterpriseClockId) * kEnterpriseClockIds == QV_ENTERPRISE_CLOCK_ID_BLOCK_SIZE &&
                  sizeof(ConsumeTimeSpan) * kConsumeTimeSpans == QV_CONSUME_TIME_SPAN_VALUES * sizeof(int32_t) &&
                  sizeof(TimePeriodEntry) * kTimePeriodEntries == QV_TIME_PERIOD_BLOCK_SIZE,
              "host blocks have the driver tables' sizes");

// Length of the value array in ReadCardControl and of its list of output pointers. The
// ReadCardContrParam row passes exactly seven pointers, v1 to v7, and the SetCardContrParam row
// builds its own seven-element array with a literal 7, so a change here has to be carried into
// both rows.
constexpr int32_t kCardControlValues = 7;
// The card bytes a manager-card read hands the host; the driver's reply buffer is larger.
constexpr size_t kManagerCardBytes = 4;

using PriceMenu = HostBlock<int32_t, QV_PRICE_MENU_ENTRIES>;
using PriceSpans = HostBlock<PriceSpanTable, 1>;
using EnterpriseIds = HostBlock<EnterpriseClockId, kEnterpriseClockIds>;
using TimePeriods = HostBlock<TimePeriodEntry, kTimePeriodEntries>;

// Bridges two shapes: the driver fills one contiguous array, while the host hands in seven
// separate pointers. The parameter is a reference to an array of exactly seven, so the row's
// braced list {v1, ..., v7} binds to it as a temporary that lives until the call returns, and a
// longer list does not compile. The order of the list decides the mapping: values[0] goes to v1
// and values[6] to v7. The selector passes through without a range check.
int32_t ReadCardControl(DriverController& c, int32_t selector, int32_t* const (&outs)[kCardControlValues]) {
  // Zeroed because the copy loop below runs even after a failed read. Any element the driver
  // leaves unwritten then reaches the host as 0 instead of leftover stack content.
  int32_t values[kCardControlValues] = {};
  // The driver is given the complete local array whichever host pointers are null, so it needs no
  // knowledge of which values the host wants. The result is held back until the values have been
  // handed out.
  const int32_t result = c.protocol().ReadCardContrParam(selector, values);
  // A null pointer means the host does not want that value and is skipped without shifting the
  // others: with v3 null, values[2] is dropped and values[3] still goes to v4. The loop does not
  // look at result, so after a failed read the host's variables are overwritten too, with 0
  // wherever the driver wrote nothing.
  for (int32_t i = 0; i < kCardControlValues; ++i)
    if (outs[i] != nullptr) *outs[i] = values[i];
  // The driver's code is passed on unchanged. It is the host's means of telling a real 0 in v1 to
  // v7 from one left by a read that failed, so the outputs should not be used before the code is
  // checked.
  return result;
}

// Reads one manager card for the given group. The two outputs take different routes: kind is
// written by the driver directly, while the card bytes pass through a local buffer and are cut to
// kManagerCardBytes. Because of that cut the host needs room for just four bytes at card, however
// much the driver's reply holds.
int32_t ReadManagerCard(DriverController& c, int32_t group, int32_t* kind, uint8_t* card) {
  // Has the full text-buffer size because the driver's reply can be longer than the four bytes
  // passed on; giving the driver the host's own pointer could overrun a four-byte array. The zero
  // fill gives the copy below defined bytes if the driver writes nothing.
  uint8_t reply[kTextBufferSize] = {};
  // kind goes to the driver as the host gave it, with no null check here, unlike card, which is
  // checked before the copy below. The group is not range-checked here either.
  const int32_t result = c.protocol().ReadManagerCardEx(group, kind, reply);
  // Copies raw bytes, not text: exactly four are written, zero bytes included, and no terminator
  // is added. For a reply starting 01 02 03 04 05, the host gets 01 02 03 04. The copy does not
  // depend on result, so after a failed read the host's four bytes are replaced by whatever the
  // buffer holds, zeros if the driver left it alone. A null card skips the copy, and kind and the
  // result are still delivered.
  if (card != nullptr) std::memcpy(card, reply, kManagerCardBytes);
  return result;
}

// Stands between the row and the driver because SetSpanTimeofPrice takes the table by reference,
// whereas the neighbouring set rows can hand over the pointer from get() as it is. The HostBlock
// is a temporary made in the row and lives until this call has returned, so the reference stays
// valid for the driver call but must not be kept beyond it.
int32_t SetSpans(DriverController& c, const PriceSpans& spans, int32_t count) {
  // Has to come before the dereference below, since forming a reference from a null pointer is
  // undefined behaviour. The host gets kBadParameter and the driver is not called.
  if (spans.get() == nullptr) return kBadParameter;
  // The driver receives the entire table whatever count says, so the host's block must be
  // QV_PRICE_SPAN_BLOCK_SIZE bytes long even when it uses few entries. The count itself goes on
  // without a range check here.
  return c.protocol().SetSpanTimeofPrice(*spans.get(), count);
}

// The holiday table as a text of its own: allocated with malloc, freed by the host with free.
bool ReadHolidays(IOldQVProtocol& old, int32_t handle, char** text) {
  // With nowhere to store the pointer there is no point in asking the device, so this leaves
  // before the driver is called. The row turns the false into 0. Once past this check, *text is
  // set to null first, so each later failure leaves the host with a null pointer, which free
  // accepts.
  if (text == nullptr) return false;
  *text = nullptr;
  // Receives a pointer to text that this function does not own: it is read and copied but never
  // freed here. Starting at null lets the next check catch a driver that reports success without
  // supplying a text.
  const char* reply = nullptr;
  // The order inside the condition matters: the call on the left fills reply, and the test on the
  // right then looks at it. Either failure gives the host the same answer, 0 with *text null.
  if (!old.Readholidaytabale(handle, &reply) || reply == nullptr) return false;
  // Relies on the driver's text being zero-terminated. An empty text is still a success: n is 0,
  // one byte is allocated for the terminator, and the host gets a non-null pointer to an empty
  // string, which sets it apart from a failed read.
  const size_t n = std::strlen(reply);
  // Must stay malloc, because the host releases the block with free; memory from new[] would not
  // match. The host also has to use the same C runtime heap as this library. The extra byte is for
  // the terminator: a text of 20 characters takes 21 bytes.
  char* copy = static_cast<char*>(std::malloc(n + 1));
  // Running out of memory looks to the host like a failed read: 0, with *text still null.
  if (copy == nullptr) return false;
  // Copying n + 1 bytes brings the terminator along, so none has to be written separately. The
  // pointer is stored in *text after the copy, so the host is never handed a half-filled block.
  std::memcpy(copy, reply, n + 1);
  *text = copy;
  // From here the host owns the block. Each successful call allocates a new one and overwrites
  // *text without freeing what it pointed to, so a host that reuses the same variable has to free
  // the earlier text before calling again.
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
QV_EXPORT_ROW(int32_t, ReadConsumeCardNoMode, (int32_t handle, int32_t* mode), handle, kUnknownMinusOne,
              c.protocol().ReadConsumeCardNoMode(mode), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetConsumeCardNoMode, (int32_t handle, int32_t mode), handle, kUnknownMinusOne,
              c.protocol().SetConsumeCardNoMode(mode), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadCPUTransactionFileInfo,
              (int32_t handle, int32_t* file, int32_t* value, char* hexText, int32_t* length), handle, kUnknownMinusOne,
              c.protocol().ReadCPUTransactionFileInfo(file, value, hexText, length), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCPUTransactionFileInfo,
              (int32_t handle, int32_t file, int32_t value, const char* hexText, int32_t unused), handle,
              kUnknownMinusOne, c.protocol().SetCPUTransactionFileInfo(file, value, hexText, unused), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadAuthorMode, (int32_t handle, int32_t* mode), handle, kUnknownMinusOne,
              c.protocol().ReadAuthorMode(mode), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetAuthorMode, (int32_t handle, int32_t mode), handle, kUnknownMinusOne,
              c.protocol().SetAuthorMode(mode), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCPUCardKeySeed, (int32_t handle, const char* firstSeed, const char* secondSeed), handle,
              kUnknownMinusOne, c.protocol().SetCPUCardKeySeed(firstSeed, secondSeed), qv::kNotSupported)
// The same operation under the name some hosts call.
QV_EXPORT_ROW(int32_t, setCPUscaParam, (int32_t handle, const char* firstHex, const char* secondHex), handle,
              kUnknownMinusOne, c.protocol().SetCPUCardKeySeed(firstHex, secondHex), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadConsumeFixPrice, (int32_t handle, int32_t* price), handle, kUnknownMinusOne,
              c.protocol().ReadConsumeFixPrice(price), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetConsumeFixPrice, (int32_t handle, int32_t price), handle, kUnknownMinusOne,
              c.protocol().SetConsumeFixPrice(price), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadPriceOfmenu, (int32_t handle, int32_t* prices), handle, kUnknownMinusOne,
              (set::ReadInto<int32_t, QV_PRICE_MENU_ENTRIES>(
                  prices, [&](int32_t* table) { return c.protocol().ReadPriceOfmenu(table); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetPriceOfmenu, (int32_t handle, const int32_t* prices), handle, kUnknownMinusOne,
              c.protocol().SetPriceOfmenu(set::PriceMenu(prices).get()), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadSpanTimeofPrice, (int32_t handle, uint8_t* block, int32_t* count), handle, kUnknownMinusOne,
              (set::ReadInto<qv::PriceSpanEntry, qv::kPriceSpanEntries>(
                  block, [&](qv::PriceSpanEntry* table) { return c.protocol().ReadSpanTimeofPrice(table, count); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetSpanTimeofPrice, (int32_t handle, const uint8_t* block, int32_t count), handle,
              kUnknownMinusOne, set::SetSpans(c, set::PriceSpans(block), count), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadEnterpriseClockId, (int32_t handle, uint8_t* block), handle, kUnknownMinusOne,
              (set::ReadInto<qv::EnterpriseClockId, qv::kEnterpriseClockIds>(
                  block, [&](qv::EnterpriseClockId* ids) { return c.protocol().ReadEnterpriseClockId(ids); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetEnterpriseClockId, (int32_t handle, const uint8_t* block), handle, kUnknownMinusOne,
              c.protocol().SetEnterpriseClockId(set::EnterpriseIds(block).get()), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadClockAIDData, (int32_t handle, QvAIDDataRec* records), handle, kUnknownMinusOne,
              (set::ReadInto<qv::AIDDataRec, qv::kAIDRecords>(
                  records, [&](qv::AIDDataRec* table) { return c.protocol().ReadClockAIDData(table); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetClockAIDData,
              (int32_t handle, int32_t index, int32_t length, int32_t byte1, int32_t byte2, const uint16_t* text1,
               const uint16_t* text2),
              handle, kUnknownMinusOne,
              c.protocol().SetClockAIDData(index, length, byte1, byte2, reinterpret_cast<const char16_t*>(text1),
                                           reinterpret_cast<const char16_t*>(text2)),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadClockKeyAuth, (int32_t handle, int32_t* value), handle, kUnknownMinusOne,
              c.protocol().ReadClockKeyAuth(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetClockKeyAuth, (int32_t handle, int32_t value), handle, kUnknownMinusOne,
              c.protocol().SetClockKeyAuth(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadConsumeTimeSpan, (int32_t handle, int32_t* values), handle, kUnknownMinusOne,
              (set::ReadInto<qv::ConsumeTimeSpan, qv::kConsumeTimeSpans>(
                  values, [&](qv::ConsumeTimeSpan* spans) { return c.protocol().ReadConsumeTimeSpan(spans); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetConsumeTimeSpan, (int32_t handle, int32_t a, int32_t b, int32_t c_, int32_t d, int32_t e),
              handle, kUnknownMinusOne, c.protocol().SetConsumeTimeSpan(a, b, c_, d, e), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDayConsumeTimes, (int32_t handle, int32_t* times), handle, kUnknownMinusOne,
              c.protocol().ReadDayConsumeTimes(times), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDayConsumeTimes, (int32_t handle, int32_t times), handle, kUnknownMinusOne,
              c.protocol().SetDayConsumeTimes(times), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadperConsumelimit, (int32_t handle, int32_t* limit), handle, kUnknownMinusOne,
              c.protocol().ReadperConsumelimit(limit), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetperConsumelimit, (int32_t handle, int32_t limit), handle, kUnknownMinusOne,
              c.protocol().SetperConsumelimit(limit), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDayConsumelimit, (int32_t handle, int32_t* limit), handle, kUnknownMinusOne,
              c.protocol().ReadDayConsumelimit(limit), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDayConsumelimit, (int32_t handle, int32_t limit), handle, kUnknownMinusOne,
              c.protocol().SetDayConsumelimit(limit), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, GetWorkModelSta, (int32_t handle, int32_t* a, int32_t* b), handle, kUnknownMinusOne,
              c.protocol().GetWorkModelSta(a, b), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetWorkModelSta, (int32_t handle, int32_t a, int32_t b), handle, kUnknownMinusOne,
              c.protocol().SetWorkModelSta(a, b), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, GetCurrentWorkModelSta, (int32_t handle, int32_t* a, int32_t* b), handle, kUnknownMinusOne,
              c.protocol().GetCurrentWorkModelSta(a, b), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, GetConsumetimeParam, (int32_t handle, int32_t* a, int32_t* b), handle, kUnknownMinusOne,
              c.protocol().GetConsumetimeParam(a, b), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetConsumetimeParam, (int32_t handle, int32_t a, int32_t b), handle, kUnknownMinusOne,
              c.protocol().SetConsumetimeParam(a, b), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadCardContrParam,
              (int32_t handle, int32_t selector, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5,
               int32_t* v6, int32_t* v7),
              handle, kUnknownMinusOne, set::ReadCardControl(c, selector, {v1, v2, v3, v4, v5, v6, v7}),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCardContrParam,
              (int32_t handle, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6, int32_t v7),
              handle, kUnknownMinusOne,
              c.protocol().SetCardContrParam(std::array<int32_t, 7>{v1, v2, v3, v4, v5, v6, v7}.data()),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadRealTimeCardType, (int32_t handle, int32_t* type), handle, kUnknownMinusOne,
              c.protocol().ReadRealTimeCardType(type), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetRealTimeCardType, (int32_t handle, int32_t type), handle, kUnknownMinusOne,
              c.protocol().SetRealTimeCardType(type), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadSoundSet, (int32_t handle, int32_t* a, int32_t* b, int32_t* c_), handle, kUnknownMinusOne,
              c.protocol().ReadSoundSet(a, b, c_), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetSoundSet, (int32_t handle, int32_t a, int32_t b, int32_t c_), handle, kUnknownMinusOne,
              c.protocol().SetSoundSet(a, b, c_), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, setStaticAuthor, (int32_t handle, int32_t selector, int32_t count, const char* keyHex), handle,
              kUnknownMinusOne, c.protocol().setStaticAuthor(selector, count, keyHex), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetManagerCardEx,
              (int32_t handle, int32_t group, int32_t kind, const char* cardHex, const char* passwordHex), handle,
              kUnknownMinusOne, c.protocol().SetManagerCardEx(group, kind, cardHex, passwordHex), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadManagerCardEx, (int32_t handle, int32_t group, int32_t* kind, uint8_t* card), handle,
              kUnknownMinusOne, set::ReadManagerCard(c, group, kind, card), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetTimePeriods, (int32_t handle, int32_t count, const uint8_t* block), handle, kUnknownMinusOne,
              c.protocol().SetTimePeriods(count, set::TimePeriods(block).get()), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadTimePeriods, (int32_t handle, int32_t* count, uint8_t* block), handle, kUnknownMinusOne,
              (set::ReadInto<qv::TimePeriodEntry, qv::kTimePeriodEntries>(
                  block, [&](qv::TimePeriodEntry* table) { return c.protocol().ReadTimePeriods(count, table); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ConsumeMachineDeductMoney, (int32_t handle, int32_t amount, int32_t* value), handle,
              kUnknownTwelve, c.ConsumeMachineDeductMoney(amount, value), qv::kNotSupported)

// ---- consumption settings of old-protocol terminals -------------------------------------------
QV_EXPORT_ROW(int32_t, SetGroupAID, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetGroupAID(handle, text)))
QV_EXPORT_ROW(int32_t, SetProvinceAID, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetProvinceAID(handle, text)))
QV_EXPORT_ROW(int32_t, SetEnterpriseAID, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetEnterpriseAID(handle, text)))
// Only the low byte of the flag goes on.
QV_EXPORT_ROW(int32_t, SetConsumeKey, (int32_t handle, const char* key, int32_t flag), handle, 0, 0,
              dapi::AsBool(old.SetConsumeKey(handle, key, dapi::LowByteSet(flag))))
QV_EXPORT_ROW(int32_t, SetChargeKey, (int32_t handle, const char* key, int32_t flag), handle, 0, 0,
              dapi::AsBool(old.SetChargeKey(handle, key, dapi::LowByteSet(flag))))
QV_EXPORT_ROW(int32_t, SetTACKey, (int32_t handle, const char* key, int32_t flag), handle, 0, 0,
              dapi::AsBool(old.SetTACKey(handle, key, dapi::LowByteSet(flag))))
QV_EXPORT_ROW(int32_t, SetAreaCode, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetAreaCode(handle, text)))
QV_EXPORT_ROW(int32_t, RestoreFactorySetting, (int32_t handle), handle, 0, 0,
              dapi::AsBool(old.RestoreFactorySetting(handle)))
QV_EXPORT_ROW(int32_t, GetAllowanceLimitMoney, (int32_t handle, int32_t* value), handle, 0, 0,
              dapi::AsBool(old.GetAllowanceLimitMoney(handle, value)))
QV_EXPORT_ROW(int32_t, SetAllowanceLimitMoney, (int32_t handle, int32_t value), handle, 0, 0,
              dapi::AsBool(old.SetAllowanceLimitMoney(handle, value)))
QV_EXPORT_ROW(int32_t, GetAllowanceLimitTimes, (int32_t handle, int32_t* value), handle, 0, 0,
              dapi::AsBool(old.GetAllowanceLimitTimes(handle, value)))
QV_EXPORT_ROW(int32_t, SetAllowanceLimitTimes, (int32_t handle, int32_t value), handle, 0, 0,
              dapi::AsBool(old.SetAllowanceLimitTimes(handle, value)))
QV_EXPORT_ROW(int32_t, SetClockTimePeriodsK09, (int32_t handle, const char* start, const char* end), handle, 0, 0,
              dapi::AsBool(old.SetClockTimePeriodsK09(handle, start, end)))
QV_EXPORT_ROW(int32_t, ClearClockTimePeriodsK09, (int32_t handle), handle, 0, 0,
              dapi::AsBool(old.ClearClockTimePeriodsK09(handle)))
QV_EXPORT_ROW(int32_t, ReadClockTimePeriodsK09, (int32_t handle, char* starts, char* ends), handle, 0, 0,
              dapi::AsBool(old.ReadClockTimePeriodsK09(handle, starts, ends)))
QV_EXPORT_ROW(int32_t, SetAllowChargeUpperLimitK09, (int32_t handle, int32_t index, int32_t value16, int32_t value24),
              handle, 0, 0, dapi::AsBool(old.SetAllowChargeUpperLimitK09(handle, index, value16, value24)))
QV_EXPORT_ROW(int32_t, ReadAllowChargeUpperLimitK09,
              (int32_t handle, int32_t index, int32_t* value16, int32_t* value24), handle, 0, 0,
              dapi::AsBool(old.ReadAllowChargeUpperLimitK09(handle, index, value16, value24)))
QV_EXPORT_ROW(int32_t, SetAllowChargeMoneyK09, (int32_t handle, int32_t value1, int32_t value2, int32_t value3), handle,
              0, 0, dapi::AsBool(old.SetAllowChargeMoneyK09(handle, value1, value2, value3)))
QV_EXPORT_ROW(int32_t, ReadAllowChargeMoneyK09, (int32_t handle, int32_t* value1, int32_t* value2, int32_t* value3),
              handle, 0, 0, dapi::AsBool(old.ReadAllowChargeMoneyK09(handle, value1, value2, value3)))
QV_EXPORT_ROW(int32_t, SetAllowChargePeriodsK09,
              (int32_t handle, const char* text1, const char* text2, const char* text3), handle, 0, 0,
              dapi::AsBool(old.SetAllowChargePeriodsK09(handle, text1, text2, text3)))
QV_EXPORT_ROW(int32_t, ReadAllowChargePeriodsK09, (int32_t handle, char* text1, char* text2, char* text3), handle, 0, 0,
              dapi::AsBool(old.ReadAllowChargePeriodsK09(handle, text1, text2, text3)))
QV_EXPORT_ROW(int32_t, SetHolidaytable, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetHolidaytable(handle, text)))
QV_EXPORT_ROW(int32_t, Readholidaytabale, (int32_t handle, char** text), handle, 0, 0,
              dapi::AsBool(set::ReadHolidays(old, handle, text)))
QV_EXPORT_ROW(int32_t, ClearAllowChargePeriodsK09, (int32_t handle), handle, 0, 0,
              dapi::AsBool(old.ClearAllowChargePeriodsK09(handle)))
QV_EXPORT_ROW(int32_t, SetClockTimePeriodsK09Ex, (int32_t handle, const char* lines), handle, 0, 0,
              dapi::AsBool(old.SetClockTimePeriodsK09Ex(handle, lines)))
QV_EXPORT_ROW(int32_t, ReadClockTimePeriodsK09Ex, (int32_t handle, char* text), handle, 0, 0,
              dapi::AsBool(old.ReadClockTimePeriodsK09Ex(handle, text)))

// Allow-charge deletions: an unknown handle 0; a current-protocol device 1 when the deletion
// answered 0 (else 0); an old-protocol device the driver's flag.
QV_EXPORT_ROW(int32_t, DeleteAllowCharge, (int32_t handle, const char* cardNo), handle, 0,
              set::CurrentDeletion(c.DeleteAllowCharge(cardNo)), dapi::AsBool(old.DeleteAllowedCard(handle, cardNo)))
QV_EXPORT_ROW(int32_t, DeleteAllAllowCharge, (int32_t handle), handle, 0,
              set::CurrentDeletion(c.DeleteAllAllowCharge()), dapi::AsBool(old.DeleteAllAllowedCard(handle)))
