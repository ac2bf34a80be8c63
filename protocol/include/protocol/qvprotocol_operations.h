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
  BUILT(CmdReadSchedulingDisplayString, (int32_t* enable, int32_t* option, uint8_t* data /* 1024 bytes */, int32_t* length)) \
  BUILT(CmdReadDeviceLogoBmp, (int32_t selector, uint8_t* buffer /* 1024 bytes */, int32_t* length)) \
  BUILT(CmdReadDisplaySetup, (int32_t selector, uint8_t* buffer /* 1024 bytes */, int32_t* length)) \
  BUILT(CmdReadTimeDisplayString, (int32_t selector, uint8_t* data /* 1024 bytes */, int32_t* length)) \
  BUILT(CmdReadClockInResult, (int32_t* kind, uint8_t* data /* 1024 bytes */, int32_t* length)) \
  /* 31 */ \
  BUILT(CmdReadClockMark, (int32_t* mark, uint8_t** block, int32_t* block_length)) \
  BUILT(CmdSetSchedulingDisplayString, (int32_t enable, int32_t option, const uint8_t* data, int32_t length)) \
  BUILT(CmdSetDeviceLogoBmp, (int32_t selector, const uint8_t* bitmap, int32_t count)) \
  BUILT(CmdSetDisplaySetup, (int32_t selector, const uint8_t* setup, int32_t count)) \
  BUILT(CmdSetTimeDisplayString, (int32_t selector, const uint8_t* data, int32_t length)) \
  BUILT(CmdSetCardResult, (int32_t kind, const uint8_t* data, int32_t length)) \
  BUILT(CmdSetClockMark, (int32_t mark, const char* text)) \
  BUILT(CmdSetDisplayScreen, (int32_t value, const uint8_t* text, int32_t length)) \
  BUILT(CmdSetDisplayScroll, (int32_t value, const uint8_t* text, int32_t length)) \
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
  BUILT(CmdReadBlockParam, (int32_t* first, int32_t* second, int32_t* third)) \
  BUILT(CmdRead0602, (int32_t index, uint8_t** block /* 16 bytes, malloc */)) \
  BUILT(CmdRead0641, (int32_t* byte_value, uint32_t* value)) \
  BUILT(CmdSetBlockParam, (int32_t first, int32_t second, int32_t third)) \
  BUILT(CmdSet0682, (int32_t index, const uint8_t* entry /* 16 bytes */)) \
  BUILT(CmdWriteDeviceICCardPassWord, (int32_t value, const uint8_t* first /* 6 bytes */, const uint8_t* second /* 6 bytes */)) \
  BUILT(CmdControlICCard, (int32_t control)) \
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
  BUILT(CmdReadDisplayContrast, (int32_t* contrast)) \
  BUILT(CmdSetDisplayContrast, (int32_t contrast)) \
  BUILT(CmdReadMFCardPasswordSelect, (int32_t* value)) \
  BUILT(CmdSetMFCardPassWordSelect, (int32_t value)) \
  PENDING(CmdReadDeviceListCard) \
  PENDING(CmdGetTypeAndMode) \
  PENDING(CmdSetTypeAndMode) \
  PENDING(CmdReadCOMInfo) \
  /* 101 */ \
  PENDING(CmdSetCOMInfo) \
  PENDING(CmdReadCOMInfo1) \
  PENDING(CmdSetCOMInfo1) \
  BUILT(CmdReadCardResultType, (int32_t* first, int32_t* second)) \
  BUILT(CmdSetCardResultType, (int32_t first, int32_t second)) \
  PENDING(CmdReadDeviceCustomMask) \
  PENDING(CmdSetDeviceCustomMask) \
  PENDING(CmdReadInterfaceParam) \
  PENDING(CmdSetInterfaceParam) \
  PENDING(CmdDownLoadNameList) \
  /* 111 */ \
  PENDING(ReadRemoteIP) \
  PENDING(SetRemoteIP) \
  PENDING(CmdControlDevice) \
  BUILT(CmdReadPowerONDislpyString, (uint8_t* data /* 1024 bytes */, int32_t* length)) \
  BUILT(CmdSetPowerONDislpyString, (const uint8_t* lines, int32_t length)) \
  BUILT(CmdReadDeviceLoginDisplayString, (char* first /* 1024 bytes */, char* second /* 1024 bytes */)) \
  BUILT(CmdSetDeviceLoginDisplayString, (const char* first, const char* second)) \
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
  BUILT(NewReadClockKeyAuth, (int32_t* value)) \
  BUILT(CmdSetClockKeyAuth, (int32_t value)) \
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
  BUILT(NewReadRealTimeCardType, (int32_t* value)) \
  BUILT(NewSetRealTimeCardType, (int32_t value)) \
  PENDING(NewReadSoundSet) \
  PENDING(NewSetSoundSet) \
  BUILT(NewsetStaticAuthor, (int32_t selector, int32_t count, const char* key_hex)) \
  BUILT(SetCPUCardKeySeed, (const char* first_hex, const char* second_hex)) \
  BUILT(NewReadConsumeCardNoMode, (int32_t* value)) \
  BUILT(NewSetConsumeCardNoMode, (int32_t value)) \
  BUILT(NewReadCPUTransactionFileInfo, (int32_t* file, int32_t* value, char* hex_text /* 1024 bytes */, int32_t* count)) \
  BUILT(NewSetCPUTransactionFileInfo, (int32_t file, int32_t value, const char* hex_text, int32_t unused)) \
  /* 161 */ \
  BUILT(NewReadAuthorMode, (int32_t* mode)) \
  BUILT(NewSetAuthorMode, (int32_t mode)) \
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
  BUILT(ReadBlackLightDisplayType, (int32_t* type)) \
  BUILT(SetBlackLightDisplayType, (int32_t type)) \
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
  BUILT(NewReadSchedulingDisplayString, (int32_t* enable, int32_t* option, char* text /* 1024 bytes */)) \
  BUILT(NewReadDeviceLogoBmp, (int32_t selector, uint8_t* buffer /* 1024 bytes */, int32_t* length)) \
  BUILT(ReadDisplaySetup, (int32_t selector, uint8_t* buffer /* 1024 bytes */, int32_t* length)) \
  BUILT(ReadDisplayBackLight, (int32_t* count, BackLightPeriod* periods /* kBackLightPeriods */)) \
  /* 231 */ \
  BUILT(NewReadTimeDisplayString, (int32_t selector, char* text /* 1024 bytes */)) \
  BUILT(ReadClockInResult, (int32_t* kind, char* text /* 1024 bytes */)) \
  BUILT(NewSetSchedulingDisplayString, (int32_t enable, int32_t option, const char* text)) \
  BUILT(NewSetDeviceLogoBmp, (int32_t selector, const uint8_t* bitmap, int32_t count)) \
  BUILT(SetDisplaySetup, (int32_t selector, const uint8_t* setup, int32_t count)) \
  BUILT(SetDisplayBackLight, (int32_t count, const BackLightPeriod* periods)) \
  BUILT(NewSetTimeDisplayString, (int32_t selector, const char* text, int32_t length)) \
  BUILT(SetCardResult, (int32_t kind, const char* text)) \
  BUILT(NewSetDisplayScreen, (int32_t value, const char* text, int32_t length)) \
  BUILT(NewSetDisplayScroll, (int32_t value, const char* text, int32_t length)) \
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
  BUILT(ReadBlockParam, (int32_t* first, int32_t* second, int32_t* third)) \
  BUILT(Read0602, (int32_t index, uint8_t** block /* 16 bytes, malloc */)) \
  BUILT(Read0641, (int32_t* byte_value, uint32_t* value)) \
  BUILT(SetBlockParam, (int32_t first, int32_t second, int32_t third)) \
  BUILT(Set0682, (int32_t index, const uint8_t* entry /* 16 bytes */)) \
  BUILT(WriteDeviceICCardPassWord, (int32_t value, const uint8_t* first /* 6 bytes */, const uint8_t* second /* 6 bytes */)) \
  BUILT(NewControlICCard, (int32_t control, int32_t unused1, int32_t unused2)) \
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
  BUILT(ReadClockMark, (int32_t* mark, uint8_t** block, int32_t* block_length)) \
  /* 291 */ \
  BUILT(SetClockMark, (int32_t mark, const char* text)) \
  BUILT(NewReadDisplayContrast, (int32_t* contrast)) \
  BUILT(NewSetDisplayContrast, (int32_t contrast)) \
  BUILT(ReadMFCardPasswordSelect, (int32_t* value)) \
  BUILT(SetMFCardPassWordSelect, (int32_t value)) \
  PENDING(ReadDeviceListCard) \
  PENDING(GetTypeAndMode) \
  PENDING(SetTypeAndMode) \
  PENDING(InsideNewReadCOMInfo) \
  PENDING(InsideNewSetCOMInfo) \
  /* 301 */ \
  PENDING(InsideNewReadCOMInfo1) \
  PENDING(InsideNewSetCOMInfo1) \
  BUILT(NewReadCardResultType, (int32_t* first, int32_t* second)) \
  BUILT(NewSetCardResultType, (int32_t first, int32_t second)) \
  PENDING(NewReadDeviceCustomMask) \
  PENDING(NewSetDeviceCustomMask) \
  PENDING(NewReadInterfaceParam) \
  PENDING(NewSetInterfaceParam) \
  PENDING(DownLoadNameList) \
  PENDING(NewReadRemoteIP) \
  /* 311 */ \
  PENDING(NewSetRemoteIP) \
  PENDING(NewControlDevice) \
  BUILT(NewReadPowerONDislpyString, (char* text /* 1024 bytes */)) \
  BUILT(NewSetPowerONDislpyString, (const char* text)) \
  BUILT(NewReadDeviceLoginDisplayString, (char* first /* 1024 bytes */, char* second /* 1024 bytes */)) \
  BUILT(NewSetDeviceLoginDisplayString, (const char* first, const char* second)) \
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
  BUILT(ReadClockKeyAuth, (int32_t* value)) \
  BUILT(SetClockKeyAuth, (int32_t value)) \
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
  BUILT(ReadRealTimeCardType, (int32_t* value)) \
  BUILT(SetRealTimeCardType, (int32_t value)) \
  PENDING(ReadSoundSet) \
  PENDING(SetSoundSet) \
  BUILT(setStaticAuthor, (int32_t selector, int32_t count, const char* key_hex)) \
  PENDING(SetManagerCardEx) \
  BUILT(SetCPUCardKeySeed2, (const char* first_hex, const char* second_hex)) \
  BUILT(ReadConsumeCardNoMode, (int32_t* value)) \
  BUILT(SetConsumeCardNoMode, (int32_t value)) \
  BUILT(ReadCPUTransactionFileInfo, (int32_t* file, int32_t* value, char* hex_text /* 1024 bytes */, int32_t* count)) \
  /* 361 */ \
  BUILT(SetCPUTransactionFileInfo, (int32_t file, int32_t value, const char* hex_text, int32_t unused)) \
  BUILT(ReadAuthorMode, (int32_t* mode)) \
  BUILT(SetAuthorMode, (int32_t mode)) \
  PENDING(ReadGroupByteChecks) \
  PENDING(WriteGroupByteChecks) \
  PENDING(DeleteRecrodBeforeDate) \
  PENDING(ReadRemoteIPEx) \
  PENDING(SetRemoteIPEx) \
  BUILT(ReadReaderAIDInfo, (AIDEntry* table /* kAIDEntries */)) \
  BUILT(SetReaderAIDInfo, (int32_t index, AIDEntry entry, int32_t entry_length)) \
  /* 371 */ \
  BUILT(ReadCheckCardParam, (int32_t* m1_param, int32_t* cpu_param, int32_t* third, int32_t* fourth)) \
  BUILT(SetCheckCardParam, (int32_t m1_param, int32_t cpu_param, int32_t third, int32_t fourth)) \
  BUILT(ReadM1CardFormatParam, (int32_t index, M1FormatEntry* entry)) \
  BUILT(SetM1CardFormatParam, (int32_t index, M1FormatEntry entry, int32_t in_use)) \
  BUILT(WriteRFIDCardPassword, (int32_t selector, const char* password_hex, int32_t length)) \
  BUILT(ReadCardGetValueMode, (int32_t* id_card, int32_t* ic_card, int32_t* telecom_card, int32_t* mobile_card)) \
  BUILT(SetCardGetValueMode, (int32_t first, int32_t second)) \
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
