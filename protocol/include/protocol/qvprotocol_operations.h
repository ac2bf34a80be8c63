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
  BUILT(ReadRecordStorageFormatEx, (int32_t* record_length, char* format /* 1024 bytes */)) \
  /* 41 */ \
  BUILT(ReadRecordReturnFormatEx, (int32_t* record_length, char* format /* 1024 bytes */)) \
  BUILT(BatchReadRecordEx, (int32_t mode, int32_t* count, int32_t position, int32_t* record_length, uint8_t* records /* 1024 bytes */)) \
  BUILT(CmdReadDeviceRecordTotal, (int32_t* first_count, int32_t* second_count)) \
  BUILT(SetRecordStorageFormatEx, (const char* format, int32_t record_length)) \
  BUILT(SetRecordReturnFormatEx, (int32_t record_length, const char* format)) \
  BUILT(ClearAllReadCard, (int32_t type, const uint8_t* count /* 4 bytes, most significant first */)) \
  BUILT(ReadNameListFormatEx, (int32_t* record_length, char* format /* 1024 bytes */)) \
  BUILT(CmdReadListCardTotal, (int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3, int32_t* count4)) \
  BUILT(SetNameListFormatEx, (const char* format, int32_t record_length)) \
  BUILT(CmdSetListCardTotal, (int32_t* maximum)) \
  /* 51 */ \
  BUILT(DeleteNameList, (int32_t list_type, const uint8_t* data, int32_t length)) \
  BUILT(CmdDownLoadCardList, (int32_t allowed, int32_t flags, int32_t entry_byte, const uint8_t* block /* 6 bytes or null */, int32_t count, int32_t length, const uint8_t* data)) \
  BUILT(TestListCard, (const char* card_number, int32_t* result, int32_t* value, uint8_t** block /* malloc, caller frees */)) \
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
  BUILT(CmdReadDeviceListCard, (int32_t* count, int32_t position, int32_t* record_length, uint8_t* entries /* 1024 bytes */, int32_t* data_length)) \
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
  BUILT(CmdDownLoadNameList, (int32_t count, int32_t record_length, const uint8_t* records, int32_t length)) \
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
  BUILT(CmdReadSpanTimeofPrice, (PriceSpanEntry* table /* 12 entries */, int32_t* count)) \
  BUILT(CmdSetSpanTimeofPrice, (const PriceSpanEntry* table /* 12 entries */, int32_t count)) \
  PENDING(CmdReadEnterpriseClockId) \
  PENDING(CmdSetEnterpriseClockId) \
  PENDING(NewReadClockAIDData) \
  PENDING(NewSetClockAIDData) \
  /* 131 */ \
  PENDING(NewReadClockKeyAuth) \
  PENDING(CmdSetClockKeyAuth) \
  BUILT(NewNameListDownLoad, (int32_t count, int32_t total_length, int32_t fill, const char* format, const NameListEntry* entries, int32_t highest_index)) \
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
  BUILT(SetTimePeriods, (int32_t count, const TimePeriodEntry* table /* 32 entries */)) \
  BUILT(ReadTimePeriods, (int32_t* count, TimePeriodEntry* table /* 32 entries */)) \
  BUILT(SendEndCommand, ()) \
  BUILT(ReadWeekProperty, (WeekPropertyEntry* table /* 7 entries */)) \
  BUILT(SetWeekProperty, (const WeekPropertyEntry* table /* 7 entries */)) \
  BUILT(ReadDayProperty, (int32_t* count, DayPropertyEntry* table /* 32 entries */)) \
  BUILT(SetDayProperty, (int32_t count, const DayPropertyEntry* table /* 32 entries */)) \
  BUILT(ReadTimeGroup, (int32_t* count, TimeGroupEntry* table /* 16 groups of 8 */)) \
  /* 171 */ \
  BUILT(SetTimeGroup, (int32_t count, const TimeGroupEntry* table /* 16 groups of 8 */)) \
  PENDING(ReadAutoCorrectTime) \
  PENDING(SetAutoCorrectTime) \
  PENDING(FixedUserParam) \
  BUILT(ReadRecordWarning, (int32_t* level)) \
  BUILT(SetRecordWarning, (int32_t level)) \
  BUILT(ReadDoorPassword, (int32_t door, int32_t* value, char* text /* 1024 bytes */)) \
  BUILT(SetDoorPassword, (int32_t door, int32_t value, const char* text)) \
  BUILT(ReadDoorTimeParam, (int32_t door, int32_t* value)) \
  BUILT(SetDoorTimeParam, (int32_t door, int32_t value)) \
  /* 181 */ \
  BUILT(ReadDoorControlParam, (int32_t door, int32_t* a, int32_t* b, int32_t* c, int32_t* d)) \
  BUILT(SetDoorControlParam, (int32_t door, int32_t a, int32_t b, int32_t c, int32_t d)) \
  BUILT(ReadDoorLinkageParam, (int32_t door, int32_t* value, int32_t* count, DoorLinkageEntry* table /* 8 entries */)) \
  BUILT(SetDoorLinkageParam, (int32_t door, int32_t value, int32_t count, const DoorLinkageEntry* table /* 8 entries */)) \
  PENDING(ConsumeMachineDeductMoney) \
  BUILT(RealControlDoor, (int32_t action)) \
  BUILT(RealReadDoorState, (int32_t* state)) \
  BUILT(ReadDoorReaderEnterType, (int32_t door, int32_t* type)) \
  BUILT(SetDoorReaderEnterType, (int32_t door, int32_t type)) \
  BUILT(ReadCardCountOfOpenDoor, (int32_t* count)) \
  /* 191 */ \
  BUILT(SetCardCountOfOpenDoor, (int32_t count)) \
  BUILT(ReadCardArrayOfOpenDoor, (int32_t number, int32_t* value, char* cards /* 10 slots of 16 bytes */)) \
  BUILT(SetCardArrayOfOpenDoor, (int32_t number, int32_t value, const char* cards /* 10 slots of 16 bytes */)) \
  BUILT(ReadCardFormatDirectory, (int32_t* value)) \
  BUILT(SetCardFormatDirectory, (int32_t value)) \
  PENDING(ReadBlackLightDisplayType) \
  PENDING(SetBlackLightDisplayType) \
  BUILT(ReadDoorOpenKind, (int32_t* kind)) \
  BUILT(SetDoorOpenKind, (int32_t kind)) \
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
  BUILT(ReadRecordSaveFormat, (int32_t* record_length, char* format /* 1024 bytes */)) \
  BUILT(ReadRecordReturnFormat, (int32_t* record_length, char* format /* 1024 bytes */)) \
  BUILT(ReadDeviceRecord, (int32_t mode, int32_t* count, int32_t position, int32_t* record_length, uint8_t* records /* 1024 bytes */)) \
  BUILT(ReadDeviceRecordTotal, (int32_t* first_count, int32_t* second_count)) \
  BUILT(SetRecordSaveFormat, (const char* format, int32_t record_length)) \
  BUILT(SetRecordReturnFormat, (int32_t record_length, const char* format)) \
  BUILT(DeleteRecord, (int32_t type, int32_t count)) \
  BUILT(ReadListCardSaveFormat, (int32_t* record_length, char* format /* 1024 bytes */)) \
  BUILT(ReadListCardTotal, (int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3, int32_t* count4)) \
  BUILT(SetListCardSaveForamt, (const char* format, int32_t record_length)) \
  /* 251 */ \
  BUILT(SetListCardTotal, (int32_t* maximum)) \
  BUILT(DownLoadCardList, (int32_t allowed, int32_t flags, int32_t entry_byte, const uint8_t* block /* 6 bytes or null */, int32_t count, int32_t length, const uint8_t* data)) \
  BUILT(NewTestListCard, (const char* card_number, int32_t* result, int32_t* value, uint8_t** block /* malloc, caller frees */)) \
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
  BUILT(ReadDeviceListCard, (int32_t* count, int32_t position, int32_t* record_length, uint8_t* entries /* 1024 bytes */, int32_t* data_length)) \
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
  BUILT(DownLoadNameList, (int32_t count, int32_t record_length, const uint8_t* records, int32_t length)) \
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
  BUILT(ReadSpanTimeofPrice, (PriceSpanEntry* table /* 12 entries */, int32_t* count)) \
  BUILT(SetSpanTimeofPrice, (PriceSpanTable table, int32_t count)) \
  PENDING(ReadEnterpriseClockId) \
  PENDING(SetEnterpriseClockId) \
  PENDING(ReadClockAIDData) \
  PENDING(SetClockAIDData) \
  /* 331 */ \
  PENDING(ReadClockKeyAuth) \
  PENDING(SetClockKeyAuth) \
  BUILT(NameListDownLoad, (int32_t count, int32_t total_length, int32_t fill, const char* format, const NameListEntry* entries, int32_t highest_index)) \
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
  BUILT(DeleteRecrodBeforeDate, (int32_t year, int32_t month, int32_t day, int32_t* count)) \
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
  BUILT(ReadDeviceNameListCount, (int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4, int32_t* value5, int32_t* value6, int32_t* value7)) \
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
  BUILT(ReadPhotoStorageInfo, (int32_t* record_max, int32_t* record_storage, int32_t* photo_last_index, int32_t* photo_type)) \
  BUILT(ReadPhotoInfo, (int32_t photo, int32_t* value)) \
  BUILT(ReadPhotoData, (int32_t first, int32_t second, int32_t third, uint8_t* photo /* 1024 bytes */)) \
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
