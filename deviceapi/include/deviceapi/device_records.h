/* The records the device API hands to hosts: the decoded device record (TDeviceRecord) and its
 * block of 16, and the two first-generation layouts that records of a current-protocol device
 * are converted into (the 231-byte batch record and the 461-byte full record TAllRecord), and
 * the 356-byte name-list entry TNameListEntry.
 * Byte-packed, little-endian integers; text fields are GBK bytes, NUL-padded, and carry no
 * terminator when the text fills the field. Every offset is part of the host interface.
 * Included by deviceapi/quorvanex.h; usable from C and C++. */
#ifndef QUORVANEX_DEVICE_RECORDS_H
#define QUORVANEX_DEVICE_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QV_RECORD_ASSERT(condition, message) static_assert(condition, message)
#else
#define QV_RECORD_ASSERT(condition, message) _Static_assert(condition, message)
#endif

#define QV_DEVICE_RECORDS_PER_BLOCK 16
#define QV_NAME_LIST_ENTRIES_PER_BLOCK 16

#pragma pack(push, 1)

/* One decoded attendance, door or consumption record. A field no code of the device's record
 * format filled is zero. */
typedef struct TDeviceRecord {
  char CardNo[16];            /* card number: hex or decimal digits */
  char EmpNo[17];             /* employee number text */
  char EmpName[17];           /* employee name text */
  int32_t ClockId;            /* clock id or device number of the record's device */
  int32_t DeviceMark;         /* device identifier byte */
  char DateTime[19];          /* yyyymmddhhnnss */
  int32_t BalanceAfter;
  int32_t BalanceBeforeCopy;  /* a copy of BalanceBefore (uploaded records) */
  int32_t ExtraResult;        /* second result value (old-protocol records) */
  int32_t CardResult;         /* punch result */
  int32_t RecordIndex;        /* record serial (terminal serial of a consumption record) */
  int32_t CardTransSeq;       /* card transaction sequence */
  uint8_t Reserved101[40];
  int32_t Shift;
  char TerminalNo[13];        /* 12 hex digits */
  uint8_t Reserved158[108];
  char Custom1[16];           /* personal information 1 to 4 */
  char Custom2[16];
  char Custom3[16];
  char Custom4[16];
  int32_t Input1;             /* external input channels 1 to 3 */
  int32_t Input2;
  int32_t Input3;
  int32_t Reserved342;
  int32_t Reserved346;
  uint8_t Reserved350[101];
  int32_t Reserved451;
  int32_t BalanceBefore;
  int32_t TransState;
  int32_t TransType;
  char EnterpriseId[12];      /* 12 hex digits */
  int32_t CardTypeMark;
  int32_t EmpSerial;          /* enterprise employee serial */
  int32_t PurseIndex;         /* purse sub-application index */
  int32_t AppTypeMark;
  int32_t BalanceType;
  int32_t AllowanceMode;
  int32_t AllowanceBatch;
  int32_t PurseType;
  char Tac[8];                /* transaction authentication code, 8 hex digits */
  int32_t OperatorCode;
  int32_t RecordVersion;
  char Code52Text[16];
  int32_t Code51Value;
  int32_t Code41Value;
  int32_t ReaderMark;         /* card-reader identifier */
  char Code53Text[9];
  int32_t AllowanceBalance;   /* allowance purse balance (uploaded records) */
  char CardNoCopy[16];        /* a copy of CardNo (uploaded records) */
  uint8_t Reserved584[5];
  int32_t CargoResult;        /* vending result (uploaded records) */
  int32_t ServiceRating;      /* service evaluation value (uploaded records) */
  uint8_t Reserved597[61];
} TDeviceRecord;

/* 16 records; the count that travels beside the block says how many are filled. */
typedef struct TDeviceRecordBlock {
  TDeviceRecord Records[QV_DEVICE_RECORDS_PER_BLOCK];
} TDeviceRecordBlock;

/* The first-generation batch record (16 to a block: 3,696 bytes). The comments name what a
 * record of a current-protocol device carries in a field. */
typedef struct TOldBatchRecord {
  char CardNo[20];
  char DateTime[20];
  char EmpNo[10];
  int32_t State;
  int32_t ResultFlags;        /* punch outcome in bits 0-2, card reader in bits 4-5 */
  int32_t Value1;             /* card transaction sequence */
  int32_t Value2;             /* balance after */
  int32_t Value3;             /* amount: balance before minus balance after */
  int32_t Value4;             /* record index */
  int32_t Value5;
  uint8_t Reserved78[24];
  int32_t Marker;
  int32_t Value6;
  char EmpName[20];           /* employee name */
  char RawHex[101];
} TOldBatchRecord;

/* The first-generation full record of the record callbacks. Offsets 0-162 are those of the
 * old-protocol driver's downloaded record; the rest carries the consumption fields. */
typedef struct TAllRecord {
  uint8_t CheckFailed;
  char CardNo[20];
  char DateTime[20];
  int32_t ResultFlags;
  int32_t BalanceAfter;
  int32_t ValueB;
  int32_t ExtraResult;
  int32_t TotalCount;         /* first caller value */
  int32_t Ordinal;            /* second caller value */
  int32_t FirmwareVersion;    /* integer part */
  int32_t ClockId;
  int32_t RecordIndex;
  int32_t CardTransSeq;
  int32_t ByteValue;
  char NumberText[20];
  char DigitsText[20];
  char DigitsText2[10];
  int32_t ResultCode;
  uint8_t Reserved139[24];
  char CardPrefix[10];        /* the first 10 bytes of CardNo */
  char TimeCopy[20];          /* the 20 bytes of DateTime */
  char ClockIdText[2];        /* ClockId as two digits */
  uint8_t Reserved195[68];
  uint8_t ReaderMark;
  int32_t Reserved342;        /* TDeviceRecord's reserved fields at 342, 346 and 451 */
  int32_t Reserved346;
  uint8_t Reserved272[101];
  int32_t Reserved451;
  int32_t BalanceBefore;
  int32_t TransState;
  int32_t TransType;
  char EnterpriseId[12];
  int32_t CardTypeMark;
  int32_t EmpSerial;
  int32_t PurseIndex;
  int32_t AppTypeMark;
  int32_t BalanceType;
  int32_t AllowanceMode;
  int32_t AllowanceBatch;
  int32_t PurseType;
  char Tac[8];
  int32_t OperatorCode;
  int32_t RecordVersion;
  int32_t AllowanceBalance;
  int32_t CargoResult;
  int32_t Code41Value;
} TAllRecord;

/* One name-list entry in the host's fixed layout; the library converts it to and from each
 * device's own name-list format. Texts are NUL-terminated unless they fill their field. A block
 * of QV_NAME_LIST_ENTRIES_PER_BLOCK entries is the unit the name-list exports pass. */
typedef struct TNameListEntry {
  int32_t listtype;           /* 0 black, 1 allowed, 2 door pass, 3 allowed (model K95), 12 allow
                                 charge; +16 for the device's second kind */
  char cardno[20];            /* decimal text, or hexadecimal text for hex card fields */
  char emp_no[16];
  char emp_name[16];
  int32_t DevId;              /* the called clock id, set when read from a device */
  int32_t week;               /* time group; 127 when the device sent none */
  int32_t TimeBits[6];        /* half-hour bitmap bytes, one per word; 255 each = no restriction */
  char CustomInfo1[32];
  char CustomInfo2[32];
  char CustomInfo3[32];
  char CustomInfo4[32];
  char password[4];           /* four hexadecimal digits */
  int32_t right;
  int32_t allowance;
  int32_t allowance_time;
  int32_t AllowanceType;
  int32_t Blacknametimes;
  char AllowanceStart[8];     /* eight hexadecimal digits */
  char AllowanceEnd[8];
  char BeginPass[20];         /* "%.4d" start times of the bitmap's periods */
  char EndPass[20];
  char Field82Text[9];        /* eight hexadecimal digits */
  uint8_t Unused305[51];
} TNameListEntry;

#pragma pack(pop)

QV_RECORD_ASSERT(sizeof(TNameListEntry) == 356, "TNameListEntry is 356 bytes");
QV_RECORD_ASSERT(sizeof(TNameListEntry) * QV_NAME_LIST_ENTRIES_PER_BLOCK == 5696,
                 "a name-list block is 5,696 bytes");
QV_RECORD_ASSERT(offsetof(TNameListEntry, cardno) == 4, "cardno");
QV_RECORD_ASSERT(offsetof(TNameListEntry, emp_no) == 24, "emp_no");
QV_RECORD_ASSERT(offsetof(TNameListEntry, emp_name) == 40, "emp_name");
QV_RECORD_ASSERT(offsetof(TNameListEntry, DevId) == 56, "DevId");
QV_RECORD_ASSERT(offsetof(TNameListEntry, week) == 60, "week");
QV_RECORD_ASSERT(offsetof(TNameListEntry, TimeBits) == 64, "TimeBits");
QV_RECORD_ASSERT(offsetof(TNameListEntry, CustomInfo1) == 88, "CustomInfo1");
QV_RECORD_ASSERT(offsetof(TNameListEntry, CustomInfo2) == 120, "CustomInfo2");
QV_RECORD_ASSERT(offsetof(TNameListEntry, CustomInfo3) == 152, "CustomInfo3");
QV_RECORD_ASSERT(offsetof(TNameListEntry, CustomInfo4) == 184, "CustomInfo4");
QV_RECORD_ASSERT(offsetof(TNameListEntry, password) == 216, "password");
QV_RECORD_ASSERT(offsetof(TNameListEntry, right) == 220, "right");
QV_RECORD_ASSERT(offsetof(TNameListEntry, allowance) == 224, "allowance");
QV_RECORD_ASSERT(offsetof(TNameListEntry, allowance_time) == 228, "allowance_time");
QV_RECORD_ASSERT(offsetof(TNameListEntry, AllowanceType) == 232, "AllowanceType");
QV_RECORD_ASSERT(offsetof(TNameListEntry, Blacknametimes) == 236, "Blacknametimes");
QV_RECORD_ASSERT(offsetof(TNameListEntry, AllowanceStart) == 240, "AllowanceStart");
QV_RECORD_ASSERT(offsetof(TNameListEntry, AllowanceEnd) == 248, "AllowanceEnd");
QV_RECORD_ASSERT(offsetof(TNameListEntry, BeginPass) == 256, "BeginPass");
QV_RECORD_ASSERT(offsetof(TNameListEntry, EndPass) == 276, "EndPass");
QV_RECORD_ASSERT(offsetof(TNameListEntry, Field82Text) == 296, "Field82Text");
QV_RECORD_ASSERT(offsetof(TNameListEntry, Unused305) == 305, "Unused305");
QV_RECORD_ASSERT(sizeof(TDeviceRecord) == 658, "TDeviceRecord is 658 bytes");
QV_RECORD_ASSERT(sizeof(TDeviceRecordBlock) == 10528, "TDeviceRecordBlock is 10,528 bytes");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, CardNo) == 0, "CardNo");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, EmpNo) == 16, "EmpNo");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, EmpName) == 33, "EmpName");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, ClockId) == 50, "ClockId");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, DeviceMark) == 54, "DeviceMark");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, DateTime) == 58, "DateTime");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, BalanceAfter) == 77, "BalanceAfter");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, BalanceBeforeCopy) == 81, "BalanceBeforeCopy");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, ExtraResult) == 85, "ExtraResult");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, CardResult) == 89, "CardResult");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, RecordIndex) == 93, "RecordIndex");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, CardTransSeq) == 97, "CardTransSeq");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Reserved101) == 101, "Reserved101");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Shift) == 141, "Shift");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, TerminalNo) == 145, "TerminalNo");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Reserved158) == 158, "Reserved158");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Custom1) == 266, "Custom1");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Custom2) == 282, "Custom2");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Custom3) == 298, "Custom3");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Custom4) == 314, "Custom4");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Input1) == 330, "Input1");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Input2) == 334, "Input2");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Input3) == 338, "Input3");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Reserved342) == 342, "Reserved342");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Reserved346) == 346, "Reserved346");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Reserved350) == 350, "Reserved350");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Reserved451) == 451, "Reserved451");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, BalanceBefore) == 455, "BalanceBefore");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, TransState) == 459, "TransState");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, TransType) == 463, "TransType");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, EnterpriseId) == 467, "EnterpriseId");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, CardTypeMark) == 479, "CardTypeMark");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, EmpSerial) == 483, "EmpSerial");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, PurseIndex) == 487, "PurseIndex");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, AppTypeMark) == 491, "AppTypeMark");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, BalanceType) == 495, "BalanceType");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, AllowanceMode) == 499, "AllowanceMode");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, AllowanceBatch) == 503, "AllowanceBatch");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, PurseType) == 507, "PurseType");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Tac) == 511, "Tac");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, OperatorCode) == 519, "OperatorCode");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, RecordVersion) == 523, "RecordVersion");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Code52Text) == 527, "Code52Text");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Code51Value) == 543, "Code51Value");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Code41Value) == 547, "Code41Value");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, ReaderMark) == 551, "ReaderMark");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Code53Text) == 555, "Code53Text");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, AllowanceBalance) == 564, "AllowanceBalance");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, CardNoCopy) == 568, "CardNoCopy");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Reserved584) == 584, "Reserved584");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, CargoResult) == 589, "CargoResult");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, ServiceRating) == 593, "ServiceRating");
QV_RECORD_ASSERT(offsetof(TDeviceRecord, Reserved597) == 597, "Reserved597");

QV_RECORD_ASSERT(sizeof(TOldBatchRecord) == 231, "TOldBatchRecord is 231 bytes");
QV_RECORD_ASSERT(sizeof(TOldBatchRecord) * QV_DEVICE_RECORDS_PER_BLOCK == 3696, "16 batch records");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, CardNo) == 0, "CardNo");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, DateTime) == 20, "DateTime");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, EmpNo) == 40, "EmpNo");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, State) == 50, "State");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, ResultFlags) == 54, "ResultFlags");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, Value1) == 58, "Value1");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, Value2) == 62, "Value2");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, Value3) == 66, "Value3");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, Value4) == 70, "Value4");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, Value5) == 74, "Value5");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, Reserved78) == 78, "Reserved78");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, Marker) == 102, "Marker");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, Value6) == 106, "Value6");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, EmpName) == 110, "EmpName");
QV_RECORD_ASSERT(offsetof(TOldBatchRecord, RawHex) == 130, "RawHex");

QV_RECORD_ASSERT(sizeof(TAllRecord) == 461, "TAllRecord is 461 bytes");
QV_RECORD_ASSERT(offsetof(TAllRecord, CheckFailed) == 0, "CheckFailed");
QV_RECORD_ASSERT(offsetof(TAllRecord, CardNo) == 1, "CardNo");
QV_RECORD_ASSERT(offsetof(TAllRecord, DateTime) == 21, "DateTime");
QV_RECORD_ASSERT(offsetof(TAllRecord, ResultFlags) == 41, "ResultFlags");
QV_RECORD_ASSERT(offsetof(TAllRecord, BalanceAfter) == 45, "BalanceAfter");
QV_RECORD_ASSERT(offsetof(TAllRecord, ValueB) == 49, "ValueB");
QV_RECORD_ASSERT(offsetof(TAllRecord, ExtraResult) == 53, "ExtraResult");
QV_RECORD_ASSERT(offsetof(TAllRecord, TotalCount) == 57, "TotalCount");
QV_RECORD_ASSERT(offsetof(TAllRecord, Ordinal) == 61, "Ordinal");
QV_RECORD_ASSERT(offsetof(TAllRecord, FirmwareVersion) == 65, "FirmwareVersion");
QV_RECORD_ASSERT(offsetof(TAllRecord, ClockId) == 69, "ClockId");
QV_RECORD_ASSERT(offsetof(TAllRecord, RecordIndex) == 73, "RecordIndex");
QV_RECORD_ASSERT(offsetof(TAllRecord, CardTransSeq) == 77, "CardTransSeq");
QV_RECORD_ASSERT(offsetof(TAllRecord, ByteValue) == 81, "ByteValue");
QV_RECORD_ASSERT(offsetof(TAllRecord, NumberText) == 85, "NumberText");
QV_RECORD_ASSERT(offsetof(TAllRecord, DigitsText) == 105, "DigitsText");
QV_RECORD_ASSERT(offsetof(TAllRecord, DigitsText2) == 125, "DigitsText2");
QV_RECORD_ASSERT(offsetof(TAllRecord, ResultCode) == 135, "ResultCode");
QV_RECORD_ASSERT(offsetof(TAllRecord, Reserved139) == 139, "Reserved139");
QV_RECORD_ASSERT(offsetof(TAllRecord, CardPrefix) == 163, "CardPrefix");
QV_RECORD_ASSERT(offsetof(TAllRecord, TimeCopy) == 173, "TimeCopy");
QV_RECORD_ASSERT(offsetof(TAllRecord, ClockIdText) == 193, "ClockIdText");
QV_RECORD_ASSERT(offsetof(TAllRecord, Reserved195) == 195, "Reserved195");
QV_RECORD_ASSERT(offsetof(TAllRecord, ReaderMark) == 263, "ReaderMark");
QV_RECORD_ASSERT(offsetof(TAllRecord, Reserved342) == 264, "Reserved342");
QV_RECORD_ASSERT(offsetof(TAllRecord, Reserved346) == 268, "Reserved346");
QV_RECORD_ASSERT(offsetof(TAllRecord, Reserved272) == 272, "Reserved272");
QV_RECORD_ASSERT(offsetof(TAllRecord, Reserved451) == 373, "Reserved451");
QV_RECORD_ASSERT(offsetof(TAllRecord, BalanceBefore) == 377, "BalanceBefore");
QV_RECORD_ASSERT(offsetof(TAllRecord, TransState) == 381, "TransState");
QV_RECORD_ASSERT(offsetof(TAllRecord, TransType) == 385, "TransType");
QV_RECORD_ASSERT(offsetof(TAllRecord, EnterpriseId) == 389, "EnterpriseId");
QV_RECORD_ASSERT(offsetof(TAllRecord, CardTypeMark) == 401, "CardTypeMark");
QV_RECORD_ASSERT(offsetof(TAllRecord, EmpSerial) == 405, "EmpSerial");
QV_RECORD_ASSERT(offsetof(TAllRecord, PurseIndex) == 409, "PurseIndex");
QV_RECORD_ASSERT(offsetof(TAllRecord, AppTypeMark) == 413, "AppTypeMark");
QV_RECORD_ASSERT(offsetof(TAllRecord, BalanceType) == 417, "BalanceType");
QV_RECORD_ASSERT(offsetof(TAllRecord, AllowanceMode) == 421, "AllowanceMode");
QV_RECORD_ASSERT(offsetof(TAllRecord, AllowanceBatch) == 425, "AllowanceBatch");
QV_RECORD_ASSERT(offsetof(TAllRecord, PurseType) == 429, "PurseType");
QV_RECORD_ASSERT(offsetof(TAllRecord, Tac) == 433, "Tac");
QV_RECORD_ASSERT(offsetof(TAllRecord, OperatorCode) == 441, "OperatorCode");
QV_RECORD_ASSERT(offsetof(TAllRecord, RecordVersion) == 445, "RecordVersion");
QV_RECORD_ASSERT(offsetof(TAllRecord, AllowanceBalance) == 449, "AllowanceBalance");
QV_RECORD_ASSERT(offsetof(TAllRecord, CargoResult) == 453, "CargoResult");
QV_RECORD_ASSERT(offsetof(TAllRecord, Code41Value) == 457, "Code41Value");

/* One entry of the batch name-list download, laid out on the device by the format text the host
 * passes: pointers to NUL-terminated texts (the card number in decimal digits) and to the 7
 * bytes of the time field; a field the format does not name may be null. */
typedef struct TNameListItem {
  const char* CardNo;
  int32_t Allowance;       /* field 240: bytes 0-3 */
  int32_t AllowanceTime;   /* field 240: bytes 4-7 */
  int32_t AllowanceType;   /* field 240: byte 8 (low byte) */
  int32_t BlackTimes;      /* field 241 (low byte) */
  const char* EmpNo;
  const char* EmpName;
  const char* CustomInfo[4];
  const uint8_t* TimeField; /* field 17: time group and 6 bitmap bytes */
} TNameListItem;

#endif /* QUORVANEX_DEVICE_RECORDS_H */
