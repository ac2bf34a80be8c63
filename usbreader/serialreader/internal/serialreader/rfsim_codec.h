// The RF-SIM reader's command texts and reply tests the card exports are built from.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "serialreader/rfsim.h"
#include "hid/card_codec.h"

namespace qv::serialreader {

// The halt is followed by this pause, answered or not.
constexpr int kHaltPauseMs = 280;
// Access bits written with every key change.
constexpr std::string_view kAccessBits = "ff078069";

// "80", the command's length in bytes (half its digits, halves to even) as two hex digits,
// then the command text.
std::string MakeSimCommand(std::string_view command_hex);
// The bytes that go to the reader: the first 50 digits of the framed text; nullopt when they
// are not hex.
std::optional<Bytes> SimCommandBytes(std::string_view command_hex);
// A key of 12 hex digits: shorter ones padded with F, longer ones cut.
std::string PadSimKey(std::string_view key);

// Reply tests on the reply's hex text.
bool EndsInOk(std::string_view reply_hex);
// The 16 digits before the status word of a reply that ends in "9000".
std::optional<std::string> CardIdOfReply(std::string_view reply_hex);
// The 16 block bytes of a block read: exactly 40 digits ending in "9000".
std::optional<usb::CardBlock> BlockOfReply(std::string_view reply_hex);
// The 16 block bytes of a block read that may carry more behind the block: a reply ending in
// "9000" whose 32 digits after the first four are the block. Those digits must stand before the
// status word, so the reply has at least 40 digits.
std::optional<usb::CardBlock> LeadingBlockOfReply(std::string_view reply_hex);

// The command on the reader behind `handle`; the reply's hex text (empty: nothing came).
std::string SimExchange(int32_t handle, std::string_view command_hex);
// Sets the keys of a sector trailer block: key A, the access bits, key B. True on "9000".
bool SimSetSectorKeys(int32_t handle, int32_t block, std::string_view key_a, std::string_view key_b);

}  // namespace qv::serialreader
