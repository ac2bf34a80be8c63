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
  BUILT(CmdReadLanIP, (uint8_t* ip /* 4 bytes */, uint8_t* mask /* 4 */, uint8_t* gateway /* 4 */, int32_t* port1, int32_t* port2, uint8_t* setting, uint8_t* mac /* 6 */)) \
  PENDING(GetClockVersion) \
  PENDING(CmdSetDeviceID) \
  PENDING(CmdSetClockBaudRate) \
  BUILT(CmdSetLanIP, (int32_t selector, const uint8_t* value, int32_t value_length)) \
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
  BUILT(CmdReadWordBmp, (const char* character /* 2 bytes used */, uint8_t** bitmap /* malloc'd, caller frees */, int32_t* bitmap_length /* may be NULL */)) \
  BUILT(CmdReadWordParam, (uint8_t* param, int32_t* value2, int32_t* value3)) \
  BUILT(CmdWriteWordBmp, (const uint8_t* code /* 2 bytes */, const uint8_t* bitmap /* 32 bytes */)) \
  BUILT(CmdWriteWordParam, (int32_t param, int32_t value)) \
  BUILT(CmdWriteWordPage, (uint32_t page, int32_t kind, const uint8_t* page_data /* 256 bytes */)) \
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
  BUILT(CmdWatchDog, (int32_t value)) \
  PENDING(InsideNewReadDeviceTypeEx) \
  PENDING(InsideNewSetDeviceTypeEx) \
  BUILT(CmdUpgrade, (int32_t* state)) \
  BUILT(CmdAutoUpgrade, (char** version /* malloc'd, caller frees */, uint8_t** info /* malloc'd, NUL behind, caller frees */, int32_t* info_length /* may be NULL */)) \
  BUILT(CmdNormalWork, ()) \
  /* 91 */ \
  BUILT(CmdWriteUpgrade, (uint32_t offset, uint32_t total_length, const uint8_t* block /* 256 bytes */)) \
  BUILT(ReadWordBlock, (int32_t block, uint8_t** data /* malloc'd 256 bytes, caller frees */)) \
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
  BUILT(ReadRemoteIP, (char* address /* 1024 bytes */, int32_t* port, uint8_t* flags, uint8_t* rest /* 1024 bytes */, int32_t* rest_length)) \
  BUILT(SetRemoteIP, (const char* address, int32_t port, int32_t flags, const uint8_t* extra, int32_t extra_length)) \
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
  BUILT(NewRealtimeContranmitQry, (TRealTimeQueryRecord* record)) \
  BUILT(NewRealtimeBack, (const char* card_number, int32_t kind, int32_t value1, int32_t value2, int32_t value3)) \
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
  BUILT(NewRealReadRecord, (int32_t hex_card, uint8_t* present, TRealTimeRecord* record)) \
  /* 201 */ \
  BUILT(NewRealFeedBack, (int32_t hex_card, int32_t kind, const char* text, const char* card_number, int32_t value1, int32_t value2, int32_t value3, int32_t unused)) \
  PENDING(ReadDeviceID) \
  PENDING(ReadClockBaudRate) \
  BUILT(ReadLanIP2, (uint8_t* ip /* 4 bytes */, uint8_t* mask /* 4 */, uint8_t* gateway /* 4 */, int32_t* port1, int32_t* port2, uint8_t* setting, uint8_t* mac /* 6 */)) \
  BUILT(ReadLanIP, (uint8_t* ip /* 4 bytes */, uint8_t* mask /* 4 */, uint8_t* gateway /* 4 */, int32_t* port1, int32_t* port2, uint8_t* setting, uint8_t* mac /* 6 */)) \
  PENDING(GetClockVersion2) \
  PENDING(SetDeviceID) \
  PENDING(SetClockBaudRate) \
  BUILT(InsideNewSetLanIP, (int32_t selector, const char* text)) \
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
  BUILT(NewReadWordBmp, (const char* character /* 2 bytes used */, uint8_t** bitmap /* malloc'd, caller frees */, int32_t* bitmap_length /* may be NULL */)) \
  BUILT(NewReadWordParam, (uint8_t* param, int32_t* value2, int32_t* value3)) \
  BUILT(NewWriteWordBmp, (const uint8_t* code /* 2 bytes */, const uint8_t* bitmap /* 32 bytes */)) \
  BUILT(NewWriteWordParam, (int32_t param, int32_t value)) \
  BUILT(NewWriteWordPage, (uint32_t page, int32_t kind, const uint8_t* page_data /* 256 bytes */)) \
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
  BUILT(PrivateWatchDog, (int32_t value)) \
  BUILT(PrivateUpgrade, (int32_t* state)) \
  BUILT(PrivateAutoUpgrade, (char** version /* malloc'd, caller frees */, uint8_t** info /* malloc'd, NUL behind, caller frees */, int32_t* info_length /* may be NULL */)) \
  BUILT(PrivateNormalWork, ()) \
  BUILT(PrivateWriteUpgrade, (uint32_t offset, uint32_t total_length, const uint8_t* block /* 256 bytes */)) \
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
  BUILT(NewReadRemoteIP, (char* address /* 1024 bytes */, int32_t* port, uint8_t* flags, uint8_t* rest /* 1024 bytes */, int32_t* rest_length)) \
  /* 311 */ \
  BUILT(NewSetRemoteIP, (const char* address, int32_t port, int32_t flags, const uint8_t* extra, int32_t extra_length)) \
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
  BUILT(RealtimeContranmitQry, (TRealTimeQueryRecord* record)) \
  BUILT(RealtimeBack, (const char* card_number, int32_t kind, int32_t value1, int32_t value2, int32_t value3)) \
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
  BUILT(ReadRemoteIPEx, (char* address /* 1024 bytes */, int32_t* port, int32_t* mode, int32_t* option_bit6, int32_t* use, uint8_t* rest /* 1024 bytes */, int32_t* rest_length)) \
  BUILT(SetRemoteIPEx, (const char* address, int32_t port, int32_t mode, int32_t option_bit6, int32_t use, const uint8_t* extra, int32_t extra_length)) \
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
  BUILT(BroadCastSetIP, (const char* ip, const char* mask, int64_t serial, const char* gateway, int32_t port, int32_t selector)) \
  BUILT(BroadCastSetK20StaticIP, (int32_t device_address, const char* ip, const char* mask, const char* gateway, int32_t port_at_14, int32_t port_at_12, int32_t setting, const char* mac)) \
  /* 381 */ \
  BUILT(ReadK20IP, (int32_t device_address, uint8_t* ip /* 4 bytes */, uint8_t* mask /* 4 */, uint8_t* gateway /* 4 */, int32_t* port1, int32_t* port2, uint8_t* setting, uint8_t* mac /* 6 */)) \
  BUILT(BroadCastDisableDeviceUpLoad, (int64_t serial)) \
  BUILT(BroadCastSetUpLoadRemoteIP, (const char* address, int32_t port, int64_t serial, int32_t option_bit6, int32_t use)) \
  BUILT(BroadCastSetUpLoadRemoteDNS, (const char* name, int32_t port, int64_t serial, int32_t option_bit6, int32_t use, int32_t name_only, const char* address1, const char* address2)) \
  BUILT(DisableDeviceUpLoad, ()) \
  BUILT(SetUpLoadRemoteIP, (const char* address, int32_t port, int32_t option_bit6, int32_t use, int32_t unused)) \
  BUILT(SetUpLoadRemoteDNS, (const char* name, int32_t port, int32_t option_bit6, int32_t use, int32_t name_only, const char* address1, const char* address2)) \
  BUILT(ReadRemoteIPorDNS, (int32_t* upload_on, char* address /* 1024 bytes */, int32_t* port, int32_t* option_bit6, int32_t* use, int32_t* dns_form, char* name /* 1024 bytes */, int32_t* name_only, char* address1 /* 1024 bytes */, char* address2 /* 1024 bytes */)) \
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
  BUILT(ReadClockWIFI, (uint8_t* index /* in and out */, uint8_t* security, char* network /* 32 bytes */, char* key /* 32 bytes */)) \
  BUILT(SetClockWIFI, (int32_t index, int32_t security, const char* network, const char* key)) \
  BUILT(GetClockWIFIID, (uint8_t* id)) \
  BUILT(SetClockWIFIID, (int32_t id)) \
  BUILT(SetOnlineIP, (const char* address, int32_t port)) \
  PENDING(ReadWhiteCardControl) \
  PENDING(SetWhiteCardControl) \
  PENDING(ReadDinnerParam) \
  PENDING(SetDinnerParam) \
  /* 411 */ \
  PENDING(ReadReserveMode) \
  PENDING(WriteReserveMode) \
  PENDING(ReadVerifyMode) \
  PENDING(WriteVerifyMode) \
  BUILT(SetLanIPAndMac2, (uint32_t ip, uint32_t mask, uint32_t gateway, const uint8_t* mac /* 6 bytes */, int32_t port1, int32_t port2, int32_t setting, int32_t device_number)) \
  /* end */

// Number of operations after QueryInterface, AddRef and Release.
#define QV_IQVPROTOCOL_OPERATION_COUNT 415
