// The per-link state of the old-protocol driver (link slots), its status codes and the reply
// words the devices answer with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

class IOldEventSink;

inline constexpr int kOldSlotCount = 11;          // slot 0 is the default slot, 1..10 are links
inline constexpr int kOldEventCount = 16;         // events 0..15 per slot
inline constexpr int kOldFeatureCount = 48;       // features 0..47 per slot
inline constexpr size_t kOldSlotBufferSize = 4096;  // command and reply buffer of a slot
// Caller buffers of the identification texts ("CK" reply, model name): the text is cut to fit.
inline constexpr size_t kOldIdentTextSize = 256;
// Caller buffer of the clock search's address list (the longest reply the transport collects).
inline constexpr size_t kOldSearchTextSize = 2048;
// Caller buffers of the text reads of settings, times and list versions, and of card texts: a
// reply that does not fit is not handed out (the read fails, the buffer gets the empty text).
inline constexpr size_t kOldReadTextSize = 256;
inline constexpr size_t kOldCardTextSize = 20;
// String records one block read ("CA5") asks for at the most: the reply (64 hex digits a record
// and a check pair) stays within the largest exact-count read of the link.
inline constexpr int32_t kOldMaxStringRecords = 399;

// Status of a slot's last failure; most are also copied into the object's last error.
enum TOldStatusCode : int32_t {
  kOldNoFailure = 0,
  kOldCheckFailed = 1,       // check byte wrong, or a record check failed
  kOldReadFailed = 2,        // the input count could not be read (slot), or a read failed (last error)
  kOldOutputCountFailed = 3,
  kOldPortOpenFailed = 5,
  kOldNoReply = 8,           // no complete reply within the time-out
  kOldKeyError = 9,          // the device answered "ERRKEY"
  kOldNotSupported = 16,     // the device answered "NSPT"
};

// Whole replies with a meaning of their own. Compared without regard to letter case.
enum class TOldReplyWord { kOk, kDone, kError, kErrKey, kNotSupported, kOver };

std::string_view ReplyWordText(TOldReplyWord word);
// True when `reply` is the word (any letter case).
bool IsReplyWord(std::string_view reply, TOldReplyWord word);
// The success rule of the set commands: "#OK" or "DONE", or any reply whose first three
// characters are "#OK" (letter case ignored).
bool IsSuccessReply(std::string_view reply);

// One entry of a slot's event table: where an event goes and with which message.
struct TOldEventEntry {
  IOldEventSink* window = nullptr;
  uint32_t message = 0;
  intptr_t lparam = 0;  // the event number
};

// One link slot. A slot is cleared (all zero) when its link is bound, opened or closed.
struct TOldSessionSlot {
  int32_t handle;          // the link's descriptor; 0 = free
  int32_t clock_address;   // address of the called clock
  int32_t com_port;        // serial links
  int32_t baud;            // baud rate of the PC port
  int32_t device_class;    // 1..3 of the identified clock, 0 unknown
  int32_t model;
  int32_t client_code;
  int32_t status;          // TOldStatusCode of the last failure
  int32_t reader;          // READER value of the identification
  int32_t sub_kind;
  uint8_t reader_suffix;
  double version;
  uint8_t identity_cached;
  uint8_t called;          // a "CALL" succeeded and no "END" followed
  uint8_t test_mode;
  uint8_t model_set;
  uint8_t command_verify;  // commands on this link carry the XOR check byte
  TOldEventEntry events[kOldEventCount];
  uint8_t supports[kOldFeatureCount / 8];   // feature n supported: bit n % 8 of byte n / 8
  uint8_t msupports[kOldFeatureCount / 8];  // feature n known
  // The last command written with WriteText (terminator and check byte included) and the raw
  // bytes of the last text or block reply. One spare byte keeps each NUL-terminated.
  uint8_t command[kOldSlotBufferSize + 1];
  uint8_t reply[kOldSlotBufferSize + 1];
  int32_t command_length;
  int32_t reply_length;
  // The check byte a device still owes when its last text reply ended at the terminator
  // without one (-1: none); it may arrive late, in front of the next reply.
  int32_t owed_check;
};

}  // namespace qv
