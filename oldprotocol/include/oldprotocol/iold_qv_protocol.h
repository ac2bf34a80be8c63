// IOldQVProtocol: the driver of the ASCII command protocol of the older clocks, door
// controllers and consumption terminals (library QVDriver02), and its factory export.
#pragma once
#include <cstdint>
#include <string>

#include "common/abi.h"
#include "common/com_base.h"
#include "common/icommclass.h"
#include "oldprotocol/clocking_records.h"
#include "oldprotocol/old_events.h"
#include "oldprotocol/old_operations.h"
#include "oldprotocol/old_progress.h"
#include "oldprotocol/old_real_record.h"
#include "oldprotocol/old_record.h"
#include "oldprotocol/qvd_real_record.h"

namespace qv {

// Records and tables that operations fill; each is laid out by the command family that uses it.
struct TOldBellEntry;
struct TQVDRealRecord;

// The link handle the driver works with: the descriptor of the link (0 = none, -1 = invalid).
using OldHandle = int32_t;

// Callbacks of the record downloads; they run on the thread that called the operation.
using OldRecordCallback = bool(QV_STDCALL*)(void* user, const void* record);  // false stops
using OldStartCallback = void(QV_STDCALL*)(void* user, int32_t estimate_ms);
using OldFileRecordCallback = void(QV_STDCALL*)(int32_t ordinal, int32_t total, const void* record, int32_t zero);
using OldProgressCallback = void(QV_STDCALL*)(int32_t zero, int32_t page, int32_t percent);

// Caller buffers of the exchange operations (at least these many bytes):
//   SendReadBlock, ReadBlock: 4096 (a block never runs past them; a larger one is refused)
//   WriteBack out: 4097 (a reply of up to 4096 bytes and its NUL)
//   ReadText: `size`; ReadBytes: `wanted` (at most 25,600); ReadEcho: `count` + 1
//   ReadWideReply out: 64 x units + 3 characters; ReadCommDataString out: 5001
//   GetNowText out: 64; GetReplyBuffer / GetCommandBuffer hand out 4096 bytes and a NUL.
// Card-number operations: card texts 20 (in and out; FormatCardNo writes up to 16 digits and a
//   NUL into the caller's card), prefix out 10, name out 10, card fields 8, name-list entries 16,
//   FormatListCardField / FormatListCardFieldEF out 17; DecodeShortRecord reads 16 record bytes,
//   DecodeBcdCard 8. A text that does not fit its buffer is never cut: the buffer gets the
//   empty text (and a failed encoding gives the empty text too).
// BatchReadRecord: 16 OldRecords; at most the block's count of them is written.
// Identification: GetClockVersion and ReadClockModelName out 256 (kOldIdentTextSize; a longer
//   text is cut); SearchClockOnPort out 2048 (kOldSearchTextSize).
// Setting, time and list-version reads (ReadClockSerialNo, ReadClockModeStr, ReadTimePeriod,
//   ReadClockTimeString, GetCardListVer, RealBackData of kind 4): out 256 (kOldReadTextSize);
//   ReadTimePeriodEnable out 2; card texts of ReadManagerCard and ReadLastCard 20
//   (kOldCardTextSize); ReadDoorStateDE out 5. A reply that does not fit is not handed out
//   (false, the empty text).
// Real-time reads: RealReadRecord fills a TOldRealRecord (907 bytes, its Size set by the caller);
//   GetCardOnReader writes 32 bytes, RealReadCard bytes 4 to 47 of its 48.
// Record reads: ReadClockData, ReadRecord and ReadStandardRecord card 32 (kRecordCardTextSize),
//   time 20 (kRecordTimeTextSize), flag 1 character; ReadRecordText out 256; BatchReadPrevRecord
//   16 OldRecords; BatchReadRecordEx / BatchReadRawRecord out 3 x 255 x record size + 1
//   (record size 1..128); FormatRecordByType out 512 (kRecordLineSize). A text that does not
//   fit is not handed out (false or -1, the empty text).
// Record downloads hand each record to the record callback as a TOldDownloadRecord, or (pages
//   of consumption terminals) a TOldSDRecord or TOldSDRecord4, valid during the call.
// ReadAllRecordAsFile: the file name is a path (a relative one is taken in the data folder);
//   the progress view is the host's (null: the headless view) and is used only with show
//   progress; the records go to the callback as TOldDownloadRecord, valid during the call.
// Name-list batch reads: `records` holds *count records of 39 bytes (a card text of 16 bytes, a
//   prefix text of 11, six data bytes, six zero bytes); at most that many are written and
//   *count becomes the number written.
// Door, consumption, access-control, parameter-area, terminal and K09 operations: out texts as
//   terminal_texts.h lists; door period records in door_periods.h; the statuses of PosRateTime
//   and SwitchDataPage in terminal_status.h. ClockConfig of a kind other than 1 to 7, 11 and 13
//   sends the caller's text itself as the command (a set) and reads nothing.
// IC cards: ReadCardMessage / WriteCardMessage 16 bytes; block texts (ReadCardMessageString,
//   ReadICCardPassWord) out 33; ReadICCardSerialNo 4 bytes, 8 in the long form; ReadICCardEx card
//   20, name 10, number 7; ReadICCardInfo out 256 (kCardInfoTextSize); ReadGroupByteChecks out 512
//   (kGroupListTextSize), ReadCardManyGroupChecks out 64, ReadProcessCardStyle out 5;
//   ReadNewICCard texts: card number 8, name 9, number text and dates 7, key 33, time G 11,
//   time M 9 (new_ic_card.h).
// Card-reader and RF-SIM operations: the buffers of the card-reader functions they pass on to
//   (usbreader/reader_exports.h, serialreader/reader_commands.h, serialreader/rfsim.h).
// Consumption-server operations (QVD...): out texts as oldprotocol/qvd_results.h lists; their
//   results are the family's own codes (qvd::Result), not the shared ones.
// Memory and service operations: RAM, EEPROM and flash units 16 bytes, flash pages 256;
//   RealReadStringRecord / RealReadStrRecord out 256 (kOldReadTextSize); ReadAllStringRecord
//   count 1..399 (kOldMaxStringRecords), out 64 x count + 1; GBTBIG5 / BIG5TGB out as long as
//   the text and a NUL (the conversions never lengthen a text).
// Clocking periods and bell: ReadClockerTime 4 TOldClockingPeriods (48 bytes), ReadClockerTimeEx
//   out 33 (kOldClockingTextSize), ReadClockerTimeFor2 hands out a text the object keeps until
//   its next call; ReadRing 32 TOldBellEntries (kOldBellEntryCount), all in clocking_records.h.
// Commands are refused (the failure value, nothing written) when, with terminator and check
// byte, they exceed 1024 bytes (WriteText, WriteEcho) or 2048 bytes (SendCommand, WaitOK).
struct IOldQVProtocol : IQVUnknown {
#define QV_OLD_DECLARE_BUILT(name, result, params, args, failure) virtual result QV_STDCALL name params = 0;
  QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_DECLARE_BUILT)
#undef QV_OLD_DECLARE_BUILT

 protected:
  ~IOldQVProtocol() = default;
};

#define QV_OLD_COUNT_BUILT(name, result, params, args, failure) +1
inline constexpr int kOldProtocolOperationCount = 0 QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_COUNT_BUILT);
#undef QV_OLD_COUNT_BUILT
static_assert(kOldProtocolOperationCount == 442, "IOldQVProtocol has 442 operations after the three of IQVUnknown");

// The operation names in interface order (for checks and diagnostics).
extern const char* const kOldProtocolOperationNames[kOldProtocolOperationCount];

}  // namespace qv

// Builds a new old-protocol driver object and stores it in *out with one reference
// (null when the object cannot be made). A null `out` is ignored.
QV_API(void) CreateIOldQVProtocol(qv::IOldQVProtocol** out);

// The driver's free CheckCRC16 export is declared in oldprotocol/check_crc16.h: the device API
// exports the same name with a 32-bit result, so a file that sees both headers must not see
// two declarations of one C name.
