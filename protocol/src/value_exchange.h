// The most common command shape as data: a few whole numbers packed into the request, a few
// whole numbers unpacked from the reply. A row names the command, the width of each request
// field (in argument order) and where each output sits in the reply, so an operation reads
//
//   constexpr ValueExchange kGetMode{.command = {.code = 0x0216, .reply = kDataReply},
//                                    .reply = {ReplyField{1}, ReplyField{0}}};
//   int32_t QVProtocol::GetMode(int32_t* a, int32_t* b) { return ExchangeValues(*this, kGetMode, {}, {a, b}); }
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

#include "qvprotocol.h"

namespace qv::protocol {

// One output: `width` bytes (1..4) big-endian at `offset`, then shifted right by `shift` and,
// when `bits` is not 0, cut to that many low bits.
struct ReplyField {
  uint8_t offset = 0;
  uint8_t width = 1;
  uint8_t shift = 0;
  uint8_t bits = 0;
};

// An additional reply test beyond the command's rule (the request as sent is at hand).
using ReplyTest = bool (*)(const ReplyView& reply, const Request& sent);

// What the row asks of the caller's outputs.
enum class Outputs : uint8_t {
  kOptional,  // a null output is skipped; every output reads 0 until the reply fills it
  kRequired,  // a null output is 12 before anything is sent; outputs read 0 until filled
  kRequiredSetOnSuccess,  // as kRequired, but the outputs change only when the exchange succeeds
};

struct ValueExchange {
  static constexpr size_t kMaxFields = 9;
  Command command;
  // Widths in bytes of the request fields, in argument order; 0 ends the list.
  std::array<uint8_t, kMaxFields> request{};
  // Outputs, in argument order; a width of 0 ends the list.
  std::array<ReplyField, kMaxFields> reply{};
  ReplyTest test = nullptr;
  Outputs outputs = Outputs::kOptional;
};

// Packs `in` by the row's request widths (each value cut to its field), runs the command, and on
// success unpacks the reply into `out`, as the row's Outputs says. Unexpected failures give the
// command's preset.
int32_t ExchangeValues(QVProtocol& driver, const ValueExchange& row, std::initializer_list<int32_t> in,
                       std::initializer_list<int32_t*> out);

}  // namespace qv::protocol
