/*
 * Checks the binary shape of the old protocol interface and how it behaves at its edge. A
 * written-out list of 442 operation names is compared with the library's name table, and the
 * operation macro is expanded into vtable slots that must run on without a gap after the three
 * base operations. Both matter because callers built against the interface reach an operation by
 * its place, not by its name. The other two tests work on a live object: one asks it for
 * interfaces, the other lets an event sink throw and expects plain failure values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "old_protocol.h"
#include "oldprotocol/iold_qv_protocol.h"
#include "oldprotocol/old_events.h"
#include "support/vtable_slot.h"

namespace qv {
namespace {

// The interface as the other libraries of the suite call it: these names, in this order.
const char* const kExpectedOrder[] = {
    /* 1 */ "SetCurrentClockID", "SetLinkCmdVerify", "GetAnsiCodePage", "GBTBIG5", "BIG5TGB", "SetCommClass", "GetClockType", "GetClockTypeEx", "SetClockType", "SetClockTypeEx",
    /* 11 */ "SetPortRWCardTimeOut", "CheckReplyValid", "SetCommandSupport", "GetInputCount", "IsCommandSupported", "NotifyAsyncEvent", "GetRecentErrCode", "SetLastErrCode", "GetLastErrCode", "GetSlotErrCode",
    /* 21 */ "SetSlotErrCode", "SetConnectionType", "OpenPortSlot", "ClosePortSlot", "ClosePort", "OpenSocket", "CloseSocket", "GetClockVersionOrd", "GetClockVersion", "GetClockModel",
    /* 31 */ "GetClockModelEx", "CheckReplyOK", "SendCommand", "WriteText", "WriteEcho", "WaitOK", "ReadByte", "ReadReply", "ReadText", "SendReadBlock",
    /* 41 */ "ReadBlock", "WriteBack", "ReadEcho", "ReadBytes", "ReadWideReply", "ReadCommDataString", "RealBackData", "DecodeCardNo", "SetClockModel", "SetClockModelEx",
    /* 51 */ "GetModelClass", "BatchReadRecord", "ReadClientCode", "SetPortBaudRate", "SetClockIDLen", "ProbeCallClock", "ClockAutoModel", "SetClockBaudRate", "OpenAndCallClock", "ReleasePort",
    /* 61 */ "CallClockByAddr", "EndCall", "RecallClock", "ProbeClockSupport", "GetClockSupports", "GetDriverVersion", "SetClockVersion", "ReadClockSerialNo", "SetClockSerialNo", "SetClockID",
    /* 71 */ "GetClockID", "ReadClockMark", "SetClockMark", "ReadCardLength", "SetCardLength", "SetTimePeriod", "ReadTimePeriod", "SetTimePeriodEnable", "ReadTimePeriodEnable", "SetTimePeriodExt",
    /* 81 */ "ReadTimePeriodExt", "ClearTimePeriodExt", "ReadManagerCard", "SetManagerCard", "ReadClockMode", "SetClockMode", "ReadClockModeEx", "SetClockModeEx", "ReadClockModeStr", "SetClockModeStr",
    /* 91 */ "SetClockParamManagerCard", "RealReadLockState", "SetStartupShowClockModel", "ShowClockMessage", "ReadFirstWindowDispString", "SetFirstWindowDispString", "SetClockNormalMessage", "ReadClockNormalMessage", "SetClockWelcomeMessage", "ReadClockWelcomeMessage",
    /* 101 */ "ReadClockTime", "SetClockTime", "ReadClockTimeString", "SetClockTimeString", "SetPortAllClockTime", "SetNotification", "ResetClock", "ReadClockRecordTotal", "ReadMaxClockRecordTotal", "SetCardTimeInterval",
    /* 111 */ "ReadCardTimeInterval", "SetWholeTimeClock", "ReadClockerTime", "ReadClockerTimeEx", "SetClockerTime", "SetClockerTimeFor2", "ReadClockerTimeFor2", "SetClockerTimeEx", "SetRepeatClockerTime", "ReadRepeatClockerTime",
    /* 121 */ "ClearRing", "ReadRing", "SetRing", "ReadRecord", "ReadStandardRecord", "ReadClockData", "ReadRecordText", "BatchReadRecordEx", "BatchReadRawRecord", "BatchReadPrevRecord",
    /* 131 */ "SendCJ", "ReadAllRecord", "SDReadAllRecord", "SDReadAllRecordEx", "ReadAllRecordAsFile", "ReadSavedAllowedClockerCardNumber", "ReadSavedBlackCardNumber", "ReadSavedLockerPassCardNumber", "SetAllowedCard", "DeleteAllowedCard",
    /* 141 */ "DeleteAllAllowedCard", "SetBlackCard", "DeleteBlackCard", "DeleteAllBlackCard", "SetDoorPassCard", "DeleteDoorPassCard", "DeleteAllDoorPassCard", "BatchReadDoorPassCard", "BatchReadAllowedCard", "BatchReadBlackCard",
    /* 151 */ "SetSuperUserPwd", "SetDoorGuardPeriods", "SetInOutRight", "SetCipherSlice", "SetAlertSlice", "SetButtonSlice", "SetConstOpenSlice", "SetCOAlertSlice", "SetHolidaySlice", "SetSuperUserPwdSlice",
    /* 161 */ "SetHoliday", "SetDoorPassCardDE", "ReservedDoorPassCardDE", "SetAllowedCardDE", "ReservedAllowedCardDE", "DeleteAllowedCardDE", "SetBlackCardDE", "CheckCardExistsByType", "DeleteBlackCardDE", "DeleteDoorPassCardDE",
    /* 171 */ "ReadClockMoneySum", "ClearClockMoneySum", "SetPriceList", "ReadPriceList", "SetFixPrice", "ReadFixPrice", "SetDayMaxExpenditure", "ReadDayMaxExpenditure", "SetDayMaxConsumeTimes", "ReadDayMaxConsumeTimes",
    /* 181 */ "SetCardForegift", "ReadCardForegift", "SetAllowCharge", "QVAsyncSelect", "ReadLastCard", "ReadKeyboardPressKey", "ReadDoorState", "SetDoorOpen", "SetClockState", "SetAlarm",
    /* 191 */ "GetCardOnReader", "RealReadCard", "RealReadRecord", "RealReadRecordBack", "RealFeedback", "ReadDoorStateDE", "SetDoorOpenDE", "ReadCI7Value", "SetLockOpenTimeLen", "ReadLockOpenTimeLen",
    /* 201 */ "ReadDoorOpenState", "SetDoorOpenTimeoutAlarmState", "ControlOpenDoor", "SetSecurityCode", "SetClientCode", "ReadICCard", "ReadAllICCard", "WriteICCard", "WriteAllICCard", "WriteMatchICCard",
    /* 211 */ "ReadICCardEx", "WriteICCardEx", "WriteMatchICCardEx", "ClearICCard", "ReadCardMessage", "ReadCardMessageString", "WriteCardMessage", "WriteCardMessageString", "ReadICCardPassWord", "WriteICCardPassWord",
    /* 221 */ "ReadICCardSerialNo", "WriteNewICCard", "ReadNewICCard", "GetParamK44", "SetParamK44", "WriteGroupByteStation", "ReadGroupByteStation", "WriteGroupByteChecks", "ReadGroupByteChecks", "ReadCardManyGroupChecks",
    /* 231 */ "WriteCardManyGroupChecks", "BroadCastAllCard", "SetStateLampTime", "ReadStateLampTime", "InitK20", "SetProcessCardStyle", "ReadProcessCardStyle", "ReservedTerminalCommand", "PosRateTime", "RealReadState",
    /* 241 */ "RealAddMoney", "RealAnswerLossInfo", "CheckCRC16", "ReadAllStringRecord", "RealReadStringRecord", "RealReadStrRecord", "ReadFixMoneyOfZone", "SetFixMoneyOfZone", "ReadSystemCheck", "SetSystemCheck",
    /* 251 */ "ReadSystemMode", "SetSystemMode", "ReadSystemCardRange", "SetSystemCardRange", "GetCardListVer", "SetCardListVer", "SetAllowedCardX", "SetBlackCardX", "WatchDogTest", "ReadRAMData",
    /* 261 */ "WriteRAMByte", "ReadEEPROMData", "WriteEEPROMByte", "WriteEEPROMData", "ReadFlashPageData", "ReadFlashData", "WriteFlashPageData", "SwitchDataPage", "EnterTestMode", "SearchClockOnPort",
    /* 271 */ "GetAutoTranslateCardNo", "SetAutoTranslateCardNo", "GetReplyBuffer", "GetCommandBuffer", "GetNowText", "ReadClockModelName", "GetCardNoFormat", "SetCardNoFormat", "FormatCardNo", "EncodeListCard",
    /* 281 */ "EncodeListCardName", "DecodeListCard", "DecodeListCardName", "DecodeShortRecord", "DecodeBcdCard", "FormatListCardField", "FormatListCardFieldEF", "GetOutputCount", "WaitForInput", "IsValidHandle",
    /* 291 */ "WriteTestLog", "RegisiterCardList", "DelRegisiterCardList", "ReadRegisiterCardList", "SetTimerAndRight", "ReadTimerAndRight", "DelTimerAndRight", "RealReadRecordEx", "RealReadClockState", "RealSetClockState",
    /* 301 */ "ClockConfig", "CheckCardExists", "ReadCardParseStyle", "SetCardParseStyle", "ReadOEMMachineModel", "SetOEMMachineModel", "ModifyICAccessPassword", "ReadICSectorParameter", "SetICSectorParameter", "ReadICCardStyle",
    /* 311 */ "ReadICCardInfo", "WriteICCardInfo", "FormatRecordByType", "ReadCardManyGroupChecksK31", "WriteCardManyGroupChecksK31", "WriteCardMessageK31", "SetDinClockModel", "SetDinClockdModel", "SetDinClockTimes", "SetDinClockInfos",
    /* 321 */ "SetDinInfoDown", "ReadDinClockkModel", "ReadDinClockInfo", "ReadDinClockdModel", "ReadDinClockDinLev", "ReadDinStartEntTimeAndPrice", "SendComCmd", "SetGroupAID", "SetProvinceAID", "SetEnterpriseAID",
    /* 331 */ "SetConsumeKey", "SetChargeKey", "SetTACKey", "SetAreaCode", "RestoreFactorySetting", "GetAllowanceLimitMoney", "SetAllowanceLimitMoney", "GetAllowanceLimitTimes", "SetAllowanceLimitTimes", "SetPortParity",
    /* 341 */ "SetPortParamsEx", "USBSetDevicePWD", "USBGetDevicePWDState", "USBSetDevicePWDType", "USBSetDeviceState", "USBReadStatus", "USBGetVersion", "USBReadSerialNo", "USBReadBlock", "USBWriteBlock",
    /* 351 */ "USBSetSectorKeys", "USBReadSerialNoEx", "USBReadBlockEx", "USBWriteBlockEx", "USBIncrementValue", "USBDecrementValue", "USBTestStatus", "USBSetSectorKeysEx", "USBGetSerialNo", "USBGetBlockData",
    /* 361 */ "USBSetBlockData", "USBGetAccount", "USBSetAccount", "USBClearAccount", "USBSetCardPWD", "USBSetCardPWDAB", "MakeSimCommand", "GetUSBDevList", "SendSimpleCmd", "SendComUsbCmd",
    /* 371 */ "SendNewProtocolCmd", "GetSimCardSn", "SimRequest", "SimHalt", "SimAuthentication", "SimGetBlockData", "SimSetBlockData", "SimSetAccount", "SimClearAccount", "SimGetAccount",
    /* 381 */ "SimIncrement", "SimDecrement", "SimTransfer", "SimSetSectorKeys", "SimSetCardAB", "USBSetPWDSECTOR", "USBChargeICCard", "USBUnChargeICCard", "SendUsbNewCmd", "SimRequestSN",
    /* 391 */ "USBBlockCopyICCard", "QVDRealReadRecord", "QVDRealReadStringRecord", "QVDRealFeedback", "QVDRealFeedbackExt", "QVDClearAllRecord", "QVDReadManyRecord", "QVDReadPageCount", "QVDReadPageRecord", "QVDDelManyRecord",
    /* 401 */ "QVDReadRecordCount", "QVDClearWhiteCard", "QVDAddWhiteCard", "QVDEditWhiteCard", "QVDDelWhiteCard", "QVDReadWhiteCard", "QVDInitServer", "QVDGetServerVersion", "QVDReadClientParamter", "QVDSetClientParamter",
    /* 411 */ "QVDReadServerDateTime", "QVDSetServerDateTime", "QVDReadServerPriceNo", "QVDSetServerPriceNo", "QVDSetManagerCard", "QVDSetManagerPassword", "QVDServerMoneyUnit", "QVDVerifyRecord", "QVDSetOffLineAlarm", "QVDReadOffLineAlarm",
    /* 421 */ "QVDReadServerCardLength", "QVDSetServerCardLength", "QVDCardLockStatu", "QVDCallServer", "QVDSetServerID", "QVDSetTimeParam", "QVDReadWhiteCardCount", "QVDInitClientMoneyUnit", "SetHolidaytable", "Readholidaytabale",
    /* 431 */ "SetClockTimePeriodsK09", "ClearClockTimePeriodsK09", "ReadClockTimePeriodsK09", "SetAllowChargeUpperLimitK09", "ReadAllowChargeUpperLimitK09", "SetAllowChargeMoneyK09", "ReadAllowChargeMoneyK09", "SetAllowChargePeriodsK09", "ReadAllowChargePeriodsK09", "ClearAllowChargePeriodsK09",
    /* 441 */ "SetClockTimePeriodsK09Ex", "ReadClockTimePeriodsK09Ex",
};

// A name inserted in the middle changes the place of those behind it: one put in after
// SetLinkCmdVerify would push GetAnsiCodePage from 3 to 4. Odd spellings such as Readholidaytabale
// or QVDCardLockStatu have to match letter for letter.
TEST(OldInterface, OperationNamesAndCountFollowTheInterfaceOrder) {
  // Both sizes are checked before the loop, and a mismatch ends the test: the loop is bounded by
  // the library's count but indexes the local list, so a shorter list would be read past its end.
  // An added operation needs a new entry in the list and a new number here and in the slot test.
  ASSERT_EQ(std::size(kExpectedOrder), 442u);
  ASSERT_EQ(kOldProtocolOperationCount, 442);
  // The message counts from one like the numbers in the list: index 10 is reported as operation
  // 11, SetPortRWCardTimeOut. A mismatch does not end the loop, so a shift shows as a run of
  // failures from the first moved name on.
  for (int i = 0; i < kOldProtocolOperationCount; ++i)
    EXPECT_STREQ(kOldProtocolOperationNames[i], kExpectedOrder[i]) << "operation " << i + 1;
}

TEST(OldInterface, EachOperationSitsInItsVtableSlotAfterTheThreeBaseOperations) {
  std::vector<size_t> slots;
// Expanded once per operation; of the five parts the name alone is used. The slots are collected
// in the order of the macro's list. Taking a member's address by name works while the name has a
// single overload, so an overloaded operation would stop the build here.
#define QV_OLD_BUILT_SLOT(name, result, params, args, failure) slots.push_back(testing::VtableSlot(&IOldQVProtocol::name));
  QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_BUILT_SLOT)
#undef QV_OLD_BUILT_SLOT
  EXPECT_EQ(testing::VtableSlot(&IOldQVProtocol::QueryInterface), 0u);
  // QueryInterface in slot 0 and Release in slot 2 leave room for one base operation between them,
  // so the first operation of the list, SetCurrentClockID, belongs in slot 3.
  EXPECT_EQ(testing::VtableSlot(&IOldQVProtocol::Release), 2u);
  ASSERT_EQ(slots.size(), 442u);
  // The last operation, index 441, must be in slot 444. An additional virtual function in between
  // would raise the slots of the operations after it by one, and the message names those affected.
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], i + 3) << kOldProtocolOperationNames[i];
}

TEST(OldInterface, QueryInterfaceAnswersItsOwnIdentifierOnly) {
  // The object is made as the guarded class but used through the interface pointer, as a caller in
  // another library would use it.
  ComPtr<IOldQVProtocol> driver(new GuardedOldQVProtocol());
  void* same = nullptr;
  ASSERT_EQ(driver->QueryInterface(kIID_IOldQVProtocol, &same), kQueryOk);
  EXPECT_EQ(same, driver.get());
  // A successful query adds a reference, which the caller has to give back; without this the
  // object would outlive the test. The void pointer is cast to the interface type that was asked
  // for.
  static_cast<IOldQVProtocol*>(same)->Release();
  // Starts from a value that is not null, so the null check below proves that the refused query
  // itself clears the pointer. The value is not used as an address.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(driver->QueryInterface(kIID_ICommClass, &other), kNoInterface);
  EXPECT_EQ(other, nullptr);
}

// A host's event sink that answers 42 until it fails the way an allocation does.
class FailingSink final : public IOldEventSink {
 public:
  // The answer 42 cannot be confused with the failure value 0 that the test expects once the sink
  // throws.
  intptr_t Send(const OldAsyncEvent&) override {
    if (fail) throw std::bad_alloc();
    return 42;
  }
  // Throws as Send does, so one flag covers both ways an event can reach the sink.
  bool Post(OldAsyncEvent) override {
    if (fail) throw std::bad_alloc();
    return true;
  }
  // Starts off, so that registering and the first notification work; the test sets it between two
  // calls on the same registration.
  bool fail = false;
};

TEST(OldInterface, AnExceptionInsideAnOperationGivesItsFailureValue) {
  ComPtr<IOldQVProtocol> driver(new GuardedOldQVProtocol());
  FailingSink sink;
  // The registration lands in slot 0, so the notifications below, made with handle 0 and the
  // registered event number 7, reach this sink.
  ASSERT_TRUE(driver->QVAsyncSelect(25, &sink, 0x400, 7));  // an unknown handle uses slot 0
  // With the last argument true the caller gets the sink's own answer. This shows that the sink is
  // connected; without it the zeros below could also come from an event that went nowhere.
  EXPECT_EQ(driver->NotifyAsyncEvent(0, 7, 0, true), 42);
  sink.fail = true;
  // The same call as before, with the sink now throwing: the bad_alloc ends inside the object, and
  // 0 takes the place of 42.
  EXPECT_EQ(driver->NotifyAsyncEvent(0, 7, 0, true), 0);
  // With the last argument false the result is 0 as well, so neither form lets the exception out
  // to the caller.
  EXPECT_EQ(driver->NotifyAsyncEvent(0, 7, 0, false), 0);
}

}  // namespace
}  // namespace qv
