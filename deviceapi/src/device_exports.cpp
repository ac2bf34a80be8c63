// The first-generation device exports besides the clock: display texts, memory and service
// commands, line and terminal settings, the code-page conversions on the default link, and the
// members that answer a fixed value. Rows as in clock_exports.cpp.
#include "export_rows.h"

using namespace qv::deviceapi;

namespace {

// GetDLLVersion answers with this constant whatever the state of a device: kNoDevice stands where
// other rows name a handle or the default link, and the same constant fills the three result
// places of the row. Keep those places equal when changing a fixed row, because with different
// values the answer would depend on which place the row picks. The value should also stay a double
// all the way to the caller: 5.010039 has no exact binary form, so a copy narrowed to float no
// longer compares equal to it.
constexpr double kLibraryVersion = 5.010039;
// Held as int32_t because GetEndChar returns a number and not a character: '!' reaches the caller
// as 33. GetEndChar is its only user here. WriteText hands the caller's text and length to the
// driver as they are, so changing this constant changes what is reported and not what that row
// passes on. Being a constant, it cannot follow SetEndChar: after SetEndChar(13), GetEndChar still
// gives 33.
constexpr int32_t kEndCharacter = '!';
// GetSystemLangID reports this number as it stands, so the answer follows neither the language of
// the host system nor the language kept for each clock id in TDeviceInfo. No other row reads it.
// The display text rows pass the caller's bytes to the driver without converting them, so a text
// in another encoding has to be converted before the call. BIG5TGB and GBTBIG5 are separate
// exports for that and are not applied to the display texts by the rows below.
constexpr int32_t kSystemLanguage = 936;  // the GBK code page of every text

}  // namespace

// ---- fixed values --------------------------------------------------------------------------

QV_EXPORT_ROW(double, GetDLLVersion, (void), kNoDevice, kLibraryVersion, kLibraryVersion, kLibraryVersion)
QV_EXPORT_ROW(int32_t, GetEndChar, (void), kNoDevice, kEndCharacter, kEndCharacter, kEndCharacter)
QV_EXPORT_ROW(int32_t, GetSystemLangID, (void), kNoDevice, kSystemLanguage, kSystemLanguage, kSystemLanguage)
// The error code of handle 0, which no link holds.
QV_EXPORT_ROW(int32_t, GetRecentErrCode, (void), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, GetPortTimeOut, (int32_t), kNoDevice, 0, 0, 0)
QUORVANEX_API(void) SetPortTimeOut(int32_t) {}
// Written out as a function, like SetPortTimeOut above, because it returns nothing and so has no
// value to put in the result places of a row. The parameter has no name since the body does not
// read it, but it must stay in the signature for callers that pass one. No state changes here: a
// caller cannot learn from the call that the value was dropped, and sees it only when GetEndChar
// answers 33 as before.
QUORVANEX_API(void) SetEndChar(int32_t) {}
// Neither this row nor SetCmdVerify takes a handle, so they cannot name a link, and both answer 1
// whatever happened before: SetCmdVerify(0) gives 1, and GetCmdVerify still gives 1 after it. The
// flag that takes part in the exchange with a clock is a different one. DriverController reads it
// from the identify component after a call, keeps it as check_byte in the entry of the clock id
// and hands it to the old driver. Code that needs the flag of a certain clock must therefore take
// it from there.
QV_EXPORT_ROW(QvBool, GetCmdVerify, (void), kNoDevice, 1, 1, 1)
QV_EXPORT_ROW(QvBool, SetCmdVerify, (int32_t), kNoDevice, 1, 1, 1)
QV_EXPORT_ROW(QvBool, SetCardStyle, (int32_t), kNoDevice, 1, 1, 1)
QV_EXPORT_ROW(int32_t, GetCardStyle, (void), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, ClockVerOrd, (int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, DataToRecord, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
// The socket's input belongs to the link's driver; nothing is discarded from outside it.
QV_EXPORT_ROW(QvBool, ClearSocketBuff, (int32_t, int32_t), kNoDevice, 0, 0, 0)

// ---- on the default link -------------------------------------------------------------------

QV_EXPORT_ROW(QvBool, BIG5TGB, (const char* text, char* out), kDefaultLink, 0, kAsOld, AsBool(old.BIG5TGB(text, out)))
QV_EXPORT_ROW(QvBool, GBTBIG5, (const char* text, char* out), kDefaultLink, 0, kAsOld, AsBool(old.GBTBIG5(text, out)))
QV_EXPORT_ROW(QvBool, GetAutoTranslateCardNo, (void), kDefaultLink, 0, kAsOld, AsBool(old.GetAutoTranslateCardNo()))
QV_EXPORT_ROW(QvBool, SetAutoTranslateCardNo, (int32_t translate), kDefaultLink, 0, kAsOld,
              AsBool(old.SetAutoTranslateCardNo(LowByteSet(translate))))

// ---- display texts -------------------------------------------------------------------------

QV_EXPORT_ROW(QvBool, ReadClockNormalMessage, (int32_t handle, char* text), handle, 0, 0,
              AsBool(old.ReadClockNormalMessage(handle, text)))
QV_EXPORT_ROW(QvBool, SetClockNormalMessage, (int32_t handle, const char* text), handle, 0, 1,
              AsBool(old.SetClockNormalMessage(handle, text)))
QV_EXPORT_ROW(QvBool, ReadClockWelcomeMessage, (int32_t handle, char* text), handle, 0, 0,
              AsBool(old.ReadClockWelcomeMessage(handle, text)))
QV_EXPORT_ROW(QvBool, SetClockWelcomeMessage, (int32_t handle, const char* text), handle, 0, 0,
              AsBool(old.SetClockWelcomeMessage(handle, text)))
QV_EXPORT_ROW(QvBool, ReadFirstWindowDispString, (int32_t handle, char* text), handle, 0, 0,
              AsBool(old.ReadFirstWindowDispString(handle, text)))
QV_EXPORT_ROW(QvBool, SetFirstWindowDispString, (int32_t handle, const char* text), handle, 0, 0,
              AsBool(old.SetFirstWindowDispString(handle, text)))
QV_EXPORT_ROW(QvBool, ReadOEMMachineModel, (int32_t handle, char* text), handle, 0, 0,
              AsBool(old.ReadOEMMachineModel(handle, text)))
QV_EXPORT_ROW(QvBool, SetOEMMachineModel, (int32_t handle, const char* text), handle, 0, 0,
              AsBool(old.SetOEMMachineModel(handle, text)))
QV_EXPORT_ROW(QvBool, SetStartupShowClockModel, (int32_t handle, const char* text), handle, 0, 0,
              AsBool(old.SetStartupShowClockModel(handle, text)))
QV_EXPORT_ROW(QvBool, ShowClockMessage, (int32_t handle, const char* text, int32_t flag, int32_t line, double seconds),
              handle, 0, 0, AsBool(old.ShowClockMessage(handle, text, LowByte(flag), line, seconds)))

// ---- settings and states -------------------------------------------------------------------

QV_EXPORT_ROW(QvBool, ClockConfig, (int32_t handle, int32_t kind, const char* input, char* out), handle, 0, 0,
              AsBool(old.ClockConfig(handle, kind, input, out)))
QV_EXPORT_ROW(QvBool, SetClockParamManagerCard, (int32_t handle, const char* card), handle, 0, 1,
              AsBool(old.SetClockParamManagerCard(handle, card)))
QV_EXPORT_ROW(QvBool, SetClockState, (int32_t handle, int32_t state), handle, 0, 1,
              AsBool(old.SetClockState(handle, state)))
QV_EXPORT_ROW(QvBool, GetParamK44, (int32_t handle, int32_t* value, int32_t type), handle, 0, 0,
              AsBool(old.GetParamK44(handle, value, type)))
QV_EXPORT_ROW(QvBool, SetParamK44, (int32_t handle, int32_t value, int32_t type), handle, 0, 0,
              AsBool(old.SetParamK44(handle, value, type)))
QV_EXPORT_ROW(QvBool, InitK20, (int32_t handle, int32_t kind), handle, 0, 0, AsBool(old.InitK20(handle, kind)))
QV_EXPORT_ROW(QvBool, SetPortRWCardTimeOut, (int32_t handle, int32_t timeoutMs), handle, 0, 0,
              AsBool(old.SetPortRWCardTimeOut(handle, timeoutMs)))
QV_EXPORT_ROW(QvBool, ReadSystemCheck, (int32_t handle, int32_t* value), handle, 0, 0,
              AsBool(old.ReadSystemCheck(handle, value)))
QV_EXPORT_ROW(QvBool, SetSystemCheck, (int32_t handle, int32_t value), handle, 0, 0,
              AsBool(old.SetSystemCheck(handle, value)))
QV_EXPORT_ROW(QvBool, ReadSystemMode, (int32_t handle, int32_t* value), handle, 0, 0,
              AsBool(old.ReadSystemMode(handle, value)))
QV_EXPORT_ROW(QvBool, SetSystemMode, (int32_t handle, int32_t value), handle, 0, 0,
              AsBool(old.SetSystemMode(handle, value)))
QV_EXPORT_ROW(QvBool, ReadKeyboardPressKey, (int32_t handle, uint8_t* key), handle, 0, 0,
              AsBool(old.ReadKeyboardPressKey(handle, key)))
QV_EXPORT_ROW(QvBool, QVAsyncSelect, (int32_t handle, void* window, uint32_t message, int32_t event), handle, 0, 0,
              AsBool(old.QVAsyncSelect(handle, static_cast<qv::IOldEventSink*>(window), message, event)))
QV_EXPORT_ROW(QvBool, ReadClockData, (int32_t handle, char* card, double* dateTime, char* flag, int32_t current),
              handle, 0, 0, AsBool(old.ReadClockData(handle, card, dateTime, flag, LowByteSet(current))))

// ---- raw exchanges -------------------------------------------------------------------------

QV_EXPORT_ROW(QvBool, WriteText, (int32_t handle, const char* text, int32_t length), handle, 0, 0,
              AsBool(old.WriteText(handle, text, length)))
QV_EXPORT_ROW(QvBool, ReadText, (int32_t handle, uint8_t* buffer, int32_t size, int32_t* count, int32_t timeoutMs),
              handle, 0, 0, AsBool(old.ReadText(handle, buffer, size, count, timeoutMs)))
QV_EXPORT_ROW(QvBool, WriteEcho, (int32_t handle, const char* bytes, int32_t length), handle, 0, 0,
              AsBool(old.WriteEcho(handle, bytes, length)))
QV_EXPORT_ROW(QvBool, ReadEcho, (int32_t handle, uint8_t* buffer, int32_t count, int32_t timeoutMs), handle, 0, 0,
              AsBool(old.ReadEcho(handle, buffer, count, timeoutMs)))
QV_EXPORT_ROW(QvBool, WaitOK, (int32_t handle, const char* command, int32_t timeoutMs), handle, 0, 0,
              AsBool(old.WaitOK(handle, command, timeoutMs)))
QV_EXPORT_ROW(int32_t, ReadCommDataString, (int32_t handle, char* text), handle, -1, 0,
              old.ReadCommDataString(handle, text))

// ---- memory and service --------------------------------------------------------------------

QV_EXPORT_ROW(QvBool, ReadRAMData, (int32_t handle, int32_t address, uint8_t* buffer), handle, 0, 0,
              AsBool(old.ReadRAMData(handle, address, buffer)))
QV_EXPORT_ROW(QvBool, WriteRAMByte, (int32_t handle, int32_t address, int32_t value), handle, 0, 0,
              AsBool(old.WriteRAMByte(handle, address, LowByte(value))))
QV_EXPORT_ROW(QvBool, ReadEEPROMData, (int32_t handle, int32_t address, uint8_t* buffer), handle, 0, 0,
              AsBool(old.ReadEEPROMData(handle, address, buffer)))
QV_EXPORT_ROW(QvBool, WriteEEPROMData, (int32_t handle, int32_t address, const uint8_t* buffer), handle, 0, 0,
              AsBool(old.WriteEEPROMData(handle, address, buffer)))
QV_EXPORT_ROW(QvBool, ReadFlashData, (int32_t handle, int32_t address, uint8_t* buffer), handle, 0, 0,
              AsBool(old.ReadFlashData(handle, address, buffer)))
QV_EXPORT_ROW(QvBool, ReadFlashPageData, (int32_t handle, int32_t page, uint8_t* buffer), handle, 0, 0,
              AsBool(old.ReadFlashPageData(handle, page, buffer)))
QV_EXPORT_ROW(QvBool, WriteFlashPageData, (int32_t handle, int32_t page, const uint8_t* buffer), handle, 0, 0,
              AsBool(old.WriteFlashPageData(handle, page, buffer)))
QV_EXPORT_ROW(QvBool, EnterTestMode, (int32_t handle, int32_t address, int32_t restore), handle, 0, 0,
              AsBool(old.EnterTestMode(handle, address, LowByteSet(restore))))
QV_EXPORT_ROW(QvBool, WatchDogTest, (int32_t handle), handle, 0, 0, AsBool(old.WatchDogTest(handle)))
// The driver's reset takes the model only; the second value is not passed on.
QV_EXPORT_ROW(QvBool, ResetClock, (int32_t handle, int32_t model, int32_t), handle, 0, 0,
              AsBool(old.ResetClock(handle, model)))
