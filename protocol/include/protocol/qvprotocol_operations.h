// The operations of IQVProtocol in interface order (the device API library calls them by
// vtable slot, so the order below is the binary interface; never reorder or insert).
//
//   BUILT(Name, (parameters))  an operation whose command family is in place
//   PENDING(Name)              declared in its slot, answers kNotSupported (11) until its
//                              command family is built; searching for PENDING finds them all
//
// Every operation returns an int32_t result code. Buffer sizes of out-parameters are
// documented with each operation's implementation.
#pragma once

#define QV_IQVPROTOCOL_OPERATIONS(BUILT, PENDING) \
  /* 1 */ \
  BUILT(SetClockID, (int32_t clock_id)) \
  BUILT(SetCommClass, (ICommClass* comm, TConnectParams params)) \
  BUILT(ReadClockSerialNo, (uint8_t* id_bytes /* 1024 bytes */, char* serial_text /* 1024 bytes */)) \
  PENDING(CmdReadClockBaudRate) \
  PENDING(CmdReadLanIP) \
  PENDING(GetClockVersion) \
  PENDING(CmdSetDeviceID) \
  PENDING(CmdSetClockBaudRate) \
  PENDING(CmdSetLanIP) \
  BUILT(CmdReadClockTime, (double* date_time)) \
  /* 11 */ \
  PENDING(CmdReadCardTimeInterval) \
  PENDING(CmdReadAllDeviceWorkMode) \
  PENDING(CmdReadManagerCard) \
  BUILT(CmdSetClockTime, (double date_time)) \
  PENDING(CmdSetCardTimeInterval) \
  PENDING(CmdSetAllDeviceWorkMode) \
  PENDING(CmdSetManagerCard) \
  PENDING(CmdSetManagerCardEx) \
  PENDING(CmdInitDeviceSetting2) \
  PENDING(SetK20StaticIP) \
  /* 21 */ \
  PENDING(CmdInitDeviceSetting) \
  PENDING(CmdReadDeviceScheduling) \
  PENDING(CmdReadDeviceGroupSetup) \
  PENDING(CmdSetDeviceScheduling) \
  PENDING(CmdSetDeviceGroupSetup) \
  PENDING(CmdReadSchedulingDisplayString) \
  PENDING(CmdReadDeviceLogoBmp) \
  PENDING(CmdReadDisplaySetup) \
  PENDING(CmdReadTimeDisplayString) \
  PENDING(CmdReadClockInResult) \
  /* 31 */ \
  PENDING(CmdReadClockMark) \
  PENDING(CmdSetSchedulingDisplayString) \
  PENDING(CmdSetDeviceLogoBmp) \
  PENDING(CmdSetDisplaySetup) \
  PENDING(CmdSetTimeDisplayString) \
  PENDING(CmdSetCardResult) \
  PENDING(CmdSetClockMark) \
  PENDING(CmdSetDisplayScreen) \
  PENDING(CmdSetDisplayScroll) \
  PENDING(ReadRecordStorageFormatEx) \
  /* 41 */ \
  PENDING(ReadRecordReturnFormatEx) \
  PENDING(BatchReadRecordEx) \
  PENDING(CmdReadDeviceRecordTotal) \
  PENDING(SetRecordStorageFormatEx) \
  PENDING(SetRecordReturnFormatEx) \
  PENDING(ClearAllReadCard) \
  PENDING(ReadNameListFormatEx) \
  PENDING(CmdReadListCardTotal) \
  PENDING(SetNameListFormatEx) \
  PENDING(CmdSetListCardTotal) \
  /* 51 */ \
  PENDING(DeleteNameList) \
  PENDING(CmdDownLoadCardList) \
  PENDING(TestListCard) \
  PENDING(CmdReadBlockParam) \
  PENDING(CmdRead0602) \
  PENDING(CmdRead0641) \
  PENDING(CmdSetBlockParam) \
  PENDING(CmdSet0682) \
  PENDING(CmdWriteDeviceICCardPassWord) \
  PENDING(CmdControlICCard) \
  /* 61 */ \
  PENDING(CmdReadWordBmp) \
  PENDING(CmdReadWordParam) \
  PENDING(CmdWriteWordBmp) \
  PENDING(CmdWriteWordParam) \
  PENDING(CmdWriteWordPage) \
  PENDING(CmdReadRing) \
  PENDING(CmdReadStateLampTime) \
  PENDING(CmdReadDoorParam) \
  PENDING(CmdRead0841) \
  PENDING(CmdSetRing) \
  /* 71 */ \
  PENDING(CmdSetStateLampTime) \
  PENDING(CmdSetDoorParam) \
  PENDING(CmdSetAlarm) \
  PENDING(CmdReadDeviceSerial) \
  PENDING(CmdReadLanIPAndMac) \
  PENDING(CmdReadDeviceTypeAndEdition) \
  PENDING(CmdReadMemory) \
  PENDING(CmdReadSystemInfo) \
  PENDING(CmdSetDeviceSerial) \
  PENDING(CmdSetDeviceIP) \
  /* 81 */ \
  PENDING(CmdSetDeviceTypeAndEdition) \
  PENDING(CmdWriteMemory) \
  PENDING(CmdFlushCard) \
  PENDING(CmdDeviceFunction) \
  PENDING(CmdWatchDog) \
  PENDING(InsideNewReadDeviceTypeEx) \
  PENDING(InsideNewSetDeviceTypeEx) \
  PENDING(CmdUpgrade) \
  PENDING(CmdAutoUpgrade) \
  PENDING(CmdNormalWork) \
  /* 91 */ \
  PENDING(CmdWriteUpgrade) \
  PENDING(ReadWordBlock) \
  PENDING(CmdReadDisplayContrast) \
  PENDING(CmdSetDisplayContrast) \
  PENDING(CmdReadMFCardPasswordSelect) \
  PENDING(CmdSetMFCardPassWordSelect) \
  PENDING(CmdReadDeviceListCard) \
  PENDING(CmdGetTypeAndMode) \
  PENDING(CmdSetTypeAndMode) \
  PENDING(CmdReadCOMInfo) \
  /* 101 */ \
  PENDING(CmdSetCOMInfo) \
  PENDING(CmdReadCOMInfo1) \
  PENDING(CmdSetCOMInfo1) \
  PENDING(CmdReadCardResultType) \
  PENDING(CmdSetCardResultType) \
  PENDING(CmdReadDeviceCustomMask) \
  PENDING(CmdSetDeviceCustomMask) \
  PENDING(CmdReadInterfaceParam) \
  PENDING(CmdSetInterfaceParam) \
  PENDING(CmdDownLoadNameList) \
  /* 111 */ \
  PENDING(ReadRemoteIP) \
  PENDING(SetRemoteIP) \
  PENDING(CmdControlDevice) \
  PENDING(CmdReadPowerONDislpyString) \
  PENDING(CmdSetPowerONDislpyString) \
  PENDING(CmdReadDeviceLoginDisplayString) \
  PENDING(CmdSetDeviceLoginDisplayString) \
  BUILT(SendEndChar, ()) \
  PENDING(CmdReadCOMOuterModule) \
  PENDING(CmdSetCOMOuterModule) \
  /* 121 */ \
  PENDING(CmdReadConsumeFixPrice) \
  PENDING(CmdSetConsumeFixPrice) \
  PENDING(CmdReadPriceOfmenu) \
  PENDING(CmdSetPriceOfmenu) \
  PENDING(CmdReadSpanTimeofPrice) \
  PENDING(CmdSetSpanTimeofPrice) \
  PENDING(CmdReadEnterpriseClockId) \
  PENDING(CmdSetEnterpriseClockId) \
  PENDING(NewReadClockAIDData) \
  PENDING(NewSetClockAIDData) \
  /* 131 */ \
  PENDING(NewReadClockKeyAuth) \
  PENDING(CmdSetClockKeyAuth) \
  PENDING(NewNameListDownLoad) \
  PENDING(NewReadConsumeTimeSpan) \
  PENDING(NewSetConsumeTimeSpan) \
  PENDING(NewReadConsumeTimes) \
  PENDING(NewSetConsumeTimes) \
  PENDING(NewReadperConsumelimit) \
  PENDING(NewSetperConsumelimit) \
  PENDING(NewReadDayConsumelimit) \
  /* 141 */ \
  PENDING(NewSetDayConsumelimit) \
  PENDING(NewRealtimeContranmitQry) \
  PENDING(NewRealtimeBack) \
  PENDING(NewGetWorkModelSta) \
  PENDING(NewSetWorkModelSta) \
  PENDING(NewGetCurrentWorkModelSta) \
  PENDING(NewGetConsumetimeParam) \
  PENDING(NewSetConsumetimeParam) \
  PENDING(NewReadCardContrParam) \
  PENDING(NewSetCardContrParam) \
  /* 151 */ \
  PENDING(NewReadRealTimeCardType) \
  PENDING(NewSetRealTimeCardType) \
  PENDING(NewReadSoundSet) \
  PENDING(NewSetSoundSet) \
  PENDING(NewsetStaticAuthor) \
  PENDING(SetCPUCardKeySeed) \
  PENDING(NewReadConsumeCardNoMode) \
  PENDING(NewSetConsumeCardNoMode) \
  PENDING(NewReadCPUTransactionFileInfo) \
  PENDING(NewSetCPUTransactionFileInfo) \
  /* 161 */ \
  PENDING(NewReadAuthorMode) \
  PENDING(NewSetAuthorMode) \
  PENDING(SetTimePeriods) \
  PENDING(ReadTimePeriods) \
  BUILT(SendEndCommand, ()) \
  PENDING(ReadWeekProperty) \
  PENDING(SetWeekProperty) \
  PENDING(ReadDayProperty) \
  PENDING(SetDayProperty) \
  PENDING(ReadTimeGroup) \
  /* 171 */ \
  PENDING(SetTimeGroup) \
  PENDING(ReadAutoCorrectTime) \
  PENDING(SetAutoCorrectTime) \
  PENDING(FixedUserParam) \
  PENDING(ReadRecordWarning) \
  PENDING(SetRecordWarning) \
  PENDING(ReadDoorPassword) \
  PENDING(SetDoorPassword) \
  PENDING(ReadDoorTimeParam) \
  PENDING(SetDoorTimeParam) \
  /* 181 */ \
  PENDING(ReadDoorControlParam) \
  PENDING(SetDoorControlParam) \
  PENDING(ReadDoorLinkageParam) \
  PENDING(SetDoorLinkageParam) \
  PENDING(ConsumeMachineDeductMoney) \
  PENDING(RealControlDoor) \
  PENDING(RealReadDoorState) \
  PENDING(ReadDoorReaderEnterType) \
  PENDING(SetDoorReaderEnterType) \
  PENDING(ReadCardCountOfOpenDoor) \
  /* 191 */ \
  PENDING(SetCardCountOfOpenDoor) \
  PENDING(ReadCardArrayOfOpenDoor) \
  PENDING(SetCardArrayOfOpenDoor) \
  PENDING(ReadCardFormatDirectory) \
  PENDING(SetCardFormatDirectory) \
  PENDING(ReadBlackLightDisplayType) \
  PENDING(SetBlackLightDisplayType) \
  PENDING(ReadDoorOpenKind) \
  PENDING(SetDoorOpenKind) \
  PENDING(NewRealReadRecord) \
  /* 201 */ \
  PENDING(NewRealFeedBack) \
  PENDING(ReadDeviceID) \
  PENDING(ReadClockBaudRate) \
  PENDING(ReadLanIP2) \
  PENDING(ReadLanIP) \
  PENDING(GetClockVersion2) \
  PENDING(SetDeviceID) \
  PENDING(SetClockBaudRate) \
  PENDING(InsideNewSetLanIP) \
  PENDING(InsideNewSetDeviceTypeString) \
  /* 211 */ \
  BUILT(ReadClockTime, (double* date_time)) \
  PENDING(ReadCardTimeInterval) \
  PENDING(ReadAllDeviceWorkMode) \
  PENDING(ReadManagerCard) \
  PENDING(ReadManagerCardEx) \
  BUILT(SetClockTime, (double date_time)) \
  PENDING(SetCardTimeInterval) \
  PENDING(SetAllDeviceWorkMode) \
  PENDING(SetManagerCard) \
  PENDING(InitDeviceSetting) \
  /* 221 */ \
  PENDING(NewReadDeviceScheduling) \
  PENDING(ReadDeviceWorkTime) \
  PENDING(NewReadDeviceGroupSetup) \
  PENDING(NewSetDeviceScheduling) \
  PENDING(WriteDeviceWorkTime) \
  PENDING(NewSetDeviceGroupSetup) \
  PENDING(NewReadSchedulingDisplayString) \
  PENDING(NewReadDeviceLogoBmp) \
  PENDING(ReadDisplaySetup) \
  PENDING(ReadDisplayBackLight) \
  /* 231 */ \
  PENDING(NewReadTimeDisplayString) \
  PENDING(ReadClockInResult) \
  PENDING(NewSetSchedulingDisplayString) \
  PENDING(NewSetDeviceLogoBmp) \
  PENDING(SetDisplaySetup) \
  PENDING(SetDisplayBackLight) \
  PENDING(NewSetTimeDisplayString) \
  PENDING(SetCardResult) \
  PENDING(NewSetDisplayScreen) \
  PENDING(NewSetDisplayScroll) \
  /* 241 */ \
  PENDING(ReadRecordSaveFormat) \
  PENDING(ReadRecordReturnFormat) \
  PENDING(ReadDeviceRecord) \
  PENDING(ReadDeviceRecordTotal) \
  PENDING(SetRecordSaveFormat) \
  PENDING(SetRecordReturnFormat) \
  PENDING(DeleteRecord) \
  PENDING(ReadListCardSaveFormat) \
  PENDING(ReadListCardTotal) \
  PENDING(SetListCardSaveForamt) \
  /* 251 */ \
  PENDING(SetListCardTotal) \
  PENDING(DownLoadCardList) \
  PENDING(NewTestListCard) \
  PENDING(ReadBlockParam) \
  PENDING(Read0602) \
  PENDING(Read0641) \
  PENDING(SetBlockParam) \
  PENDING(Set0682) \
  PENDING(WriteDeviceICCardPassWord) \
  PENDING(NewControlICCard) \
  /* 261 */ \
  PENDING(NewReadWordBmp) \
  PENDING(NewReadWordParam) \
  PENDING(NewWriteWordBmp) \
  PENDING(NewWriteWordParam) \
  PENDING(NewWriteWordPage) \
  PENDING(ReadRing) \
  PENDING(ReadStateLampTime) \
  PENDING(ReadDoorParam) \
  PENDING(Read0841) \
  PENDING(SetRing) \
  /* 271 */ \
  PENDING(SetStateLampTime) \
  PENDING(SetDoorParam) \
  PENDING(SetAlarm) \
  PENDING(PrivateReadDeviceSerial) \
  PENDING(PrivateReadLanIPAndMac) \
  PENDING(PrivateReadDeviceTypeAndEdition) \
  PENDING(PrivateReadMemory) \
  PENDING(PrivateReadSystemInfo) \
  PENDING(PrivateSetDeviceSerial) \
  PENDING(SetDeviceIP) \
  /* 281 */ \
  PENDING(PrivateSetDeviceTypeAndEdition) \
  PENDING(PrivateWriteMemory) \
  PENDING(PrivateFlushCard) \
  PENDING(PrivateDeviceFunction) \
  PENDING(PrivateWatchDog) \
  PENDING(PrivateUpgrade) \
  PENDING(PrivateAutoUpgrade) \
  PENDING(PrivateNormalWork) \
  PENDING(PrivateWriteUpgrade) \
  PENDING(ReadClockMark) \
  /* 291 */ \
  PENDING(SetClockMark) \
  PENDING(NewReadDisplayContrast) \
  PENDING(NewSetDisplayContrast) \
  PENDING(ReadMFCardPasswordSelect) \
  PENDING(SetMFCardPassWordSelect) \
  PENDING(ReadDeviceListCard) \
  PENDING(GetTypeAndMode) \
  PENDING(SetTypeAndMode) \
  PENDING(InsideNewReadCOMInfo) \
  PENDING(InsideNewSetCOMInfo) \
  /* 301 */ \
  PENDING(InsideNewReadCOMInfo1) \
  PENDING(InsideNewSetCOMInfo1) \
  PENDING(NewReadCardResultType) \
  PENDING(NewSetCardResultType) \
  PENDING(NewReadDeviceCustomMask) \
  PENDING(NewSetDeviceCustomMask) \
  PENDING(NewReadInterfaceParam) \
  PENDING(NewSetInterfaceParam) \
  PENDING(DownLoadNameList) \
  PENDING(NewReadRemoteIP) \
  /* 311 */ \
  PENDING(NewSetRemoteIP) \
  PENDING(NewControlDevice) \
  PENDING(NewReadPowerONDislpyString) \
  PENDING(NewSetPowerONDislpyString) \
  PENDING(NewReadDeviceLoginDisplayString) \
  PENDING(NewSetDeviceLoginDisplayString) \
  PENDING(InsideNewReadCOMOuterModule) \
  PENDING(InsideNewSetCOMOuterModule) \
  PENDING(GetClockModel) \
  PENDING(SetDeviceTypeEx) \
  /* 321 */ \
  PENDING(ReadConsumeFixPrice) \
  PENDING(SetConsumeFixPrice) \
  PENDING(ReadPriceOfmenu) \
  PENDING(SetPriceOfmenu) \
  PENDING(ReadSpanTimeofPrice) \
  PENDING(SetSpanTimeofPrice) \
  PENDING(ReadEnterpriseClockId) \
  PENDING(SetEnterpriseClockId) \
  PENDING(ReadClockAIDData) \
  PENDING(SetClockAIDData) \
  /* 331 */ \
  PENDING(ReadClockKeyAuth) \
  PENDING(SetClockKeyAuth) \
  PENDING(NameListDownLoad) \
  PENDING(ReadConsumeTimeSpan) \
  PENDING(SetConsumeTimeSpan) \
  PENDING(ReadDayConsumeTimes) \
  PENDING(SetDayConsumeTimes) \
  PENDING(ReadperConsumelimit) \
  PENDING(SetperConsumelimit) \
  PENDING(ReadDayConsumelimit) \
  /* 341 */ \
  PENDING(SetDayConsumelimit) \
  PENDING(RealtimeContranmitQry) \
  PENDING(RealtimeBack) \
  PENDING(GetWorkModelSta) \
  PENDING(SetWorkModelSta) \
  PENDING(GetCurrentWorkModelSta) \
  PENDING(GetConsumetimeParam) \
  PENDING(SetConsumetimeParam) \
  PENDING(ReadCardContrParam) \
  PENDING(SetCardContrParam) \
  /* 351 */ \
  PENDING(ReadRealTimeCardType) \
  PENDING(SetRealTimeCardType) \
  PENDING(ReadSoundSet) \
  PENDING(SetSoundSet) \
  PENDING(setStaticAuthor) \
  PENDING(SetManagerCardEx) \
  PENDING(SetCPUCardKeySeed2) \
  PENDING(ReadConsumeCardNoMode) \
  PENDING(SetConsumeCardNoMode) \
  PENDING(ReadCPUTransactionFileInfo) \
  /* 361 */ \
  PENDING(SetCPUTransactionFileInfo) \
  PENDING(ReadAuthorMode) \
  PENDING(SetAuthorMode) \
  PENDING(ReadGroupByteChecks) \
  PENDING(WriteGroupByteChecks) \
  PENDING(DeleteRecrodBeforeDate) \
  PENDING(ReadRemoteIPEx) \
  PENDING(SetRemoteIPEx) \
  PENDING(ReadReaderAIDInfo) \
  PENDING(SetReaderAIDInfo) \
  /* 371 */ \
  PENDING(ReadCheckCardParam) \
  PENDING(SetCheckCardParam) \
  PENDING(ReadM1CardFormatParam) \
  PENDING(SetM1CardFormatParam) \
  PENDING(WriteRFIDCardPassword) \
  PENDING(ReadCardGetValueMode) \
  PENDING(SetCardGetValueMode) \
  PENDING(ReadDeviceNameListCount) \
  PENDING(BroadCastSetIP) \
  PENDING(BroadCastSetK20StaticIP) \
  /* 381 */ \
  PENDING(ReadK20IP) \
  PENDING(BroadCastDisableDeviceUpLoad) \
  PENDING(BroadCastSetUpLoadRemoteIP) \
  PENDING(BroadCastSetUpLoadRemoteDNS) \
  PENDING(DisableDeviceUpLoad) \
  PENDING(SetUpLoadRemoteIP) \
  PENDING(SetUpLoadRemoteDNS) \
  PENDING(ReadRemoteIPorDNS) \
  PENDING(ReadClockApplicationMode) \
  PENDING(SetClockApplicationMode) \
  /* 391 */ \
  PENDING(ReadConsumeStrategy) \
  PENDING(SetConsumeStrategy) \
  PENDING(RealControlDevice) \
  PENDING(ReadEMAPKey) \
  PENDING(SetEMAPKey) \
  PENDING(ChangeStrategyCHSorEn) \
  PENDING(ReadPhotoStorageInfo) \
  PENDING(ReadPhotoInfo) \
  PENDING(ReadPhotoData) \
  PENDING(ReadPhotoType) \
  /* 401 */ \
  PENDING(SetPhotoType) \
  PENDING(ReadClockWIFI) \
  PENDING(SetClockWIFI) \
  PENDING(GetClockWIFIID) \
  PENDING(SetClockWIFIID) \
  PENDING(SetOnlineIP) \
  PENDING(ReadWhiteCardControl) \
  PENDING(SetWhiteCardControl) \
  PENDING(ReadDinnerParam) \
  PENDING(SetDinnerParam) \
  /* 411 */ \
  PENDING(ReadReserveMode) \
  PENDING(WriteReserveMode) \
  PENDING(ReadVerifyMode) \
  PENDING(WriteVerifyMode) \
  PENDING(SetLanIPAndMac2) \
  /* end */

// Number of operations after QueryInterface, AddRef and Release.
#define QV_IQVPROTOCOL_OPERATION_COUNT 415
