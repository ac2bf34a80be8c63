// RF-SIM card exports: text commands framed for the RF-SIM reader, sent on a serial port or
// (handle 9) through the USB reader, judged by the reply's trailing status word ("9000" = done).
// Blocks are numbered within the sector last authenticated. The account functions keep the
// card-reader account layout in one sector: block 0 the value block, block 1 count and account
// field, block 2 card number and name; each authenticates first and halts the card at the end.
//
// Output buffers have no size argument: each must hold at least the size given here, and
// nothing is written past it.
#pragma once
#include <cstdint>

#include "common/abi.h"

namespace qv::serialreader {

// Sizes of the caller's output buffers, terminating NUL included.
constexpr int32_t kSimCardIdSize = 17;        // SimRequest: 16 hex digits
constexpr int32_t kSimRequestSnSize = 16;     // SimRequestSN: 16 bytes, no terminator
constexpr int32_t kSimBlockReplySize = 933;   // SimGetBlockData: the reply's hex text
constexpr int32_t kSimCardSnSize = 21;        // GetSimCardSn: decimal of up to 64 bits
// SimGetAccount: name 9, card number 8, account field 7 (as the card-reader account exports).

}  // namespace qv::serialreader

// Request, then read the card id: its 16 hex digits into `card_id` (kSimCardIdSize bytes).
QV_API(bool) SimRequest(int32_t handle, char* card_id);
// Request: the 16 bytes after the reply's two header bytes into `sn` (kSimRequestSnSize bytes).
QV_API(bool) SimRequestSN(int32_t handle, uint8_t* sn);
// Halts the card; true on a 4-byte reply ending "9000". Always pauses 280 ms afterwards.
QV_API(bool) SimHalt(int32_t handle);
// Authenticates with three bytes (low bytes of p1..p3) and a key (padded or cut to 12 digits).
QV_API(bool) SimAuthentication(int32_t handle, int32_t p1, int32_t p2, int32_t p3, const char* key);
// Reads a block; the reply's hex text into `out` (kSimBlockReplySize bytes, cleared first).
// True when the block came (40 digits ending "9000").
QV_API(bool) SimGetBlockData(int32_t handle, int32_t block, char* out);
// Writes a block from exactly 32 hex digits; true on a 4-byte reply ending "9000".
QV_API(bool) SimSetBlockData(int32_t handle, int32_t block, const char* hex);
// Value operations, amounts in money units (hundredths on the card); increment and decrement
// are followed by the transfer of the same block, whose result they return.
QV_API(bool) SimIncrement(int32_t handle, int32_t block, double amount);
QV_API(bool) SimDecrement(int32_t handle, int32_t block, double amount);
QV_API(bool) SimTransfer(int32_t handle, int32_t block);
// Authenticates sector `sector` with `old_key`, then writes its trailer (block 3) with
// `new_key` as key A and key B and the fixed access bits.
QV_API(bool) SimSetCardAB(int32_t handle, int32_t sector, const char* new_key, const char* old_key);
// Account in `sector`. Outputs: `name` 9, `card_number` 8, `account` 7 bytes; written only when
// all three blocks were read (a read reply may carry more behind the block).
QV_API(bool) SimGetAccount(int32_t handle, int32_t sector, const char* key, char* name, char* card_number,
                           double* balance, int32_t* count, char* account);
// `card_number` decimal (at most 0xFFFFFF), `count` 0..65535, `account` 1 to 6 hex digits; the
// balance is set to the hundredth. Each block it reads must come as exactly the block.
QV_API(bool) SimSetAccount(int32_t handle, int32_t sector, const char* key, const char* name,
                           const char* card_number, double balance, int32_t count, const char* account);
QV_API(bool) SimClearAccount(int32_t handle, int32_t sector, const char* key);
// The card's serial number over the USB reader (current-protocol command 0x00B3), read as one
// hex number and written in decimal into `out` (kSimCardSnSize bytes, cleared first).
QV_API(bool) GetSimCardSn(char* out);
