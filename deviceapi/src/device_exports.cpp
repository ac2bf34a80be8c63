// The first-generation device exports besides the clock: display texts, memory and service
// commands, line and terminal settings, the code-page conversions on the default link, and the
// members that answer a fixed value. Rows as in clock_exports.cpp.
#include "export_rows.h"

using namespace qv::deviceapi;

namespace {

constexpr double kLibraryVersion = 5.010039;
constexpr int32_t kEndCharacter = '!';
constexpr int32_t kSystemLanguage = 936;  // the GBK code page of every text

}  // namespace

// ---- fixed values --------------------------------------------------------------------------

QUORVANEX_API(double) GetDLLVersion(void) { return kLibraryVersion; }
QUORVANEX_API(int32_t) GetEndChar(void) { return kEndCharacter; }
QUORVANEX_API(int32_t) GetSystemLangID(void) { return kSystemLanguage; }
// The error code of handle 0, which no link holds.
QUORVANEX_API(int32_t) GetRecentErrCode(void) { return 0; }
QUORVANEX_API(int32_t) GetPortTimeOut(int32_t) { return 0; }
QUORVANEX_API(void) SetPortTimeOut(int32_t) {}
QUORVANEX_API(void) SetEndChar(int32_t) {}
QUORVANEX_API(QvBool) GetCmdVerify(void) { return 1; }
QUORVANEX_API(QvBool) SetCmdVerify(int32_t) { return 1; }
QUORVANEX_API(QvBool) SetCardStyle(int32_t) { return 1; }
QUORVANEX_API(int32_t) GetCardStyle(void) { return 0; }
QUORVANEX_API(int32_t) ClockVerOrd(int32_t) { return 0; }
QUORVANEX_API(int32_t) DataToRecord(int32_t, int32_t, int32_t) { return 0; }
// The socket's input belongs to the link's driver; nothing is discarded from outside it.
QUORVANEX_API(QvBool) ClearSocketBuff(int32_t, int32_t) { return 0; }

// ---- on the default link -------------------------------------------------------------------

QV_DEFAULT_LINK_EXPORT(QvBool, BIG5TGB, (const char* text, char* out), 0, AsBool(old.BIG5TGB(text, out)))
QV_DEFAULT_LINK_EXPORT(QvBool, GBTBIG5, (const char* text, char* out), 0, AsBool(old.GBTBIG5(text, out)))
QV_DEFAULT_LINK_EXPORT(QvBool, GetAutoTranslateCardNo, (void), 0, AsBool(old.GetAutoTranslateCardNo()))
QV_DEFAULT_LINK_EXPORT(QvBool, SetAutoTranslateCardNo, (int32_t translate), 0,
                       AsBool(old.SetAutoTranslateCardNo(LowByteSet(translate))))

// ---- display texts -------------------------------------------------------------------------

QV_ROUTED_EXPORT(QvBool, ReadClockNormalMessage, (int32_t handle, char* text), 0, 0,
                 AsBool(old.ReadClockNormalMessage(handle, text)))
QV_ROUTED_EXPORT(QvBool, SetClockNormalMessage, (int32_t handle, const char* text), 0, 1,
                 AsBool(old.SetClockNormalMessage(handle, text)))
QV_ROUTED_EXPORT(QvBool, ReadClockWelcomeMessage, (int32_t handle, char* text), 0, 0,
                 AsBool(old.ReadClockWelcomeMessage(handle, text)))
QV_ROUTED_EXPORT(QvBool, SetClockWelcomeMessage, (int32_t handle, const char* text), 0, 0,
                 AsBool(old.SetClockWelcomeMessage(handle, text)))
QV_ROUTED_EXPORT(QvBool, ReadFirstWindowDispString, (int32_t handle, char* text), 0, 0,
                 AsBool(old.ReadFirstWindowDispString(handle, text)))
QV_ROUTED_EXPORT(QvBool, SetFirstWindowDispString, (int32_t handle, const char* text), 0, 0,
                 AsBool(old.SetFirstWindowDispString(handle, text)))
QV_ROUTED_EXPORT(QvBool, ReadOEMMachineModel, (int32_t handle, char* text), 0, 0,
                 AsBool(old.ReadOEMMachineModel(handle, text)))
QV_ROUTED_EXPORT(QvBool, SetOEMMachineModel, (int32_t handle, const char* text), 0, 0,
                 AsBool(old.SetOEMMachineModel(handle, text)))
QV_ROUTED_EXPORT(QvBool, SetStartupShowClockModel, (int32_t handle, const char* text), 0, 0,
                 AsBool(old.SetStartupShowClockModel(handle, text)))
QV_ROUTED_EXPORT(QvBool, ShowClockMessage,
                 (int32_t handle, const char* text, int32_t flag, int32_t line, double seconds), 0, 0,
                 AsBool(old.ShowClockMessage(handle, text, LowByte(flag), line, seconds)))

// ---- settings and states -------------------------------------------------------------------

QV_ROUTED_EXPORT(QvBool, ClockConfig, (int32_t handle, int32_t kind, const char* input, char* out), 0, 0,
                 AsBool(old.ClockConfig(handle, kind, input, out)))
QV_ROUTED_EXPORT(QvBool, SetClockParamManagerCard, (int32_t handle, const char* card), 0, 1,
                 AsBool(old.SetClockParamManagerCard(handle, card)))
QV_ROUTED_EXPORT(QvBool, SetClockState, (int32_t handle, int32_t state), 0, 1,
                 AsBool(old.SetClockState(handle, state)))
QV_ROUTED_EXPORT(QvBool, GetParamK44, (int32_t handle, int32_t* value, int32_t type), 0, 0,
                 AsBool(old.GetParamK44(handle, value, type)))
QV_ROUTED_EXPORT(QvBool, SetParamK44, (int32_t handle, int32_t value, int32_t type), 0, 0,
                 AsBool(old.SetParamK44(handle, value, type)))
QV_ROUTED_EXPORT(QvBool, InitK20, (int32_t handle, int32_t kind), 0, 0, AsBool(old.InitK20(handle, kind)))
QV_ROUTED_EXPORT(QvBool, SetPortRWCardTimeOut, (int32_t handle, int32_t timeoutMs), 0, 0,
                 AsBool(old.SetPortRWCardTimeOut(handle, timeoutMs)))
QV_ROUTED_EXPORT(QvBool, ReadSystemCheck, (int32_t handle, int32_t* value), 0, 0,
                 AsBool(old.ReadSystemCheck(handle, value)))
QV_ROUTED_EXPORT(QvBool, SetSystemCheck, (int32_t handle, int32_t value), 0, 0,
                 AsBool(old.SetSystemCheck(handle, value)))
QV_ROUTED_EXPORT(QvBool, ReadSystemMode, (int32_t handle, int32_t* value), 0, 0,
                 AsBool(old.ReadSystemMode(handle, value)))
QV_ROUTED_EXPORT(QvBool, SetSystemMode, (int32_t handle, int32_t value), 0, 0,
                 AsBool(old.SetSystemMode(handle, value)))
QV_ROUTED_EXPORT(QvBool, ReadKeyboardPressKey, (int32_t handle, uint8_t* key), 0, 0,
                 AsBool(old.ReadKeyboardPressKey(handle, key)))
QV_ROUTED_EXPORT(QvBool, QVAsyncSelect, (int32_t handle, void* window, uint32_t message, int32_t event), 0, 0,
                 AsBool(old.QVAsyncSelect(handle, static_cast<qv::IOldEventSink*>(window), message, event)))
QV_ROUTED_EXPORT(QvBool, ReadClockData,
                 (int32_t handle, char* card, double* dateTime, char* flag, int32_t current), 0, 0,
                 AsBool(old.ReadClockData(handle, card, dateTime, flag, LowByteSet(current))))

// ---- raw exchanges -------------------------------------------------------------------------

QV_ROUTED_EXPORT(QvBool, WriteText, (int32_t handle, const char* text, int32_t length), 0, 0,
                 AsBool(old.WriteText(handle, text, length)))
QV_ROUTED_EXPORT(QvBool, ReadText, (int32_t handle, uint8_t* buffer, int32_t size, int32_t* count, int32_t timeoutMs),
                 0, 0, AsBool(old.ReadText(handle, buffer, size, count, timeoutMs)))
QV_ROUTED_EXPORT(QvBool, WriteEcho, (int32_t handle, const char* bytes, int32_t length), 0, 0,
                 AsBool(old.WriteEcho(handle, bytes, length)))
QV_ROUTED_EXPORT(QvBool, ReadEcho, (int32_t handle, uint8_t* buffer, int32_t count, int32_t timeoutMs), 0, 0,
                 AsBool(old.ReadEcho(handle, buffer, count, timeoutMs)))
QV_ROUTED_EXPORT(QvBool, WaitOK, (int32_t handle, const char* command, int32_t timeoutMs), 0, 0,
                 AsBool(old.WaitOK(handle, command, timeoutMs)))
QV_ROUTED_EXPORT(int32_t, ReadCommDataString, (int32_t handle, char* text), -1, 0,
                 old.ReadCommDataString(handle, text))

// ---- memory and service --------------------------------------------------------------------

QV_ROUTED_EXPORT(QvBool, ReadRAMData, (int32_t handle, int32_t address, uint8_t* buffer), 0, 0,
                 AsBool(old.ReadRAMData(handle, address, buffer)))
QV_ROUTED_EXPORT(QvBool, WriteRAMByte, (int32_t handle, int32_t address, int32_t value), 0, 0,
                 AsBool(old.WriteRAMByte(handle, address, LowByte(value))))
QV_ROUTED_EXPORT(QvBool, ReadEEPROMData, (int32_t handle, int32_t address, uint8_t* buffer), 0, 0,
                 AsBool(old.ReadEEPROMData(handle, address, buffer)))
QV_ROUTED_EXPORT(QvBool, WriteEEPROMData, (int32_t handle, int32_t address, const uint8_t* buffer), 0, 0,
                 AsBool(old.WriteEEPROMData(handle, address, buffer)))
QV_ROUTED_EXPORT(QvBool, ReadFlashData, (int32_t handle, int32_t address, uint8_t* buffer), 0, 0,
                 AsBool(old.ReadFlashData(handle, address, buffer)))
QV_ROUTED_EXPORT(QvBool, ReadFlashPageData, (int32_t handle, int32_t page, uint8_t* buffer), 0, 0,
                 AsBool(old.ReadFlashPageData(handle, page, buffer)))
QV_ROUTED_EXPORT(QvBool, WriteFlashPageData, (int32_t handle, int32_t page, const uint8_t* buffer), 0, 0,
                 AsBool(old.WriteFlashPageData(handle, page, buffer)))
QV_ROUTED_EXPORT(QvBool, EnterTestMode, (int32_t handle, int32_t address, int32_t restore), 0, 0,
                 AsBool(old.EnterTestMode(handle, address, LowByteSet(restore))))
QV_ROUTED_EXPORT(QvBool, WatchDogTest, (int32_t handle), 0, 0, AsBool(old.WatchDogTest(handle)))
// The driver's reset takes the model only; the second value is not passed on.
QV_ROUTED_EXPORT(QvBool, ResetClock, (int32_t handle, int32_t model, int32_t), 0, 0,
                 AsBool(old.ResetClock(handle, model)))
