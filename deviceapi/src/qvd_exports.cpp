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
// The int32_t rows below pass this for both refusal cases, so a host cannot tell an unknown handle
// from a current-protocol device by the result. The QvBool rows pass 0 in both places instead,
// since -1 would read as true there.
constexpr int32_t kRefused = -1;
// Last argument of SetPortPara when a link is opened. The host has no parameter for it, so a link
// opened through QVDOpenCommPortEx starts with 0 here whatever settings the host gives.
constexpr int32_t kNoWriteTimeouts = 0;

// QVDRealReadRecord hands the host's record to the driver through a reinterpret_cast, without
// copying field by field. The two structs must therefore agree byte for byte, and a difference has
// to stop the build: at run time the driver would write past the host's record or leave its end
// unfilled.
static_assert(sizeof(QvdRealRecord) == sizeof(qv::TQVDRealRecord));
// Equal sizes do not prove equal layouts: two fields of the same width could trade places and the
// size check would still pass. The offsets pin each field to its place. A field added to one
// struct has to be added to the other at the same offset, with its own check in this list.
static_assert(offsetof(QvdRealRecord, CardNo) == offsetof(qv::TQVDRealRecord, CardNo));
static_assert(offsetof(QvdRealRecord, Valid) == offsetof(qv::TQVDRealRecord, Valid));
static_assert(offsetof(QvdRealRecord, Kind) == offsetof(qv::TQVDRealRecord, Kind));
static_assert(offsetof(QvdRealRecord, Value) == offsetof(qv::TQVDRealRecord, Value));
static_assert(offsetof(QvdRealRecord, ReadTime) == offsetof(qv::TQVDRealRecord, ReadTime));
static_assert(offsetof(QvdRealRecord, Text) == offsetof(qv::TQVDRealRecord, Text));

}  // namespace


// ---- the link ------------------------------------------------------------------------------

// Unlike OpenCommPort, the default link of the exports without a handle stays as it is.
QUORVANEX_API(int32_t) QVDOpenCommPortEx(int32_t comPort, int32_t baudRate, int32_t byteSize, int32_t parity,
                                         int32_t stopBits) {
  // The body runs inside Guarded because this is a C-style export: a C++ exception must not travel
  // into the host, which may be written in another language.
  return qv::Guarded(0, [&]() -> int32_t {
    // Opening takes the port and the baud rate alone; byte size, parity and stop bits can be set
    // once a controller exists for the link. The result has two meanings: a handle when the link
    // opened, otherwise a code that explains why it did not.
    const int32_t handle = Controllers().OpenSerialLink(comPort, baudRate);
    // A value outside the handle range is that failure code. It goes back to the host unchanged,
    // and no settings are sent because there is no link to apply them to.
    if (!qv::PublicFunc::IsValidHandleValue(handle)) return handle;
    // The lookup can come back empty, so the pointer is tested before use. The baud rate is given
    // a second time because SetPortPara takes the full set of serial settings; it must be the same
    // value the link was opened with. The other three arrive as int32_t and are narrowed to the
    // byte-sized values the call takes.
    if (auto controller = Controllers().FindByHandle(handle))
      controller->identify().SetPortPara(baudRate, LowByte(byteSize), LowByte(parity), LowByte(stopBits),
                                         kNoWriteTimeouts);
    // The host gets the handle whether or not the settings step ran, and owns the link from here
    // on. It has to hand this same value to the other QVD exports and finally to QVDCloseCommPort.
    return handle;
  });
}

// Ends the link that QVDOpenCommPortEx began. It goes straight to the controller registry and not
// through an export row, so the protocol check of the rows does not apply: a handle is closed
// whichever protocol its device speaks.
QUORVANEX_API(int32_t) QVDCloseCommPort(int32_t handle) {
  // The registry's own result is passed on as it is, including its answer for a handle it does not
  // know; kRefused plays no part here.
  return qv::Guarded(0, [&] { return Controllers().CloseHandle(handle); });
}

// With kNoDevice in the handle's place and 1 for all three outcomes, a host gets 1 for whatever
// style it asks for, before or after a link is open. The parameter has no name because its value
// is not used.
QV_EXPORT_ROW(QvBool, QVDSelectCommStyle, (int32_t), kNoDevice, 1, 1, 1)
// The driver keeps its own timing of the terminal's commands; the host's values are not taken.
QUORVANEX_API(void) QVDSetTimeParam(int32_t, int32_t, int32_t, int32_t) {}

// ---- records -------------------------------------------------------------------------------

QV_EXPORT_ROW(int32_t, QVDClearAllRecord, (int32_t handle), handle, kRefused, kRefused, old.QVDClearAllRecord(handle))
QV_EXPORT_ROW(int32_t, QVDDelManyRecord, (int32_t handle, int32_t count), handle, kRefused, kRefused,
              old.QVDDelManyRecord(handle, count))
QV_EXPORT_ROW(int32_t, QVDReadManyRecord, (int32_t handle, int32_t count, int32_t* read, char* out), handle, kRefused,
              kRefused, old.QVDReadManyRecord(handle, count, read, out))
QV_EXPORT_ROW(int32_t, QVDReadPageCount, (int32_t handle, int32_t* count), handle, kRefused, kRefused,
              old.QVDReadPageCount(handle, count))
QV_EXPORT_ROW(int32_t, QVDReadPageRecord, (int32_t handle, int32_t page, int32_t* read, char* out), handle, kRefused,
              kRefused, old.QVDReadPageRecord(handle, page, read, out))
QV_EXPORT_ROW(int32_t, QVDReadRecordCount, (int32_t handle, int32_t* count), handle, kRefused, kRefused,
              old.QVDReadRecordCount(handle, count))
// Checks a record text read from the terminal (its XOR check pair); no device traffic.
QV_EXPORT_ROW(QvBool, QVDVerifyRecord, (int32_t handle, const char* recordHex), handle, 0, 0,
              AsBool(old.QVDVerifyRecord(recordHex)))

// ---- real time -----------------------------------------------------------------------------

QV_EXPORT_ROW(QvBool, QVDRealReadRecord, (int32_t handle, int32_t address, QvdRealRecord* record), handle, 0, 0,
              [&]() -> QvBool {
                // The wait blocks the calling thread, so a host that polls from its user interface
                // thread stalls for that time. Five polls in a row spend at least 5 x 200 = 1000
                // ms here, on top of the exchanges themselves. The macro takes an expression,
                // which is why the two statements sit in a lambda that is called on the spot.
                // Braces do not shield commas from the preprocessor, so keep any new comma in this
                // body inside parentheses.
                std::this_thread::sleep_for(kRealReadPause);
                // The cast relies on the layout checks at the top of the file. The driver fills
                // the host's memory directly, so the record has to stay valid until the call
                // returns.
                return AsBool(
                    old.QVDRealReadRecord(handle, LowByte(address), reinterpret_cast<qv::TQVDRealRecord*>(record)));
              }())
QV_EXPORT_ROW(QvBool, QVDRealReadStringRecord, (int32_t handle, int32_t address, char* out), handle, 0, 0,
              AsBool(old.QVDRealReadStringRecord(handle, LowByte(address), out)))
// The last argument is not the driver's: it is not passed on.
QV_EXPORT_ROW(QvBool, QVDRealFeedback, (int32_t handle, int32_t unused, int32_t value, int32_t mode, int32_t), handle,
              0, 0, AsBool(old.QVDRealFeedback(handle, unused, value, mode)))
QV_EXPORT_ROW(QvBool, QVDRealFeedbackExt,
              (int32_t handle, int32_t unused, int32_t value1, int32_t value2, int32_t mode, int32_t), handle, 0, 0,
              AsBool(old.QVDRealFeedbackExt(handle, unused, value1, value2, mode)))

// ---- white cards ---------------------------------------------------------------------------

QV_EXPORT_ROW(int32_t, QVDAddWhiteCard,
              (int32_t handle, const char* card, const char* code, int32_t twoDigit, int32_t threeDigit,
               int32_t sevenDigit),
              handle, kRefused, kRefused, old.QVDAddWhiteCard(handle, card, code, twoDigit, threeDigit, sevenDigit))
QV_EXPORT_ROW(int32_t, QVDEditWhiteCard,
              (int32_t handle, const char* card, const char* code, int32_t twoDigit, int32_t threeDigit,
               int32_t sevenDigit, int32_t flag),
              handle, kRefused, kRefused,
              old.QVDEditWhiteCard(handle, card, code, twoDigit, threeDigit, sevenDigit, flag))
QV_EXPORT_ROW(int32_t, QVDDelWhiteCard, (int32_t handle, const char* card), handle, kRefused, kRefused,
              old.QVDDelWhiteCard(handle, card))
QV_EXPORT_ROW(int32_t, QVDClearWhiteCard, (int32_t handle), handle, kRefused, kRefused, old.QVDClearWhiteCard(handle))
QV_EXPORT_ROW(int32_t, QVDReadWhiteCard,
              (int32_t handle, const char* card, char* code, int32_t* twoDigit, int32_t* threeDigit,
               int32_t* sevenDigit, int32_t* extra, int32_t* flag),
              handle, kRefused, kRefused,
              old.QVDReadWhiteCard(handle, card, code, twoDigit, threeDigit, sevenDigit, extra, flag))
QV_EXPORT_ROW(int32_t, QVDReadWhiteCardCount, (int32_t handle, int32_t* count), handle, kRefused, kRefused,
              old.QVDReadWhiteCardCount(handle, count))
QV_EXPORT_ROW(int32_t, QVDCardLockStatu, (int32_t handle, const char* text), handle, kRefused, kRefused,
              old.QVDCardLockStatu(handle, text))

// ---- the server ----------------------------------------------------------------------------

QV_EXPORT_ROW(int32_t, QVDCallServer, (int32_t handle, int32_t address), handle, kRefused, kRefused,
              old.QVDCallServer(handle, address))
QV_EXPORT_ROW(int32_t, QVDInitServer, (int32_t handle), handle, kRefused, kRefused, old.QVDInitServer(handle))
QV_EXPORT_ROW(int32_t, QVDGetServerVersion, (int32_t handle, char* out), handle, kRefused, kRefused,
              old.QVDGetServerVersion(handle, out))
QV_EXPORT_ROW(int32_t, QVDSetServerID, (int32_t handle, int32_t value1, int32_t value2), handle, kRefused, kRefused,
              old.QVDSetServerID(handle, LowByte(value1), LowByte(value2)))
QV_EXPORT_ROW(int32_t, QVDReadServerDateTime, (int32_t handle, char* out), handle, kRefused, kRefused,
              old.QVDReadServerDateTime(handle, out))
QV_EXPORT_ROW(int32_t, QVDSetServerDateTime, (int32_t handle, const char* text), handle, kRefused, kRefused,
              old.QVDSetServerDateTime(handle, text))
QV_EXPORT_ROW(int32_t, QVDReadServerCardLength, (int32_t handle, int32_t* length), handle, kRefused, kRefused,
              old.QVDReadServerCardLength(handle, length))
QV_EXPORT_ROW(int32_t, QVDSetServerCardLength, (int32_t handle, int32_t length), handle, kRefused, kRefused,
              old.QVDSetServerCardLength(handle, length))
QV_EXPORT_ROW(int32_t, QVDReadServerPriceNo, (int32_t handle, int32_t number, int32_t* price), handle, kRefused,
              kRefused, old.QVDReadServerPriceNo(handle, number, price))
QV_EXPORT_ROW(int32_t, QVDSetServerPriceNo, (int32_t handle, int32_t number, int32_t price), handle, kRefused, kRefused,
              old.QVDSetServerPriceNo(handle, number, price))
QV_EXPORT_ROW(int32_t, QVDServerMoneyUnit, (int32_t handle, int32_t mode, char* text), handle, kRefused, kRefused,
              old.QVDServerMoneyUnit(handle, mode, text))
QV_EXPORT_ROW(int32_t, QVDInitClientMoneyUnit, (int32_t handle, const char* data, char* out), handle, kRefused,
              kRefused, old.QVDInitClientMoneyUnit(handle, data, out))
QV_EXPORT_ROW(int32_t, QVDReadOffLineAlarm, (int32_t handle, char* out), handle, kRefused, kRefused,
              old.QVDReadOffLineAlarm(handle, out))
QV_EXPORT_ROW(int32_t, QVDSetOffLineAlarm, (int32_t handle, const char* text), handle, kRefused, kRefused,
              old.QVDSetOffLineAlarm(handle, text))
QV_EXPORT_ROW(QvBool, QVDSetManagerCard, (int32_t handle, const char* card), handle, 0, 0,
              AsBool(old.QVDSetManagerCard(handle, card)))
QV_EXPORT_ROW(QvBool, QVDSetManagerPassword, (int32_t handle, const char* password), handle, 0, 0,
              AsBool(old.QVDSetManagerPassword(handle, password)))

// ---- client terminals ----------------------------------------------------------------------

QV_EXPORT_ROW(int32_t, QVDReadClientParamter,
              (int32_t handle, int32_t index, char* text, int32_t* twoDigit, int32_t* digit, int32_t* word1,
               int32_t* word2, int32_t* word3),
              handle, kRefused, kRefused,
              old.QVDReadClientParamter(handle, index, text, twoDigit, digit, word1, word2, word3))
QV_EXPORT_ROW(int32_t, QVDSetClientParamter,
              (int32_t handle, int32_t index, const char* text, int32_t twoDigit, int32_t digit, int32_t word1,
               int32_t word2, int32_t word3),
              handle, kRefused, kRefused,
              old.QVDSetClientParamter(handle, index, text, twoDigit, digit, word1, word2, word3))
