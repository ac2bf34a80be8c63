// A simulated RF-SIM card (16 sectors of 4 blocks with keys in each trailer) and the reader that
// passes it framed text commands: 0x80, a length byte, the command. Replies are 0x90, a length
// byte, then that many bytes: the data and a two-byte status word (90 00 = done). Block numbers
// count within the sector last authenticated.
//
// The reader listens on a pseudo-terminal (PtyCarrier) or, through AttachTo, answers the RF-SIM
// pass-through and the card serial-number frame of a simulated HID reader.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "common/bytes.h"
#include "sim/carrier.h"
#include "sim/hid_reader.h"

namespace qv::sim::rfsim {

using Block = std::array<uint8_t, 16>;
using Clock = std::chrono::steady_clock;

// Status words the card answers with.
enum Status : uint16_t {
  kOk = 0x9000,
  kNoCard = 0x6A82,
  kNotAuthenticated = 0x6982,
  kAuthFailed = 0x6300,
  kBadBlock = 0x6A83,
  kNotValueBlock = 0x6981,
  kNothingToTransfer = 0x6985,
  kBadLength = 0x6700,
  kUnknown = 0x6D00,
};

class Card {
 public:
  struct Received {
    Bytes framed;          // as it arrived: 80, length, command
    Clock::time_point at;
  };

  Card();
  // One framed command; the reply bytes.
  Bytes Answer(ByteView framed);
  // Answers a current-protocol frame (as sent: reversed) for the card's serial number
  // (command 0x00B3) from the address it came from; nullopt for anything else.
  std::optional<Bytes> AnswerFrame(ByteView arrived);

  void SetPresent(bool present);
  void SetRequestSn(const Block& sn);   // what a request answers with
  void SetCardId(const Bytes& id);      // what "read card id" answers with (8 bytes)
  void SetSerial(const Bytes& serial);  // the current-protocol serial number
  Block GetBlock(size_t sector, size_t block) const;
  void SetBlock(size_t sector, size_t block, const Block& b);
  // Answer one command, after `after` more, with this status word and nothing else.
  void FailNext(uint16_t status, int after = 0);
  // Block reads answer with this many data bytes (16 by default): the block cut, or followed by
  // filler bytes 0xEE, as readers that add bytes of their own behind the block do.
  void SetReadDataLength(size_t bytes);

  std::vector<Received> received() const;
  void ClearRecords();
  std::optional<int> authenticated_sector() const;
  std::optional<std::array<uint8_t, 7>> last_transfer_stamp() const;

 private:
  Bytes Reply(ByteView data, uint16_t status) const;
  Bytes Execute(ByteView command);
  Block& BlockAt(size_t block);

  mutable std::mutex mu_;
  bool present_ = true;
  Block request_sn_{};
  Bytes card_id_;
  Bytes serial_;
  std::array<std::array<Block, 4>, 16> sectors_{};
  std::optional<int> sector_;  // authenticated
  std::map<size_t, int64_t> pending_;  // value results awaiting transfer, by block
  std::optional<std::array<uint8_t, 7>> stamp_;
  std::optional<uint16_t> fail_next_;
  size_t read_length_ = 16;
  int fail_after_ = 0;
  std::vector<Received> received_;
};

// The reader on a byte stream: cuts it into framed commands for the card.
class Reader : public Responder {
 public:
  explicit Reader(Card& card) : card_(card) {}
  std::vector<Bytes> Feed(ByteView bytes, bool datagram) override;
  // A bad check spoils the status word.
  void Spoil(Fault fault, Bytes& reply) override;

 private:
  Card& card_;
  std::mutex mu_;
  Bytes pending_;
};

// The HID reader's RF-SIM pass-through and its current-protocol frames go to `card`.
void AttachTo(Card& card, SimHidReader& reader);

}  // namespace qv::sim::rfsim
