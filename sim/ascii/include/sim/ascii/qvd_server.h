// A simulated consumption-server terminal: '!'-closed text commands with an XOR byte, answered
// by binary frames (a free byte, A5 5A 5A, a big-endian length, the data with the status byte
// first, the XOR of the data).
//
//   "CE30" clears the records; "CE31" + count hands out up to that many (count byte, records);
//   "CE32" + count drops that many; "CE33" the record count (2 bytes); "CE34" + page the page's
//   records; "CE35" the page count
//   "CE40" clears the white list; "CE41"/"CE42" + card, 2, 7, 3 digits and a hex word store a
//   card; "CE43" + card deletes one; "CE44" + card reads it (two-digit byte, seven-digit
//   number in 4 bytes, three-digit byte, word, extra word); "CE45" the count
//   "CE210" + index reads, "CE211" + index + fields stores a client parameter
//   "CE220"/"CE221" prices, "CE260"/"CE261" money unit, "CE270"/"CE271" off-line alarm,
//   "CD" the time text, "CL" card length, "CE24" version, "CE20" initialisation, "CE28" the
//   client money-unit table; anything else with a known prefix ("CE23", "CE25", "CE47", "CO",
//   "CALL") is accepted and answers status 0
// The real-time poll ('G', the address byte, its complement; no terminator) is answered with
// the oldest queued real-time reply as it stands (a kind letter and its bytes), or 'O' when none
// waits; a poll for another address, or with a wrong complement, gets no answer. A poll is
// recognised where a piece of input starts.
// The carrier's faults spoil the next frame: a bad check byte, stray bytes first (so the mark
// is not where it belongs), silence, a short or split frame; with SetBytewiseSplit a split
// frame goes out one byte a piece (the carrier's split gap between them). SetNextStatus makes
// the next answer carry that status byte and nothing else.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/ascii/device.h"

namespace qv::sim::ascii {

class QvdServer : public Device {
 public:
  QvdServer();

  // The frame that carries `data` (status first).
  static Bytes Frame(const Bytes& data);

  void SetNextStatus(uint8_t status);
  // The next answer carries exactly these data bytes (status first; none at all when empty).
  void SetNextData(Bytes data);
  void AddRecord(Bytes record);
  size_t record_count() const;
  void SetVersion(Bytes version);
  // The last time text "CD" set (or the one it answers).
  std::string time_text() const;
  void SetTimeText(std::string text);
  // A white card as the device keeps it: the fields of "CE44"'s answer after the status.
  std::optional<Bytes> WhiteCard(const std::string& card) const;
  size_t white_card_count() const;
  // The client money-unit table last sent (data bytes).
  Bytes money_units() const;

  void SetAddress(uint8_t address);
  void QueueRealReply(Bytes reply);
  size_t queued_real_replies() const;
  // Polls answered so far.
  size_t polls() const;
  void SetBytewiseSplit(bool bytewise);

  std::vector<Bytes> Feed(ByteView bytes, bool datagram) override;
  void Spoil(Fault fault, Bytes& reply) override;
  std::vector<size_t> SplitPoints(const Bytes& reply) override;

 private:
  std::optional<Bytes> Answer(const Command& c);
  // The answer to a poll frame (nullopt: not for this terminal). Runs locked.
  std::optional<Bytes> AnswerPoll(ByteView frame);

  mutable std::mutex mu_;
  std::optional<Bytes> next_data_;
  std::vector<Bytes> records_;
  std::map<std::string, Bytes> white_cards_;
  std::map<int, Bytes> client_params_;
  std::map<int, uint16_t> prices_;
  Bytes version_ = {0x01, 0x20};
  std::string time_text_ = "20260101080000";
  uint8_t money_unit_ = 1;
  uint8_t offline_alarm_ = 0;
  uint8_t card_length_ = 10;
  Bytes money_units_;
  uint8_t address_ = 1;
  std::deque<Bytes> real_replies_;
  size_t polls_ = 0;
  bool bytewise_split_ = false;
  Bytes stream_;  // input not yet handed on: a poll that has not fully arrived
};

}  // namespace qv::sim::ascii
