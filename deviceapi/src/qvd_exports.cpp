// The consumption-server exports (QVD...): every device command is the old-protocol operation of
// the same name, so these only open and close the serial link and route. A current-protocol
// device gets the row's refusal value, as an unknown handle does, without device traffic.
#include <chrono>
#include <cstddef>
#include <thread>

#include "common/handle_hex_text.h"
#include "export_rows.h"

using namespace qv::deviceapi;

namespace {

// The terminal needs a pause between two real-time polls; the export takes it before each one.
constexpr std::chrono::milliseconds kRealReadPause{200};
constexpr int32_t kRefused = -1;
constexpr int32_t kNoWriteTimeouts = 0;

static_assert(sizeof(QvdRealRecord) == sizeof(qv::TQVDRealRecord));
static_assert(offsetof(QvdRealRecord, CardNo) == offsetof(qv::TQVDRealRecord, CardNo));
static_assert(offsetof(QvdRealRecord, Valid) == offsetof(qv::TQVDRealRecord, Valid));
static_assert(offsetof(QvdRealRecord, Kind) == offsetof(qv::TQVDRealRecord, Kind));
static_assert(offsetof(QvdRealRecord, Value) == offsetof(qv::TQVDRealRecord, Value));
static_assert(offsetof(QvdRealRecord, ReadTime) == offsetof(qv::TQVDRealRecord, ReadTime));
static_assert(offsetof(QvdRealRecord, Text) == offsetof(qv::TQVDRealRecord, Text));

}  // namespace

// A QVD row: the same value for an unknown handle and a current-protocol device.
#define QV_QVD_EXPORT(Result, Name, Params, Refusal, OldExpr) \
  QV_ROUTED_EXPORT(Result, Name, Params, Refusal, Refusal, OldExpr)

// ---- the link ------------------------------------------------------------------------------

// Unlike OpenCommPort, the default link of the exports without a handle stays as it is.
QUORVANEX_API(int32_t) QVDOpenCommPortEx(int32_t comPort, int32_t baudRate, int32_t byteSize, int32_t parity,
                                         int32_t stopBits) {
  return qv::Guarded(0, [&]() -> int32_t {
    const int32_t handle = Controllers().OpenSerialLink(comPort, baudRate);
    if (!qv::PublicFunc::IsValidHandleValue(handle)) return handle;
    if (auto controller = Controllers().FindByHandle(handle))
      controller->identify().SetPortPara(baudRate, LowByte(byteSize), LowByte(parity), LowByte(stopBits),
                                         kNoWriteTimeouts);
    return handle;
  });
}

QUORVANEX_API(int32_t) QVDCloseCommPort(int32_t handle) {
  return qv::Guarded(0, [&] { return Controllers().CloseHandle(handle); });
}

QUORVANEX_API(QvBool) QVDSelectCommStyle(int32_t) { return 1; }
// The driver keeps its own timing of the terminal's commands; the host's values are not taken.
QUORVANEX_API(void) QVDSetTimeParam(int32_t, int32_t, int32_t, int32_t) {}

// ---- records -------------------------------------------------------------------------------

QV_QVD_EXPORT(int32_t, QVDClearAllRecord, (int32_t handle), kRefused, old.QVDClearAllRecord(handle))
QV_QVD_EXPORT(int32_t, QVDDelManyRecord, (int32_t handle, int32_t count), kRefused,
              old.QVDDelManyRecord(handle, count))
QV_QVD_EXPORT(int32_t, QVDReadManyRecord, (int32_t handle, int32_t count, int32_t* read, char* out), kRefused,
              old.QVDReadManyRecord(handle, count, read, out))
QV_QVD_EXPORT(int32_t, QVDReadPageCount, (int32_t handle, int32_t* count), kRefused,
              old.QVDReadPageCount(handle, count))
QV_QVD_EXPORT(int32_t, QVDReadPageRecord, (int32_t handle, int32_t page, int32_t* read, char* out), kRefused,
              old.QVDReadPageRecord(handle, page, read, out))
QV_QVD_EXPORT(int32_t, QVDReadRecordCount, (int32_t handle, int32_t* count), kRefused,
              old.QVDReadRecordCount(handle, count))
// Checks a record text read from the terminal (its XOR check pair); no device traffic.
QV_QVD_EXPORT(QvBool, QVDVerifyRecord, (int32_t handle, const char* recordHex), 0,
              AsBool(old.QVDVerifyRecord(recordHex)))

// ---- real time -----------------------------------------------------------------------------

QV_QVD_EXPORT(QvBool, QVDRealReadRecord, (int32_t handle, int32_t address, QvdRealRecord* record), 0,
              [&]() -> QvBool {
                std::this_thread::sleep_for(kRealReadPause);
                return AsBool(old.QVDRealReadRecord(handle, LowByte(address), reinterpret_cast<qv::TQVDRealRecord*>(record)));
              }())
QV_QVD_EXPORT(QvBool, QVDRealReadStringRecord, (int32_t handle, int32_t address, char* out), 0,
              AsBool(old.QVDRealReadStringRecord(handle, LowByte(address), out)))
// The last argument is not the driver's: it is not passed on.
QV_QVD_EXPORT(QvBool, QVDRealFeedback, (int32_t handle, int32_t unused, int32_t value, int32_t mode, int32_t), 0,
              AsBool(old.QVDRealFeedback(handle, unused, value, mode)))
QV_QVD_EXPORT(QvBool, QVDRealFeedbackExt,
              (int32_t handle, int32_t unused, int32_t value1, int32_t value2, int32_t mode, int32_t), 0,
              AsBool(old.QVDRealFeedbackExt(handle, unused, value1, value2, mode)))

// ---- white cards ---------------------------------------------------------------------------

QV_QVD_EXPORT(int32_t, QVDAddWhiteCard,
              (int32_t handle, const char* card, const char* code, int32_t twoDigit, int32_t threeDigit,
               int32_t sevenDigit),
              kRefused, old.QVDAddWhiteCard(handle, card, code, twoDigit, threeDigit, sevenDigit))
QV_QVD_EXPORT(int32_t, QVDEditWhiteCard,
              (int32_t handle, const char* card, const char* code, int32_t twoDigit, int32_t threeDigit,
               int32_t sevenDigit, int32_t flag),
              kRefused, old.QVDEditWhiteCard(handle, card, code, twoDigit, threeDigit, sevenDigit, flag))
QV_QVD_EXPORT(int32_t, QVDDelWhiteCard, (int32_t handle, const char* card), kRefused,
              old.QVDDelWhiteCard(handle, card))
QV_QVD_EXPORT(int32_t, QVDClearWhiteCard, (int32_t handle), kRefused, old.QVDClearWhiteCard(handle))
QV_QVD_EXPORT(int32_t, QVDReadWhiteCard,
              (int32_t handle, const char* card, char* code, int32_t* twoDigit, int32_t* threeDigit,
               int32_t* sevenDigit, int32_t* extra, int32_t* flag),
              kRefused, old.QVDReadWhiteCard(handle, card, code, twoDigit, threeDigit, sevenDigit, extra, flag))
QV_QVD_EXPORT(int32_t, QVDReadWhiteCardCount, (int32_t handle, int32_t* count), kRefused,
              old.QVDReadWhiteCardCount(handle, count))
QV_QVD_EXPORT(int32_t, QVDCardLockStatu, (int32_t handle, const char* text), kRefused,
              old.QVDCardLockStatu(handle, text))

// ---- the server ----------------------------------------------------------------------------

QV_QVD_EXPORT(int32_t, QVDCallServer, (int32_t handle, int32_t address), kRefused,
              old.QVDCallServer(handle, address))
QV_QVD_EXPORT(int32_t, QVDInitServer, (int32_t handle), kRefused, old.QVDInitServer(handle))
QV_QVD_EXPORT(int32_t, QVDGetServerVersion, (int32_t handle, char* out), kRefused,
              old.QVDGetServerVersion(handle, out))
QV_QVD_EXPORT(int32_t, QVDSetServerID, (int32_t handle, int32_t value1, int32_t value2), kRefused,
              old.QVDSetServerID(handle, LowByte(value1), LowByte(value2)))
QV_QVD_EXPORT(int32_t, QVDReadServerDateTime, (int32_t handle, char* out), kRefused,
              old.QVDReadServerDateTime(handle, out))
QV_QVD_EXPORT(int32_t, QVDSetServerDateTime, (int32_t handle, const char* text), kRefused,
              old.QVDSetServerDateTime(handle, text))
QV_QVD_EXPORT(int32_t, QVDReadServerCardLength, (int32_t handle, int32_t* length), kRefused,
              old.QVDReadServerCardLength(handle, length))
QV_QVD_EXPORT(int32_t, QVDSetServerCardLength, (int32_t handle, int32_t length), kRefused,
              old.QVDSetServerCardLength(handle, length))
QV_QVD_EXPORT(int32_t, QVDReadServerPriceNo, (int32_t handle, int32_t number, int32_t* price), kRefused,
              old.QVDReadServerPriceNo(handle, number, price))
QV_QVD_EXPORT(int32_t, QVDSetServerPriceNo, (int32_t handle, int32_t number, int32_t price), kRefused,
              old.QVDSetServerPriceNo(handle, number, price))
QV_QVD_EXPORT(int32_t, QVDServerMoneyUnit, (int32_t handle, int32_t mode, char* text), kRefused,
              old.QVDServerMoneyUnit(handle, mode, text))
QV_QVD_EXPORT(int32_t, QVDInitClientMoneyUnit, (int32_t handle, const char* data, char* out), kRefused,
              old.QVDInitClientMoneyUnit(handle, data, out))
QV_QVD_EXPORT(int32_t, QVDReadOffLineAlarm, (int32_t handle, char* out), kRefused,
              old.QVDReadOffLineAlarm(handle, out))
QV_QVD_EXPORT(int32_t, QVDSetOffLineAlarm, (int32_t handle, const char* text), kRefused,
              old.QVDSetOffLineAlarm(handle, text))
QV_QVD_EXPORT(QvBool, QVDSetManagerCard, (int32_t handle, const char* card), 0,
              AsBool(old.QVDSetManagerCard(handle, card)))
QV_QVD_EXPORT(QvBool, QVDSetManagerPassword, (int32_t handle, const char* password), 0,
              AsBool(old.QVDSetManagerPassword(handle, password)))

// ---- client terminals ----------------------------------------------------------------------

QV_QVD_EXPORT(int32_t, QVDReadClientParamter,
              (int32_t handle, int32_t index, char* text, int32_t* twoDigit, int32_t* digit, int32_t* word1,
               int32_t* word2, int32_t* word3),
              kRefused, old.QVDReadClientParamter(handle, index, text, twoDigit, digit, word1, word2, word3))
QV_QVD_EXPORT(int32_t, QVDSetClientParamter,
              (int32_t handle, int32_t index, const char* text, int32_t twoDigit, int32_t digit, int32_t word1,
               int32_t word2, int32_t word3),
              kRefused, old.QVDSetClientParamter(handle, index, text, twoDigit, digit, word1, word2, word3))
