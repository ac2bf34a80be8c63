// Exports of the desktop USB card reader: the reader link (open, close, device list) and the
// reader and MIFARE card functions. Card functions return the reader's one-byte status (0 =
// success) or -1 when the exchange failed, the reply was not what the command answers, or an
// argument was refused; Boolean ones return true on success.
//
// Texts are NUL-terminated byte texts. Output buffers have no size argument: each must hold at
// least the size given here, and nothing is written past it (longer replies are cut).
#pragma once
#include <cstdint>

#include "common/abi.h"
#include "hid/usb_dev_info.h"

namespace qv::usb {

// Sizes of the caller's output buffers, terminating NUL included.
constexpr int32_t kBlockTextSize = 33;          // 32 hex digits: one card block
constexpr int32_t kVersionTextSize = 256;       // the reader's version text
constexpr int32_t kSerialTextSize = 64;         // a card serial number, decimal or hex
constexpr int32_t kRfsimReplyTextSize = 933;    // hex text of the longest reply (466 bytes)
constexpr int32_t kAccountNameSize = 9;         // 8 name characters
constexpr int32_t kAccountCardNumberSize = 8;   // up to 7 decimal digits (20-bit number)
constexpr int32_t kAccountFieldSize = 7;        // 6 hex digits

}  // namespace qv::usb

// Reader link ------------------------------------------------------------------------------

// Closes the open reader, then opens the HID device node `path` (only nodes that the device
// list shows). True when it could be opened.
QV_API(bool) OpenUSBDevice(const char* path);
// Closes the reader and stops the link's receive thread. Always true.
QV_API(bool) CloseUSBDevice();
// Lists the present HID devices (mice and keyboards only with `keep_all`).
QV_API(void) GetUSBDevInfoList(qv::usb::TUSBDevInfoList* list, bool keep_all);

// Reader ---------------------------------------------------------------------------------

// Sets the reader's password to `new_password` (12 hex digits), presenting the configured old
// one (setting UsbReader/OldPassword). The reader's status, or -1 when the password is not 12
// hex digits (nothing is sent) or the exchange failed.
QV_API(int32_t) USBSetDevicePWD(const char* new_password);
QV_API(int32_t) USBGetDevicePWDState();
// Card access with key B when `type` is 1, key A otherwise.
QV_API(int32_t) USBSetDevicePWDType(int32_t type);
QV_API(int32_t) USBSetDeviceState(int32_t state);
// The reader's version text into `out` (kVersionTextSize bytes); 0, else -1.
QV_API(int32_t) USBGetVersion(char* out);
QV_API(int32_t) USBReadStatus();
// True when the reader reports status 0.
QV_API(bool) USBTestStatus();
// Passes `command` to an RF-SIM card; the card's reply as upper-case hex text into `reply_hex`
// (kRfsimReplyTextSize bytes) and its length in bytes into `reply_length`. False when the
// exchange failed (the outputs are left as they were).
QV_API(bool) RFSIMTransferData(const uint8_t* command, int32_t length, char* reply_hex, int32_t* reply_length);

// Card serial numbers (`out`: kSerialTextSize bytes) -----------------------------------------

// Kind 0 cards: the serial number in decimal; 0, or the reader's status.
QV_API(int32_t) USBReadSerialNo(char* out);
// Kind 1 cards: the serial number as hex text; 0, 14 when it is all zero, or the reader's status.
QV_API(int32_t) USBReadSerialNoEx(char* out);
// Tries kind 0, then kind 1; `kind` gets the kind that answered.
QV_API(int32_t) USBGetSerialNo(char* out, int32_t* kind);

// Blocks and keys (kind: 0 or 1; non-zero means 1) ------------------------------------------

// One block as 32 hex digits into `out` (kBlockTextSize bytes).
QV_API(int32_t) USBReadBlock(int32_t block, char* out);
QV_API(int32_t) USBReadBlockEx(int32_t block, char* out);
QV_API(int32_t) USBGetBlockData(int32_t block, char* out, int32_t kind);
// Writes up to 32 hex digits, padded with F. A sector trailer takes only a full 32 digits
// (padding would write key and access bytes that can lock the sector): -1 otherwise.
QV_API(int32_t) USBWriteBlock(int32_t block, const char* hex);
QV_API(int32_t) USBWriteBlockEx(int32_t block, const char* hex);
QV_API(int32_t) USBSetBlockData(int32_t block, const char* hex, int32_t kind);
// Keys are 12 hex digits.
QV_API(int32_t) USBSetSectorKeys(int32_t sector, const char* key_a, const char* key_b);
// `key_b` may be absent or empty: key A stands in for it.
QV_API(int32_t) USBSetSectorKeysEx(int32_t sector, const char* key_a, const char* key_b);
QV_API(int32_t) USBSetCardPWD(int32_t sector, const char* key, int32_t kind);
QV_API(int32_t) USBSetCardPWDAB(int32_t sector, const char* key_a, const char* key_b, int32_t kind);
// Writes a sector's key block (32 hex digits).
QV_API(int32_t) USBSetPWDSECTOR(int32_t sector, const char* hex, int32_t kind);
QV_API(int32_t) USBBlockCopyICCard(uint8_t first_block, int32_t second_block);

// Value blocks (amounts in money units, sent in hundredths; negative amounts are refused) ----

QV_API(int32_t) USBIncrementValue(int32_t block, double amount);
QV_API(int32_t) USBDecrementValue(int32_t block, double amount);
QV_API(int32_t) USBChargeICCard(int32_t block, double amount);
QV_API(int32_t) USBUnChargeICCard(int32_t block, double amount);

// Account kept in sector `sector` (blocks 4s, 4s+1, 4s+2) ------------------------------------

// Outputs: `name` kAccountNameSize, `card_number` kAccountCardNumberSize, `account`
// kAccountFieldSize bytes.
QV_API(int32_t) USBGetAccount(int32_t sector, char* name, char* card_number, double* balance, int32_t* count,
                              char* account, int32_t kind);
// `card_number` decimal (at most 0xFFFFFF), `count` 0..65535, `account` 1 to 6 hex digits; kind 0
// balances 0..6553.5. The balance is set to the hundredth on kind 1 cards.
QV_API(int32_t) USBSetAccount(int32_t sector, const char* name, const char* card_number, double balance,
                              int32_t count, const char* account, int32_t kind);
QV_API(int32_t) USBClearAccount(int32_t sector, int32_t kind);
