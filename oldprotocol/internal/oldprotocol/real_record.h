// The decoder of the real-time read's ("EO") reply forms into TOldRealRecord. The form is told
// by the reply's length.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oldprotocol/card_codec.h"
#include "oldprotocol/old_real_record.h"

namespace qv::old {

// A form that names the device kind: the slot takes class 3, the model and the READER value.
struct RealReplyDevice {
  int32_t model = 0;
  int32_t reader = 0;
};

struct RealReplyDecode {
  bool ok = false;                        // a known form, every field read
  std::optional<RealReplyDevice> device;  // the kind the form names
};

// Decodes an "EO" reply (not "OVER") into `record`, which the caller has cleared. `slot` is the
// identity record cards are decoded by (the named kind applied, for the forms that name one);
// `now` is the host's time for the forms without one. RawReply always gets the reply (at most
// 512 characters).
RealReplyDecode DecodeRealReply(std::string_view reply, const CardSlotIdentity& slot, double now,
                                 TOldRealRecord& record);

// The card of a letter-prefixed card field (16 hex characters; characters 15 and 16 give the
// count of letters and digits).
std::string DecodeLetterCardField(std::string_view field);
// The letter-prefixed card field of a card: its leading non-digits as letters, the rest as
// decimal digits. nullopt when the card does not fit the 14 characters of the field (a card is
// never cut) or holds anything but digits behind its letters.
std::optional<std::string> EncodeLetterCardField(std::string_view card);
// The card of a "CANEW" reply of a reader with letter cards (16 characters; characters 1 and 2
// give the count of letters and digits).
std::string DecodeLastCardLetters(std::string_view reply);

}  // namespace qv::old
